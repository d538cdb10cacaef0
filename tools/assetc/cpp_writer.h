// assetc's writer: the C++ source that holds the game's fonts and pictures as tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "asset_data.h"

namespace talvo::assetc {

// The C++ source defining FindFont, FindPicture, AllFonts, AllPictures and SystemFont over the
// given assets. Throws AssetError for duplicate names or a missing system font.
std::string GenerateCpp(const std::vector<FontData>& fonts,
                        const std::vector<PictureData>& pictures, std::string_view system_font);

}  // namespace talvo::assetc
