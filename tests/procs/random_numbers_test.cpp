#include "procs/random_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "test_game.h"

namespace talvo {
namespace {

// The generator written out plainly, with the full 64-bit product, to check the procedure's
// 32-bit digit split and its bookkeeping against.
struct Model {
  uint16_t state = 0;
  int draws = 0;  // draws made by the last call

  int Next(uint16_t n) {
    const uint64_t range = n + n / 10;
    uint64_t r = 0;
    draws = 0;
    do {
      const uint64_t a = (static_cast<uint64_t>(state) * 31415821 + 1) % 100000000;
      r = (a / 10000) * range / 10000;
      state = static_cast<uint16_t>(a % 65536);
      ++draws;
    } while (r > n);
    return static_cast<int>(r);
  }
};

int Draw(TestGame& t, uint16_t n) {
  int16_t r = -1;
  RandomUpTo(t.g.ForProcs(), n, r);
  return r;
}

TEST(RandomUpTo, FromStateOneTheNextDrawIsKnown) {
  // a = 31415822, r = floor(3141 x 69 / 10000) = 21, state = 31415822 mod 65536 = 24078.
  TestGame t;
  t.g.procs.random_state = 1;
  t.g.procs.random_draws = 0;
  EXPECT_EQ(Draw(t, 63), 21);
  EXPECT_EQ(t.g.procs.random_state, 24078);
  EXPECT_EQ(t.g.procs.random_draws, 1);
}

TEST(RandomUpTo, MatchesThePlainGeneratorFromEveryState) {
  // Every 16-bit state, with bounds that reject draws and bounds that never do.
  TestGame t;
  for (uint16_t n : {uint16_t{63}, uint16_t{12}, uint16_t{9}, uint16_t{1000}, uint16_t{65535}}) {
    for (uint32_t s = 1; s <= 0xFFFF; ++s) {
      Model m{static_cast<uint16_t>(s)};
      const int expected = m.Next(n);
      t.g.procs.random_state = static_cast<uint16_t>(s);
      t.g.procs.random_draws = 0;
      int16_t r = -1;
      RandomUpTo(t.g.ForProcs(), n, r);
      ASSERT_EQ(static_cast<uint16_t>(r), expected) << "state " << s << " n " << n;
      ASSERT_EQ(t.g.procs.random_state, m.state) << "state " << s << " n " << n;
      ASSERT_EQ(t.g.procs.random_draws, m.draws) << "state " << s << " n " << n;
    }
  }
}

TEST(RandomUpTo, RejectedDrawsCount) {
  // A state whose first draw for 63 lies in 64..68 and is drawn again.
  uint16_t rejecting = 0;
  Model m;
  for (uint32_t s = 1; s <= 0xFFFF && rejecting == 0; ++s) {
    m = Model{static_cast<uint16_t>(s)};
    m.Next(63);
    if (m.draws > 1) rejecting = static_cast<uint16_t>(s);
  }
  ASSERT_NE(rejecting, 0);

  TestGame t;
  t.g.procs.random_state = rejecting;
  t.g.procs.random_draws = 0;
  Draw(t, 63);
  EXPECT_EQ(t.g.procs.random_draws, m.draws);
  EXPECT_GE(t.g.procs.random_draws, 2);

  // Started at 49 draws, the call goes past 50; the next call reseeds from the clock.
  t.g.procs.random_state = rejecting;
  t.g.procs.random_draws = 49;
  Draw(t, 63);
  EXPECT_GT(t.g.procs.random_draws, 50);
  const uint16_t seed = static_cast<uint16_t>(t.screen.Ticks());
  Model reseeded{seed};
  EXPECT_EQ(Draw(t, 63), reseeded.Next(63));
  EXPECT_EQ(t.g.procs.random_state, reseeded.state);
}

TEST(RandomUpTo, ZeroAlwaysGivesZero) {
  TestGame t;
  for (int i = 0; i < 120; ++i) {
    ASSERT_EQ(Draw(t, 0), 0);
    t.backend.Advance(700);
  }
}

TEST(RandomUpTo, BelowTenTheBoundItselfNeverComes) {
  for (uint16_t n = 1; n <= 9; ++n) {
    TestGame t;
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
      const int r = Draw(t, n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n) << "bound " << n;
      seen.insert(r);
      t.backend.Advance(1000);  // new seeds now and then
    }
    EXPECT_EQ(static_cast<int>(seen.size()), n) << "bound " << n;
  }
}

TEST(RandomUpTo, SixtyThreeGivesZeroToSixtyThree) {
  TestGame t;
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int r = Draw(t, 63);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 63);
    seen.insert(r);
    t.backend.Advance(1000);
  }
  EXPECT_EQ(seen.size(), 64u);
}

// --- Seeding -------------------------------------------------------------------------------------

struct SeedCase {
  const char* name;
  uint32_t start_ticks;
};

// Cases print by name in test listings.
void PrintTo(const SeedCase& c, std::ostream* os) {
  *os << c.name;
}

class RandomSeeding : public ::testing::TestWithParam<SeedCase> {};

TEST_P(RandomSeeding, FirstCallSeedsFromTheLow16BitsOfTheTickCount) {
  TestGame t(StartingAtTick(GetParam().start_ticks));
  Model m{static_cast<uint16_t>(GetParam().start_ticks & 0xFFFF)};
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Draw(t, 9), m.Next(9)) << "draw " << i;
  EXPECT_EQ(t.g.procs.random_draws, 50);
}

INSTANTIATE_TEST_SUITE_P(Ticks, RandomSeeding,
                         ::testing::Values(SeedCase{"Small", 1}, SeedCase{"Ordinary", 0x12345},
                                           // A seed of 0 still draws: a = 1, r = 0.
                                           SeedCase{"LowBitsZero", 0x30000},
                                           SeedCase{"AllOnes", 0xFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomSeeding, AfterFiftyDrawsTheNextCallReseedsFromTheClock) {
  TestGame t(StartingAtTick(4321));
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Draw(t, 9));  // n < 10: one draw per call

  t.backend.Advance(10000);  // the clock has moved on
  const uint16_t seed = static_cast<uint16_t>(t.screen.Ticks());
  ASSERT_NE(seed, 4321);
  Model m{seed};
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Draw(t, 9), m.Next(9)) << "draw " << i;
  EXPECT_EQ(t.g.procs.random_draws, 50);
}

TEST(RandomSeeding, AReseedInTheSameTickStartsTheSequenceOver) {
  TestGame t(StartingAtTick(777));
  std::vector<int> first, second;
  for (int i = 0; i < 50; ++i) first.push_back(Draw(t, 9));
  const uint16_t state_after_first_run = t.g.procs.random_state;
  for (int i = 0; i < 50; ++i) second.push_back(Draw(t, 9));
  EXPECT_EQ(first, second);
  EXPECT_EQ(t.g.procs.random_state, state_after_first_run);
}

TEST(RandomSeeding, FewerThanFiftyDrawsKeepTheSequenceGoingWhenTheClockMoves) {
  TestGame t(StartingAtTick(777));
  Model m{777};
  for (int i = 0; i < 49; ++i) {
    ASSERT_EQ(Draw(t, 9), m.Next(9));
    t.backend.Advance(1000);
  }
}

// --- The draw's source ---------------------------------------------------------------------------

TEST(DrawSource, SplitMix64GivesItsPublishedOutputs) {
  // The reference outputs of SplitMix64 from the states 1234567 and 0.
  struct Case {
    uint64_t state;
    std::vector<uint64_t> words;
  } cases[] = {
      {1234567,
       {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
        4593380528125082431ull, 16408922859458223821ull}},
      {0, {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full}},
  };
  for (const Case& c : cases) {
    uint64_t state = c.state;
    std::vector<uint64_t> got;
    for (size_t i = 0; i < c.words.size(); ++i) got.push_back(NextDrawWord(state));
    EXPECT_EQ(got, c.words) << "from state " << c.state;
  }
}

TEST(DrawSource, OnlyTheLowRemainderOfTheWordsIsRejected) {
  // The words from 2^64 mod (n + 1) up make a whole number of rounds through 0..n, so each value
  // has the same number of them; the words below would give the low values one more. The edge is
  // worked out here with 128-bit arithmetic.
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{12}, uint16_t{60},
                     uint16_t{62}, uint16_t{1000}, uint16_t{65535}}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const uint64_t values = uint64_t{n} + 1;
    const uint64_t edge = static_cast<uint64_t>((static_cast<unsigned __int128>(1) << 64) % values);
    if (edge > 0) {
      EXPECT_FALSE(UniformFromWord(0, n).has_value());
      EXPECT_FALSE(UniformFromWord(edge - 1, n).has_value()) << "a plain modulo would take it";
    }
    ASSERT_TRUE(UniformFromWord(edge, n).has_value());
    EXPECT_EQ(*UniformFromWord(edge, n), edge % values);
    ASSERT_TRUE(UniformFromWord(UINT64_MAX, n).has_value());
    EXPECT_EQ(*UniformFromWord(UINT64_MAX, n), UINT64_MAX % values);
    ASSERT_TRUE(UniformFromWord(edge + 12345, n).has_value());
    EXPECT_EQ(*UniformFromWord(edge + 12345, n), (edge + 12345) % values);
  }
  // For 61 values (the draw's 0..60) the 16 lowest words are drawn again.
  EXPECT_FALSE(UniformFromWord(15, 60).has_value());
  EXPECT_EQ(UniformFromWord(16, 60), std::optional<uint16_t>(16));
}

// SplitMix64 run backwards: the state whose next output is the given word. Its mixing undone
// step by step (an xor with a right shift of k undone by xoring in the shifts by k, 2k, ...; a
// multiplication by an odd number undone by its inverse modulo 2^64).
uint64_t InverseOdd(uint64_t a) {
  uint64_t x = a;                              // right in its low 3 bits, as a x a = 1 mod 8
  for (int i = 0; i < 5; ++i) x *= 2 - a * x;  // each step doubles the bits that are right
  return x;
}
uint64_t UndoShiftXor(uint64_t z, int k) {
  uint64_t x = z;
  for (int s = k; s < 64; s += k) x ^= z >> s;
  return x;
}
uint64_t StateBeforeWord(uint64_t word) {
  uint64_t z = UndoShiftXor(word, 31);
  z *= InverseOdd(0x94D049BB133111EBull);
  z = UndoShiftXor(z, 27);
  z *= InverseOdd(0xBF58476D1CE4E5B9ull);
  z = UndoShiftXor(z, 30);
  return z - 0x9E3779B97F4A7C15ull;
}

TEST(DrawSource, NextUniformUpToDrawsAgainAfterARejectedWord) {
  // Words below the edge are too rare to meet by chance (16 in 2^64 for 0..60), so the generator
  // is run backwards to the state whose next word is a rejected one: the call must go on to the
  // word after it, and a plain modulo would have given the rejected word's value.
  constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
  struct Case {
    uint16_t n;
    uint64_t rejected;  // below 2^64 mod (n + 1)
  } cases[] = {{60, 0}, {60, 5}, {60, 15}, {12, 2}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", word " << c.rejected);
    const uint64_t start = StateBeforeWord(c.rejected);
    uint64_t words = start;
    ASSERT_EQ(NextDrawWord(words), c.rejected) << "the state was not found";
    ASSERT_FALSE(UniformFromWord(c.rejected, c.n).has_value());
    const std::optional<uint16_t> following = UniformFromWord(NextDrawWord(words), c.n);
    ASSERT_TRUE(following.has_value());
    ASSERT_NE(*following, c.rejected % (c.n + 1u)) << "the case shows no difference";

    uint64_t state = start;
    EXPECT_EQ(NextUniformUpTo(state, c.n), *following);
    EXPECT_EQ(state, start + 2 * kStep) << "two words drawn";
  }
}

int UniformDraw(TestGame& t, uint16_t n) {
  int16_t r = -1;
  DrawUniformUpTo(t.g.ForProcs(), n, r);
  return static_cast<uint16_t>(r);
}

TEST(DrawUniformUpTo, GivesEveryValueFromZeroUpToAndIncludingTheBound) {
  // Unlike RandomUpTo, the bound itself comes also below 10.
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{9}, uint16_t{12}, uint16_t{60},
                     uint16_t{63}}) {
    TestGame t(StartingAtTick(4321));
    std::set<int> seen;
    for (int i = 0; i < 40 * (n + 1); ++i) {
      const int r = UniformDraw(t, n);
      ASSERT_GE(r, 0) << "n " << n;
      ASSERT_LE(r, n) << "n " << n;
      seen.insert(r);
    }
    EXPECT_EQ(seen.size(), n + 1u) << "n " << n;
  }
}

TEST(DrawUniformUpTo, SeedsOnceFromTheWholeTickCount) {
  // The first call seeds from the clock as it stands then; later calls go on with the same
  // sequence however the clock moves.
  for (uint32_t ticks : {0u, 1u, 0xFFFFu, 0x10001u, 0x1800AFu, 0x80000001u}) {
    SCOPED_TRACE(ticks);
    TestGame t(StartingAtTick(ticks));
    uint64_t state = DrawSeed(ticks);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(UniformDraw(t, 60), NextUniformUpTo(state, 60)) << "draw " << i;
      t.backend.Advance(3000);
    }
    EXPECT_TRUE(t.g.procs.draw_seeded);
    EXPECT_EQ(t.g.procs.draw_state, state);
  }
  // The high bits of the tick count count: clocks that agree in their low 16 bits draw apart.
  auto first_draws = [](uint32_t ticks) {
    TestGame t(StartingAtTick(ticks));
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(UniformDraw(t, 60));
    return out;
  };
  EXPECT_EQ(first_draws(0x2A5F3), first_draws(0x2A5F3)) << "the same clock, the same draws";
  EXPECT_NE(first_draws(0x2A5F3), first_draws(0x1A5F3));
  EXPECT_NE(first_draws(0x2A5F3), first_draws(0xA5F3));
}

TEST(DrawUniformUpTo, LeavesRandomUpToItsOwnSequence) {
  // A draw between two colour-scheme numbers does not move RandomUpTo on, and the other way round.
  TestGame t(StartingAtTick(777));
  Model m{777};
  uint64_t state = DrawSeed(777);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(Draw(t, 63), m.Next(63)) << i;
    ASSERT_EQ(UniformDraw(t, 60), NextUniformUpTo(state, 60)) << i;
  }
}

TEST(DrawUniformUpTo, ItsSixtyOneValuesComeEquallyOften) {
  // 610,000 draws from each of three clocks: chi-square with 60 degrees of freedom, whose 99.99th
  // percentile is about 110, and every value within 5% of its share (5 standard deviations).
  for (uint32_t ticks : {1u, 4321u, 0x123456u}) {
    SCOPED_TRACE(ticks);
    TestGame t(StartingAtTick(ticks));
    std::array<long, 61> counts{};
    const long draws = 610000;
    for (long i = 0; i < draws; ++i) ++counts[UniformDraw(t, 60)];
    const double expected = draws / 61.0;
    double chi = 0;
    for (long c : counts) chi += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi, 110);
    for (int v = 0; v <= 60; ++v) {
      EXPECT_GT(counts[v], expected * 0.95) << "value " << v;
      EXPECT_LT(counts[v], expected * 1.05) << "value " << v;
    }
  }
}

}  // namespace
}  // namespace talvo
