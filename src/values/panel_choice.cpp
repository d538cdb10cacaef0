/*
 * Tests a choice against a named button, rejecting Esc, keys and None before comparing names.
 */
#include "values/panel_choice.h"

#include "values/value_rules.h"

namespace talvo {

bool PanelChoice::Is(std::string_view panel_name, std::string_view button_name) const {
  return kind == Kind::Button && Text::EqualNoCase(panel, panel_name) &&
         Text::EqualNoCase(button, button_name);
}

}  // namespace talvo
