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

void RandomUpTo(ProcContext ctx, uint16_t n, int16_t& result) {
  ProcMemory& m = ctx.memory;
  if (m.random_state == 0 || m.random_draws >= kDrawsPerSeed) {
    m.random_state = static_cast<uint16_t>(ctx.screen.Ticks() & 0xFFFF);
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

namespace {

constexpr uint64_t kDrawStep = 0x9E3779B97F4A7C15ull;  // 2^64 divided by the golden ratio, odd

// SplitMix64's mixing function: every bit of the input reaches every bit of the output.
uint64_t MixDrawBits(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

uint64_t DrawSeed(uint32_t ticks) {
  return MixDrawBits(static_cast<uint64_t>(ticks) + kDrawStep);
}

uint64_t NextDrawWord(uint64_t& state) {
  state += kDrawStep;
  return MixDrawBits(state);
}

std::optional<uint16_t> UniformFromWord(uint64_t word, uint16_t n) {
  const uint64_t values = uint64_t{n} + 1;
  // 2^64 mod values: what is left above it is a whole number of rounds through 0..n.
  const uint64_t reject_below = (0 - values) % values;
  if (word < reject_below) return std::nullopt;
  return static_cast<uint16_t>(word % values);
}

uint16_t NextUniformUpTo(uint64_t& state, uint16_t n) {
  for (;;) {
    if (const std::optional<uint16_t> v = UniformFromWord(NextDrawWord(state), n)) return *v;
  }
}

void DrawUniformUpTo(ProcContext ctx, uint16_t n, int16_t& result) {
  ProcMemory& m = ctx.memory;
  if (!m.draw_seeded) {
    m.draw_state = DrawSeed(ctx.screen.Ticks());
    m.draw_seeded = true;
  }
  result = static_cast<int16_t>(NextUniformUpTo(m.draw_state, n));
}

}  // namespace talvo
