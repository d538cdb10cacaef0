// Playing cards on the screen: one card's picture, and a ticket's picks as a fanned row of cards.
#pragma once

#include "state/game.h"

namespace talvo {

void DrawCardPicture(Game& g);  // card PictureCard at the working box, after PauseMs, with a click
void DrawTicketRow(Game& g);    // the first PickSlot - 1 picks in the row of ticket TicketNo
void ClearTicketRow(Game& g);   // that row painted over in colour 3

}  // namespace talvo
