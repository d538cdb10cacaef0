// The options screen, reached from the betting menu's "Options": the score buttons "Reset" and
// "Recall", the sound and help toggles, "Color Editor", "Play Game", and the colour scheme controls
// ("Random", "Save Color" and the name box between two arrows) in the lower panel of the card
// table; the card back on the left shows the credits.
#pragma once

#include "state/game.h"

namespace talvo {

// The options screen; returns when "Play Game" is chosen, with the lower panel cleared.
void RunOptions(Game& g);

// The lower panel with its two rows of buttons, the headings, the card back and the scheme
// selector with the name in the record buffer of TALVO.DAT.
void DrawOptionsScreen(Game& g);

// Caption SwatchNo (1 to 8, the buttons in drawing order) in BoxLeft .. BoxBottom.
void DrawOptionCaption(Game& g, int16_t SwatchNo);

// "Color Editor" (OptionsChoice INFO: the scheme remover) or the card back (INFO_CARD: the credits
// box), then the card table and the options drawn again.
void ShowCreditsFromOptions(Game& g);

}  // namespace talvo
