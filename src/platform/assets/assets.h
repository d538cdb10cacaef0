// The game's bitmap fonts and pictures, compiled into the program from the BDF and XPM sources
// under assets/. The data tables are generated at build time; this header is how the rest of the
// program finds them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace talvo {

// One glyph of a bitmap font, as BDF describes it.
struct Glyph {
  int16_t advance = 0;  // DWIDTH x: how far the pen moves
  int16_t width = 0;    // BBX: bitmap size and offset from the pen position on the baseline
  int16_t height = 0;
  int16_t x_offset = 0;
  int16_t y_offset = 0;  // bottom of the bitmap relative to the baseline (up is positive)
  // Bitmap rows, top row first; each row is ceil(width / 8) bytes, leftmost pixel in the top bit.
  const uint8_t* bits = nullptr;
  bool present = false;
};

struct Font {
  std::string_view name;          // the game's name for it, e.g. "KVLSystem GU 8"
  int ascent = 0;                 // pixels above the baseline
  int descent = 0;                // pixels below it
  int line_height = 0;            // distance between lines of text: ascent + descent
  int default_char = -1;          // drawn for codes without a glyph; -1 = nothing
  const Glyph* glyphs = nullptr;  // 256 entries, indexed by the game's 8-bit character code
  // How far the glyphs' pixels reach left and right of the pen: every glyph with pixels lies within
  // columns pen + ink_left .. pen + ink_right (rows: the line's, ascent above and descent below
  // the baseline). A screen's text marks that much as changed without looking at each glyph.
  int ink_left = 0;
  int ink_right = -1;

  const Glyph* Find(uint8_t code) const {
    if (glyphs[code].present) return &glyphs[code];
    if (default_char >= 0 && glyphs[default_char].present) return &glyphs[default_char];
    return nullptr;
  }
};

// A picture: colour numbers 0..15, or kTransparent where the screen keeps what it had.
struct Picture {
  static constexpr uint8_t kTransparent = 0xFF;
  std::string_view name;
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;  // width x height, row-major
};

// Looks a font or picture up by name; nullptr when there is none.
const Font* FindFont(std::string_view name);
const Picture* FindPicture(std::string_view name);

// Every font and picture compiled in, for samples and tests.
std::span<const Font* const> AllFonts();
std::span<const Picture* const> AllPictures();

// The driver's own 8 x 8 cell font (code page 437), used when no other font is selected.
const Font& SystemFont();

// The font of that name, or the system font when there is none: a screen still draws its texts.
inline const Font* FindFontOrSystem(std::string_view name) {
  const Font* f = FindFont(name);
  return f ? f : &SystemFont();
}

}  // namespace talvo
