// The card picker: the grid of 52 card buttons, where the player picks one card of each suit for a
// ticket with the mouse or the keys and completes it with the completion button or Ctrl+T.
//
// LayOutCardGrid starts from the first card's button that the caller has put in the panel box,
// (75, 20) to (85, 30), and draws the captions of Captions[1..52]. UpdateTicketDisplay clears the
// tickets' area at the right of the table on the first pick of a deal, while TicketsShown is 0,
// and sets TicketsShown to 1.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

void LayOutCardGrid(Game& g);       // all card buttons raised with captions; hit rectangles kept
void PickTicket(Game& g);           // runs the picker for TicketNo until the ticket is finished
void TogglePick(Game& g);           // a hit on card HitButton applied to Picks and the screen
void UpdateTicketDisplay(Game& g);  // sort, redraw the ticket's row, completion button on or off
void SortPicks(Game& g);            // keeps Picks ascending
void MoveCursorKey(Game& g, int16_t KeyScan);  // keyboard navigation by the key's scan code
void DrawCardButton(Game& g, bool raised);     // the button in the panel box, raised or sunken
void MarkCardButton(Game& g);                  // sunken with the 6 x 6 mark of a picked card
void DrawCompletionButton(Game& g);            // the completion button with its caption

// The panel box := the button of that card, (left, top) of its hit rectangle to 10 pixels right
// and down (the hit rectangle itself also takes in the caption), for DrawCardButton and
// MarkCardButton.
void SelectCardButton(Game& g, int16_t card);
// TicketLabel centred in the panel box in the caption font, in the current text colour, cut at the
// box's right and bottom: the completion button's caption on its inner box (entry 53).
void DrawCompletionCaption(Game& g);

}  // namespace talvo
