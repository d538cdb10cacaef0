// The card picker: the grid of 52 card buttons, where the player picks one card of each suit for a
// ticket with the mouse or the keys and completes it with the completion button or Ctrl+T.
#pragma once

#include "state/game.h"

namespace talvo {

void LayOutCardGrid(Game& g);        // all card buttons raised with captions; hit rectangles kept
void PickTicket(Game& g);            // runs the picker for TicketNo until the ticket is finished
void TogglePick(Game& g);            // a hit on card HitButton applied to Picks and the screen
void UpdateTicketDisplay(Game& g);   // sort, redraw the ticket's row, completion button on or off
void SortPicks(Game& g);             // keeps Picks ascending
void MoveCursorKey(Game& g);         // keyboard navigation
void DrawCardButton(Game& g);        // the button in the panel box, raised or sunken (ButtonRaised)
void MarkCardButton(Game& g);        // sunken with the 6 x 6 mark of a picked card
void DrawCompletionButton(Game& g);  // the completion button with its caption

}  // namespace talvo
