// The betting menu: wager and tickets (or Quit, or Options), and its pieces: the place of the
// menu's help tips and the card captions the picker shows. The embossed title and the money display
// it shares with the other screens of the card table (flow/shared_elements.h).
#pragma once

#include "state/game.h"

namespace talvo {

// Wager and tickets (or Quit, or Options); charges the tickets.
void BettingMenu(Game& g);

// Help tip TipNo over the menu; leaves the first menu cell (158, 52)-(249, 73) as the panel box.
void ShowHelpTip(Game& g);

// Captions[1..52]: the suit symbol of the caption font (0xDA + suit), two spaces and the value: "2"
// to "10", "Jack", "Queen", "King", "Ace".
void BuildCardCaptions(Game& g);

}  // namespace talvo
