#include "procs/random_numbers.h"

namespace talvo {

namespace {

constexpr uint32_t kMultiplierHigh = 3141;  // 31415821 in two groups of four decimal digits
constexpr uint32_t kMultiplierLow = 5821;
constexpr uint32_t kModulus = 100000000;  // 10^8
constexpr uint32_t kScale = 10000;        // 10^4
constexpr uint8_t kDrawsPerSeed = 50;

// (state x 31415821 + 1) mod 10^8 in 32 bits: with the state split into its high and low four
// digits p1, p0, the p1 x 3141 term is a multiple of 10^8 and drops out.
uint32_t NextValue(uint16_t state) {
  const uint32_t p1 = state / kScale;
  const uint32_t p0 = state % kScale;
  const uint32_t cross = (p0 * kMultiplierHigh + p1 * kMultiplierLow) % kScale;
  return (cross * kScale + p0 * kMultiplierLow + 1) % kModulus;
}

}  // namespace

void RandomUpTo(Game& g, uint16_t n, int16_t& result) {
  ProcMemory& m = g.procs;
  if (m.random_state == 0 || m.random_draws >= kDrawsPerSeed) {
    m.random_state = static_cast<uint16_t>(g.screen.Ticks() & 0xFFFF);
    m.random_draws = 0;
  }
  const uint32_t range = n + n / 10u;
  uint32_t r = 0;
  do {
    const uint32_t a = NextValue(m.random_state);
    r = a / kScale * range / kScale;  // 0 .. range - 1
    m.random_state = static_cast<uint16_t>(a % 65536u);
    ++m.random_draws;
  } while (r > n);
  result = static_cast<int16_t>(r);
}

}  // namespace talvo
