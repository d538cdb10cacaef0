// Colour schemes: five 6-bit EGA values that colour the whole game.
#pragma once

#include "state/game.h"

namespace talvo {

// Loads the palette the current scheme makes: backgrounds, panels, title bands and headings take
// the scheme's values; black, red, white and yellow stay as they are in every scheme.
void ApplySchemePalette(Game& g);

// Clears the working values that the colour editor and the results of a deal share: RandomValue and
// NewColor1 .. NewColor5 to 0, TicketResult[1..5] to 0 and Captions[1..5] to the empty text; Index
// is left at 0.
void ClearWorkValues(Game& g);

}  // namespace talvo
