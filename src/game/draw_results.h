// The draw of the four cards and the payout of a deal, and their pieces.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

void DrawFourCards(Game& g);  // "G O O D  L U C K", the draw, the four cards turned up
void ShowResults(Game& g);    // the results table, the banner, the payout

// A rank 1 to 13 (DrawnRank), each equally likely: DrawUniformUpTo(60) drawn again while it gives
// 0 or 14 and above.
int16_t DrawSuitRank(Game& g);

// The list that keeps the picks of ticket 1 to 5 (5 for any other number).
List<int16_t>& TicketPicks(GameState& s, int ticket);

// A ticket's winnings as its cell in the "Won" column shows them: the amount after six spaces,
// fewer for an amount too long to keep them all inside the cell's lines.
Text WonCaption(const Text& amount);

// What a ticket with that many matches wins: F(matches) x wager x (6 - tickets), with F = 0, 1, 5,
// 50, 5000 for 0 to 4 matches (0 for any other count).
double TicketPayout(int16_t matches, double wager, int16_t tickets);

}  // namespace talvo
