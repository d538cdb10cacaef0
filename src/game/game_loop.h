// The game loop: deals from the betting menu to the payout until the player quits.
#pragma once

#include "state/game.h"

namespace talvo {

void PlayGame(Game& g);      // runs deals until Quit; saves record 1, closes and stamps the files
void BettingMenu(Game& g);   // wager and tickets (or Quit, or Options); charges the tickets
void DrawFourCards(Game& g);  // "G O O D  L U C K", the draw, the four cards turned up
void ShowResults(Game& g);    // the results table, the banner, the payout

}  // namespace talvo
