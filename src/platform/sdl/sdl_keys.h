// Keys as the PC keyboard BIOS reported them: a scan code (set 1, the US layout's key positions)
// and the character code (0 for keys that have none).
//
// A key press comes from SDL in two parts: the key going down (a keycode that follows the keyboard
// layout, and the modifiers), and, for keys that type something, the text it typed. Keys without a
// character (Esc, Enter, arrows, Ctrl+letter, ...) are reported when they go down; printable
// characters are reported from the text, so shifted and layout characters come out right, paired
// with the scan code the character has on a US keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/typed_keys.h"

namespace talvo {

// What a key going down means for the game.
struct KeyDown {
  std::optional<Key> key;  // a key reported at once
  // The key types a character that arrives as text: the scan code to pair with it when the
  // character alone does not tell (the keypad's digits and operators), else 0.
  int text_scan = 0;
  // The text this key types is not for the game (Alt or Ctrl held): drop it.
  bool drop_text = false;
};

// sym and mod are SDL_Keycode and SDL_Keymod values.
KeyDown TranslateKeyDown(int32_t sym, uint16_t mod);

}  // namespace talvo
