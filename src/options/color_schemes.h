// Colour schemes: five 6-bit EGA values that colour the whole game.
#pragma once

#include "state/game.h"

namespace talvo {

// Loads the palette the current scheme makes: backgrounds, panels, title bands and headings take
// the scheme's values; black, red, white and yellow stay as they are in every scheme.
void ApplySchemePalette(Game& g);

}  // namespace talvo
