#include "procs/random_numbers.h"

#include <gtest/gtest.h>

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
  RandomUpTo(t.g, n, r);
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
      RandomUpTo(t.g, n, r);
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
void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }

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

}  // namespace
}  // namespace talvo
