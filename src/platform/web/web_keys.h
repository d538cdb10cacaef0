// Keys as the PC keyboard BIOS reported them, from the browser's key events.
//
// A browser reports a key going down with its meaning in the page's keyboard layout (`key`: the
// character it types, or a name such as "Enter" or "ArrowUp") and its place on the keyboard
// (`code`: "KeyA", "Numpad7"). Keys without a character are known by their names, printable
// characters by what they type (shifted and layout characters come out right), paired with the scan
// code the character has on a US keyboard; the keypad's characters keep the keypad's own codes.
#pragma once

#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace talvo {

struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key
  std::string_view code;  // KeyboardEvent.code
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The keys the game gets for one key going down: none for keys the game never saw (F-keys,
// modifiers alone, Alt with a letter), which the page then keeps for the browser. Alt+T gives the
// game Ctrl+T (browsers keep Ctrl+T itself for a new tab); Alt+Enter gives it nothing (the page's
// full screen).
std::vector<Key> TranslateBrowserKey(const BrowserKey& k);

}  // namespace talvo
