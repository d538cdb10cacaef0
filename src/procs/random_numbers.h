// The game's own source of chance: a linear congruential generator (multiplier 31415821, increment
// 1, modulus 10^8) whose high four digits are scaled to the range asked for. It seeds itself from
// the clock's tick count at the first call and again at the first call after every 50 draws.
// The draw of the cards has a uniform source of its own, DrawUniformUpTo (below).
#pragma once

#include <cstdint>
#include <optional>

#include "procs/proc_context.h"

namespace talvo {

// result := a whole number from 0 up to and including n. The range is stretched by a tenth
// (R = n + floor(n / 10)) and draws above n are drawn again; every draw counts towards the reseed.
// For n from 1 to 9 R equals n, so n itself never comes; n = 0 always gives 0.
void RandomUpTo(ProcContext ctx, uint16_t n, int16_t& result);

// --- The draw's source --------------------------------------------------------------------------
//
// The four cards of a deal are a lottery: each of a suit's 13 cards must come exactly as often as
// the others. RandomUpTo cannot promise that. It keeps only 16 bits, each draw follows from the
// one before, and after a rejected draw some values come more often than others: over the game's
// own sequence the 4 of a suit came about 8% less often and the 5 about 8% more often than a
// thirteenth. So the draw has a source of its own, and RandomUpTo stays for the colour schemes.
//
// The source is SplitMix64: a 64-bit counter stepped by an odd constant and passed through a
// mixing function, seeded once per run from the clock's full tick count at the first draw (so a
// run under a fixed clock draws the same cards). A bound is met by rejection: the few lowest
// outputs, which would give the small values one chance more than the others, are drawn again.

// The generator's state seeded from that tick count (all 32 bits, mixed).
uint64_t DrawSeed(uint32_t ticks);

// The next 64-bit output; the state moves on.
uint64_t NextDrawWord(uint64_t& state);

// The value 0..n that an output stands for: word mod (n + 1), or nothing when the word lies below
// 2^64 mod (n + 1), in the part of the range that would make the low values more likely.
std::optional<uint16_t> UniformFromWord(uint64_t word, uint16_t n);

// The next whole number from 0 up to and including n, every one exactly equally likely: outputs
// are drawn from the state until one is accepted.
uint16_t NextUniformUpTo(uint64_t& state, uint16_t n);

// result := a whole number from 0 up to and including n, every one equally likely, from the draw's
// generator in the procedures' memory; the first call of a run seeds it from the clock's tick
// count.
void DrawUniformUpTo(ProcContext ctx, uint16_t n, int16_t& result);

}  // namespace talvo
