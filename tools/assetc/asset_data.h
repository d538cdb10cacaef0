// What assetc, the build-time compiler that turns the game's font (BDF) and picture (XPM) sources
// into the tables of src/platform/assets, reads them into, and how it reports a fault in one.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::assetc {

// A fault in an input file; what() reads "file:line: message".
class AssetError : public std::runtime_error {
 public:
  AssetError(std::string_view file, int line, std::string_view message);
};

struct GlyphData {
  bool present = false;
  int advance = 0;
  int width = 0;
  int height = 0;
  int x_offset = 0;
  int y_offset = 0;
  std::vector<uint8_t> bits;  // height rows of ceil(width / 8) bytes, top row first, MSB leftmost
};

struct FontData {
  std::string file;
  std::string name;  // TALVO_NAME: the game's name for the font
  int ascent = 0;
  int descent = 0;
  int default_char = -1;
  std::array<GlyphData, 256> glyphs;
};

struct PictureData {
  std::string file;
  std::string name;  // the file's name without folder and extension
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // colour numbers 0..15, or 0xFF for transparent
};

// The standard EGA palette: colour number n is kEgaPalette[n] as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
inline constexpr uint8_t kTransparentPixel = 0xFF;

}  // namespace talvo::assetc
