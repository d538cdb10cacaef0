// The draw's fairness: every rank of a suit turns up about equally often.
//
// The draw of one suit's rank is DrawSuitRank, the very code DrawFourCards runs: RandomUpTo(60)
// drawn again while it gives 0 or 14 and above.
//
// The game's own generator is not a perfect one: it keeps only 16 bits of its state, so a draw
// depends on the one before it, and after a rejected draw some ranks come a little more often than
// others (over the game's sequence the 4 of a suit comes about 8% less often and the 5 about 8%
// more often than a thirteenth). The bounds below leave room for that and little more: the
// generator alone gives a chi-square (df = 12) of 64 over all its seeds and 15 to 40 per suit over
// the deals below.
//
// Broken loops were run against both tests and fail them: one that takes every draw of 1 to 60 and
// folds it onto the ranks with (v - 1) mod 13 + 1 (ranks 1 to 8 get five of the 60 values, ranks 9
// to 13 four) gives 738 over all seeds and 126 to 193 per suit; one that folds 0 to 60 with
// v mod 13 + 1 gives 639 and 136 to 187.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "game/draw_results.h"
#include "platform/headless/headless_backend.h"
#include "state/game.h"

namespace talvo {
namespace {

struct DrawGame {
  DrawGame() : screen(backend), rt(screen, std::filesystem::temp_directory_path()), g(rt) {
    CreateLists(g.s);
    SetConstants(g.s);
  }
  HeadlessBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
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
  // The generator seeds itself from the clock: every one of its 65535 seeds once, and the rank the
  // draw gives from it.
  DrawGame d;
  std::array<long, 14> counts{};
  for (int seed = 1; seed <= 65535; ++seed) {
    d.g.procs.random_state = static_cast<uint16_t>(seed);
    d.g.procs.random_draws = 0;
    DrawSuitRank(d.g);
    ASSERT_GE(d.g.s.DrawnRank, 1) << "seed " << seed;
    ASSERT_LE(d.g.s.DrawnRank, 13) << "seed " << seed;
    ++counts[d.g.s.DrawnRank];
  }
  const double chi = ChiSquare(counts);
  EXPECT_LT(chi, 100) << "the generator alone gives 64, a broken loop 639 and more";
  for (int r = 1; r <= 13; ++r) {
    EXPECT_GT(counts[r], 65535 / 13 * 0.92) << "rank " << r;
    EXPECT_LT(counts[r], 65535 / 13 * 1.08) << "rank " << r;
  }
}

TEST(DrawFairness, OverManyDealsEachSuitsRanksComeEquallyOften) {
  // 13,000 deals of four suits, the generator carried on from deal to deal as in the game, the
  // clock moving on between deals as the player and the turning of the cards take their time
  // (at least 5 seconds, so every few deals bring a new seed).
  DrawGame d;
  std::mt19937 player(20240601);
  std::array<std::array<long, 14>, 4> counts{};
  for (int deal = 0; deal < 13000; ++deal) {
    d.backend.Advance(5000 + player() % 30000);
    for (int suit = 0; suit < 4; ++suit) {
      DrawSuitRank(d.g);
      ASSERT_GE(d.g.s.DrawnRank, 1);
      ASSERT_LE(d.g.s.DrawnRank, 13);
      ++counts[suit][d.g.s.DrawnRank];
    }
  }
  for (int suit = 0; suit < 4; ++suit) {
    EXPECT_LT(ChiSquare(counts[suit]), 80)
        << "suit " << suit << ": a broken loop gives 126 and more";
    for (int r = 1; r <= 13; ++r) EXPECT_GT(counts[suit][r], 800) << "suit " << suit;
  }
}

}  // namespace
}  // namespace talvo
