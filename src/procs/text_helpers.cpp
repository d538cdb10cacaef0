#include "procs/text_helpers.h"

#include <cstring>
#include <string_view>

namespace talvo {

namespace {

// The caption font, looked up once; the system font stands in should it be missing.
const Font* CaptionFont() {
  static const Font* const font = FindFont(kCaptionFontName);
  return font;
}

// Writes the converted number into the target's 80 bytes (steps 2 to 5 of the formatting).
void PlaceNumber(const Text& number, Text& target, int16_t width, int16_t flags) {
  if (width <= 0 || width >= 80) return;  // the target is left as it was
  char* t = target.raw();

  // Pad: every terminator met in the first width - 1 positions becomes a space with a new
  // terminator behind it, so the target is at least width - 1 characters long.
  for (int i = 0; i < width - 1; ++i) {
    if (t[i] == '\0') {
      t[i] = ' ';
      t[i + 1] = '\0';
    }
  }

  const std::string_view digits = number.view();
  int pos = width - 1;  // 0-based: character position `width`
  if (flags & 1) {      // right alignment: the number ends at position width - 1
    pos -= static_cast<int>(digits.size());
    if (pos < 0) pos = 0;
  }

  // Copy; where the copy lands on the terminator, a new one follows the copied character. A text
  // keeps at most 79 characters: the copy stops there.
  for (char c : digits) {
    if (pos >= Text::kMaxChars) break;
    const bool was_end = t[pos] == '\0';
    t[pos] = c;
    if (was_end) t[pos + 1] = '\0';
    ++pos;
  }
}

}  // namespace

void DrawTextInBox(Screen& screen, const Font* font, int16_t bottom, int16_t right, int16_t top,
                   int16_t left, const Text& text) {
  const int glyph_mode = screen.SetGlyphMode(1);
  // Our fonts carry no attribute byte of their own: glyphs are always put down in the text colour
  // on a transparent background.
  screen.SetTextAttribute(0);
  screen.SetFont(font);
  screen.SetClipRect(0, 0, right, bottom);
  screen.DrawText(text.view(), left, top);
  screen.ClearClipRect();
  screen.SelectSystemFont();
  screen.SetGlyphMode(glyph_mode);
}

void DrawCenteredCaption(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                         const Text& text, int16_t dx, int16_t dy) {
  // A private copy of the caller's 80 bytes, as they are (no stop at a line break).
  Text caption;
  std::memcpy(caption.raw(), text.raw(), Text::kBytes);

  int16_t chars = 0;
  TextLength(caption, chars);
  const int16_t half = StoreInteger(chars * 6 / 2.0);
  int16_t x = StoreInteger((right - left) / 2.0 - half + left);
  int16_t y = StoreInteger((bottom - top) / 2.0 + top - 6);
  x = StoreInteger(static_cast<double>(x) + dx);
  y = StoreInteger(static_cast<double>(y) + dy);
  DrawTextInBox(screen, CaptionFont(), bottom, right, y, x, caption);
}

void SetTextColor(Screen& screen, int16_t color) {
  WindowColors colors = screen.GetWindowColors();
  colors[kWinText] = static_cast<uint8_t>(color);
  screen.SetWindowColors(colors);
}

void TextLength(const Text& text, int16_t& length) {
  const char* bytes = text.raw();
  int16_t n = 0;
  while (n < Text::kBytes && bytes[n] != '\0') ++n;
  length = n;
}

void FormatReal(const double& number, Text& target, int16_t width, int16_t digits, int16_t flags) {
  const Text converted = ValueToText(number, NumberKind::Real, digits, (2 * flags) & 0xFF);
  PlaceNumber(converted, target, width, flags);
}

void FormatInt(const int16_t& number, Text& target, int16_t width, int16_t digits, int16_t flags) {
  const Text converted = ValueToText(number, NumberKind::Integer, digits, (2 * flags) & 0xFF);
  PlaceNumber(converted, target, width, flags);
}

}  // namespace talvo
