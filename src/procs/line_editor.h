// The line editor: the player types or changes one line of text in place on the graphics screen,
// in a given font, inside a given width (the colour scheme's name is entered with it).
#pragma once

#include <cstdint>

#include "platform/assets/assets.h"
#include "platform/screen/screen.h"
#include "values/value_rules.h"

namespace talvo {

// What EditLine reports through its result byte.
inline constexpr uint8_t kEditAccepted = 1;  // Enter: the text variable holds the edited text
inline constexpr uint8_t kEditDropped = 2;   // Esc: the text variable is as it was

// Edits one line in the font (nullptr: the system font) with its top-left corner at (left, top);
// nothing of the text passes `right` (bottom is not used; the box comes bottom first). The text
// is read at the start: it stops at its first character of code 13 or lower, after 79 characters,
// or at the first character that would end right of `right`. Printable characters go in at the
// cursor (a key that would not fit, or an 80th character, is refused with a click), Backspace and
// Delete take one out, Left and Right move the cursor, and a 2-pixel bar one line high blinks at
// the cursor every 6 clock ticks. Enter writes the edited text back (at most capacity - 1
// characters and the terminator) and gives kEditAccepted; Esc leaves the text alone and gives
// kEditDropped. The cursor bar is gone and the system font selected when it returns.
//
// Between keys it sleeps until the next key or the next blink is due.
void EditLine(Screen& screen, const Font* font, int16_t bottom, int16_t right, int16_t top,
              int16_t left, Text& text, uint8_t& result, int capacity = Text::kBytes);

}  // namespace talvo
