// assetc's reader of the game's fonts: BDF files whose encodings are the game's 8-bit codes.
#pragma once

#include <string_view>

#include "asset_data.h"

namespace talvo::assetc {

// Parse one BDF 2.1 font whose encodings are the game's 8-bit codes. Throws AssetError.
FontData ParseBdf(std::string_view text, std::string_view file);

}  // namespace talvo::assetc
