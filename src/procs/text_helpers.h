// Text helpers: a text drawn in a chosen font at the top-left corner of a box, a short caption
// centred in a box in the caption font, the text colour, the length of a text, and numbers written
// into text variables.
#pragma once

#include <cstdint>

#include "platform/assets/assets.h"
#include "platform/screen/screen.h"
#include "values/value_rules.h"

namespace talvo {

// The small font of the card and button captions; centring reckons 6 pixels a character and a
// 12-pixel line.
inline constexpr const char* kCaptionFontName = "KVLSystem GU 8";

// Draws text in the font (nullptr: the system font) with its top-left corner at (left, top), in the
// text colour on a transparent background, cut at the right and bottom edges of the box (nothing of
// it lies right of `right` or below `bottom`; it does not wrap). The box comes bottom first. Leaves
// the system font selected, no clip rectangle and the glyph mode as it was.
void DrawTextInBox(Screen& screen, const Font* font, int16_t bottom, int16_t right, int16_t top,
                   int16_t left, const Text& text);

// Draws text in the caption font centred in the box: x = floor((right - left) / 2) - 3 x length +
// left, y = floor((bottom - top) / 2) + top - 6, both then moved by (dx, dy). A caption wider than
// the box starts left of it and is cut only at the right edge.
void DrawCenteredCaption(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                         const Text& text, int16_t dx, int16_t dy);

// The colour in which text is drawn (the third window colour); the other window colours stay.
void SetTextColor(Screen& screen, int16_t color);

// The number of characters before the terminator; 80 for a text whose 80 bytes hold none.
void TextLength(const Text& text, int16_t& length);

// Writes a number as text into target. The number is converted as the number-to-text service does,
// with twice the flags (flags 4: money, 6: money and commas). Then, unless width is 0 or 80 or more
// (target unchanged), the target is padded with spaces to width - 1 characters and the number is
// written from character position width on, or, with bit 0 of flags (right alignment), so that it
// ends at position width - 1 (never before position 1). Old characters beyond the number remain.
// The game passes width 1 into an empty target: the target becomes the number.
void FormatReal(const double& number, Text& target, int16_t width, int16_t digits, int16_t flags);
void FormatInt(const int16_t& number, Text& target, int16_t width, int16_t digits, int16_t flags);

}  // namespace talvo
