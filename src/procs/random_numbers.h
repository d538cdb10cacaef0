// The game's only source of chance: a linear congruential generator (multiplier 31415821, increment
// 1, modulus 10^8) whose high four digits are scaled to the range asked for. It seeds itself from
// the clock's tick count at the first call and again at the first call after every 50 draws.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

// result := a whole number from 0 up to and including n. The range is stretched by a tenth
// (R = n + floor(n / 10)) and draws above n are drawn again; every draw counts towards the reseed.
// For n from 1 to 9 R equals n, so n itself never comes; n = 0 always gives 0.
void RandomUpTo(Game& g, uint16_t n, int16_t& result);

}  // namespace talvo
