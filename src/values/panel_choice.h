// What a panel of buttons gives back to the game: the button chosen, Esc, or another key. The
// runtime makes it (Runtime::RunPanel); the game keeps the last one of each panel in its state.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

// What RunPanel gives: a button chosen (by its panel and button name), Esc, or another key.
struct PanelChoice {
  enum class Kind { None, Button, Esc, Key };
  Kind kind = Kind::None;
  std::string panel;
  std::string button;
  int key_char = 0;
  int key_scan = 0;

  // A choice equals a button when it is of the button kind and names the same panel and the same
  // button (letters without regard to case).
  bool Is(std::string_view panel_name, std::string_view button_name) const;
};

}  // namespace talvo
