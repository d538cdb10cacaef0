// Where a font's glyphs put their pixels: text is placed by its top-left corner, the baseline lies
// `ascent` rows below it, and each glyph's bitmap sits at its offsets from the pen on the baseline.
#pragma once

#include <string_view>

#include "platform/assets/assets.h"

namespace talvo {

// True when pixel (x, y) of the glyph's bitmap is inked (0 <= x < width, 0 <= y < height).
inline bool GlyphPixel(const Glyph& glyph, int x, int y) {
  const int row_bytes = (glyph.width + 7) / 8;
  return (glyph.bits[y * row_bytes + x / 8] >> (7 - x % 8)) & 1;
}

// Calls plot(x, y) for every inked pixel of `text` drawn on one line with its top-left corner at
// (left, top); codes without a glyph (and no default glyph) are skipped. Returns the pen position
// after the last character.
template <class Plot>
int ForEachTextPixel(const Font& font, std::string_view text, int left, int top, Plot&& plot) {
  int pen = left;
  const int baseline = top + font.ascent;
  for (char ch : text) {
    const Glyph* g = font.Find(static_cast<uint8_t>(ch));
    if (!g) continue;
    const int glyph_top = baseline - (g->y_offset + g->height);
    for (int y = 0; y < g->height; ++y)
      for (int x = 0; x < g->width; ++x)
        if (GlyphPixel(*g, x, y)) plot(pen + g->x_offset + x, glyph_top + y);
    pen += g->advance;
  }
  return pen;
}

// The width of `text` on one line: the sum of its glyphs' advances.
inline int TextWidth(const Font& font, std::string_view text) {
  int width = 0;
  for (char ch : text)
    if (const Glyph* g = font.Find(static_cast<uint8_t>(ch))) width += g->advance;
  return width;
}

}  // namespace talvo
