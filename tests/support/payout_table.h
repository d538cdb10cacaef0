// What a ticket pays, written out as the game's rules state it: the amount at a wager of $1.00 for
// each number of tickets bought and each number of suits the ticket matched. F(m) = 0, 1, 5, 50,
// 5000 for 0 to 4 matches, times 5 for one ticket down to times 1 for five: more tickets give more
// chances, and each pays less. At another wager a ticket pays in proportion to it.
#pragma once

namespace talvo {

// kPaysAtOneDollar[tickets - 1][matches]
inline constexpr double kPaysAtOneDollar[5][5] = {
    // 0  1 match  2 matches  3 matches  all 4
    {0, 5, 25, 250, 25000},  // 1 ticket
    {0, 4, 20, 200, 20000},  // 2 tickets
    {0, 3, 15, 150, 15000},  // 3 tickets
    {0, 2, 10, 100, 10000},  // 4 tickets
    {0, 1, 5, 50, 5000},     // 5 tickets
};

// What one ticket of `tickets` bought at `wager` pays for `matches` suits. The wagers are quarters,
// so every amount is exact.
inline double TicketPays(int matches, double wager, int tickets) {
  return kPaysAtOneDollar[tickets - 1][matches] * wager;
}

}  // namespace talvo
