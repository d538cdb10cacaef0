// The game loop: deals from the betting menu to the payout until the player quits.
#pragma once

#include "state/game.h"

namespace talvo {

void PlayGame(Game& g);  // runs deals until Quit; saves record 1, closes the files

}  // namespace talvo
