// Typed characters as the PC keyboard BIOS reported them: the character code with the scan code the
// character's key has on a US keyboard. Shared by the backends that get typed text from the system
// (SDL's text input, the browser's key events).
#pragma once

#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace talvo {

// The characters of a piece of typed text (UTF-8), as keys: ASCII 32..126 with their US scan codes,
// the Latin-1 letters the PC's code page 437 has as those codes (scan 0, as the BIOS reports a
// character it did not get from one key), anything else dropped. text_scan, when not 0, is the scan
// of the first character (from TranslateKeyDown).
std::vector<Key> KeysForText(std::string_view utf8, int text_scan = 0);

// The US set-1 scan code of the key that types this ASCII character, 0 if none.
int UsScanForChar(char c);

}  // namespace talvo
