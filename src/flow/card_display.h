// Playing cards on the screen: one card's picture, and a ticket's picks as a fanned row of cards.
#pragma once

#include "state/game.h"

namespace talvo {

// Card PictureCard (1 to 52; any other value draws nothing) at the working box, after a pause of
// PauseMs milliseconds, with a click.
void DrawCardPicture(Game& g, int16_t PictureCard, int16_t PauseMs);
void DrawTicketRow(Game& g);   // the first PickSlot - 1 picks in the row of ticket TicketNo
void ClearTicketRow(Game& g);  // that row painted over in colour 3

}  // namespace talvo
