// assetc's reader of the game's pictures: XPM files whose colours are EGA palette colours or None.
#pragma once

#include <string_view>

#include "asset_data.h"

namespace talvo::assetc {

// Parse one XPM 3 picture whose colours are EGA palette colours or None. Throws AssetError.
PictureData ParseXpm(std::string_view text, std::string_view file);

}  // namespace talvo::assetc
