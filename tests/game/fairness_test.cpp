// The draw's fairness: every rank of a suit turns up equally often.
//
// The draw of one suit's rank is DrawSuitRank, the very code DrawFourCards runs:
// DrawUniformUpTo(60) drawn again while it gives 0 or 14 and above. The bounds are those a fair
// draw passes: a chi-square (df = 12) below 40, about its 99.99th percentile, and every rank within
// 4 to 5 standard deviations of its share. The draw gives 8.7 over all the clock's seeds of a day
// and 5 to 22 per suit over the deals below.
//
// Broken loops were run against both tests and fail them: one that takes every draw of 1 to 60 and
// folds it onto the ranks with (v - 1) mod 13 + 1 (ranks 1 to 8 get five of the 60 values, ranks 9
// to 13 four) gives 17,986 over all seeds and 512 to 606 per suit; one that folds 0 to 60 with
// v mod 13 + 1 gives 15,560 and 446 to 543. The right loop fed by the game's own RandomUpTo, whose
// 16-bit state makes the 4 of a suit come about 8% too seldom and the 5 about 8% too often, gives
// 1,537 and 81 to 135, its 4s and 5s outside the ranks' bounds.

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "game/draw_results.h"
#include "platform/headless/headless_backend.h"
#include "procs/random_numbers.h"
#include "state/game.h"
#include "test_game.h"

namespace talvo {
namespace {

// A game with its lists made and its constants set.
struct DrawGame : TestGame {
  explicit DrawGame(HeadlessBackend::Options options = {}) : TestGame(std::move(options)) {
    CreateLists(g.s);
  }
};

// Chi-square of the counts of ranks 1 to 13 against equal shares.
double ChiSquare(const std::array<long, 14>& counts) {
  long total = 0;
  for (int r = 1; r <= 13; ++r) total += counts[r];
  const double expected = total / 13.0;
  double chi = 0;
  for (int r = 1; r <= 13; ++r) {
    chi += (counts[r] - expected) * (counts[r] - expected) / expected;
  }
  return chi;
}

TEST(DrawFairness, FromEveryClockSeedTheRanksComeEquallyOften) {
  // The draw's source seeds itself from the clock at the first draw of a run: every tick of a day
  // (the clock counts 0x1800B0 of them from midnight) once, and the first rank drawn from it.
  constexpr uint32_t kTicksPerDay = 0x1800B0;
  DrawGame d;
  std::array<long, 14> counts{};
  for (uint32_t ticks = 0; ticks < kTicksPerDay; ++ticks) {
    d.g.procs.draw_state = DrawSeed(ticks);
    d.g.procs.draw_seeded = true;
    const int16_t rank = DrawSuitRank(d.g);
    ASSERT_GE(rank, 1) << "tick " << ticks;
    ASSERT_LE(rank, 13) << "tick " << ticks;
    ++counts[rank];
  }
  const double chi = ChiSquare(counts);
  EXPECT_LT(chi, 40) << "the draw gives 8.7, a broken loop 15,560, RandomUpTo 1,537";
  // 121,003 a rank; a standard deviation is 337, 1.5% is 5 of them.
  for (int r = 1; r <= 13; ++r) {
    EXPECT_GT(counts[r], kTicksPerDay / 13 * 0.985) << "rank " << r;
    EXPECT_LT(counts[r], kTicksPerDay / 13 * 1.015) << "rank " << r;
  }
}

TEST(DrawFairness, OverManyDealsEachSuitsRanksComeEquallyOften) {
  // 52,000 deals of four suits, the source carried on from deal to deal as in the game, the clock
  // moving on between deals as the player and the turning of the cards take their time.
  HeadlessBackend::Options o;
  o.start_ticks = 4321;
  DrawGame d(o);
  std::mt19937 player(20240601);
  std::array<std::array<long, 14>, 4> counts{};
  for (int deal = 0; deal < 52000; ++deal) {
    d.backend.Advance(5000 + player() % 30000);
    for (int suit = 0; suit < 4; ++suit) {
      const int16_t rank = DrawSuitRank(d.g);
      ASSERT_GE(rank, 1);
      ASSERT_LE(rank, 13);
      ++counts[suit][rank];
    }
  }
  for (int suit = 0; suit < 4; ++suit) {
    EXPECT_LT(ChiSquare(counts[suit]), 40)
        << "suit " << suit << ": a broken loop gives 446 and more, RandomUpTo 81";
    // 4,000 a rank; a standard deviation is 61, 6% is 4 of them.
    for (int r = 1; r <= 13; ++r) {
      EXPECT_GT(counts[suit][r], 4000 * 0.94) << "suit " << suit << " rank " << r;
      EXPECT_LT(counts[suit][r], 4000 * 1.06) << "suit " << suit << " rank " << r;
    }
  }
}

}  // namespace
}  // namespace talvo
