// The betting menu's pieces, beside BettingMenu itself (game_loop.h): the embossed title, the money
// display, the place of the menu's help tips and the card captions the picker shows.
#pragma once

#include "state/game.h"

namespace talvo {

// Title embossed in "Beach 18 B" in the box PanelLeft, PanelTop .. OuterRight, OuterBottom: a dark
// copy one pixel right and down, a light one one pixel left and up, the grey face on the box. The
// text colour is left at 0 and the box where it was.
void TitleText(Game& g);

// "You Have " and the bankroll as money text ("$", two decimals, commas above 999.99, a minus
// before the "$" when it is negative), centred in (457, 154)-(593, 185) on colour 8.
void ShowMoney(Game& g);

// Help tip TipNo over the menu; leaves the first menu cell (158, 52)-(249, 73) as the panel box.
void ShowHelpTip(Game& g);

// Captions[1..52]: the suit symbol of the caption font (0xDA + suit), two spaces and the value: "2"
// to "10", "Jack", "Queen", "King", "Ace".
void BuildCardCaptions(Game& g);

}  // namespace talvo
