// Whole games through talvo-headless, from the scripts in this folder: the program's log, its
// screenshots and the data files it leaves.
//
// one_deal.script plays the deal of the game's description: $100.00, "$.50" and "2 Tickets", two
// tickets picked and completed, the draw, the results and the bankroll after them. The draw is
// worked out here from the log: the clock's whole tick count at the moment of the draw seeds the
// draw's source, and the four ranks follow from it by drawing 0 to 60 until one is 1 to 13.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/button_grid.h"
#include "procs/text_helpers.h"
#include "scenario_util.h"
#include "test_files.h"

namespace talvo {
namespace {

class GameScenario : public ScenarioTest {
 protected:
  // A script that quits: nothing charged, record 1 written back as it was, at the time of the
  // save.
  void ExpectQuitWithoutCharge(const char* script) {
    ASSERT_EQ(Run(script), 0) << Errors();
    const std::vector<LogLine> log = FullLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().event, "exit 0");
    for (const LogLine& l : log) EXPECT_NE(l.event, "wait 1000") << "no cards were drawn";
    EXPECT_EQ(deal::ReadSettings(GameDir()).bankroll, 100.0) << "nothing charged";
    EXPECT_EQ(ReadAll(Dat()), dat_before_) << "record 1 written back as it was";
    deal::ExpectSavedInTime(GameDir(), aged_);
  }
};

TEST_F(GameScenario, QuitOnTheFirstMenu) {
  ExpectQuitWithoutCharge("quit_first_menu.script");
}

TEST_F(GameScenario, QuitAfterAWagerChargesNothing) {
  ExpectQuitWithoutCharge("quit_after_wager.script");
}

TEST_F(GameScenario, OneDealEndToEnd) {
  ASSERT_EQ(Run("one_deal.script"), 0) << Errors();
  const std::vector<LogLine> log = FullLog();

  // The clicks: "Play Game" on the welcome screen, the wager, the tickets, four cards and the
  // completion button per ticket, the banner, Quit.
  std::vector<std::pair<int, int>> clicks;
  std::vector<uint64_t> click_ms;
  for (const LogLine& l : log) {
    int x = 0, y = 0;
    if (std::sscanf(l.event.c_str(), "input click %d %d", &x, &y) == 2) {
      clicks.push_back({x, y});
      click_ms.push_back(l.ms);
    }
  }
  ASSERT_EQ(clicks.size(), 15u) << "every click was taken";
  std::vector<std::array<int16_t, 4>> tickets(2);
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 4; ++i) {
      const auto [x, y] = clicks[3 + 5 * t + i];
      tickets[t][i] = CardAt(x, y);  // the script picks them in suit order
    }
  }

  // The draw happened just before the first card was turned up, one second before it.
  std::optional<uint64_t> draw_ms;
  for (const LogLine& l : log) {
    if (l.event == "wait 1000") {
      draw_ms = l.ms;
      break;
    }
  }
  ASSERT_TRUE(draw_ms.has_value()) << "the cards were turned up";
  const std::optional<uint32_t> clock = ScriptClock("one_deal.script");
  ASSERT_TRUE(clock.has_value()) << "the script sets the clock";
  const std::array<int16_t, 4> drawn = DrawnCards(*clock, *draw_ms);
  EXPECT_EQ(drawn, (std::array<int16_t, 4>{12, 24, 28, 52}))
      << "the script's clock gives the King of hearts, the Queen of clubs, the 3 of diamonds and "
         "the Ace of spades";

  // Each ticket paid F(m) x $.50 x (6 - 2).
  const double won = Winnings(tickets, drawn, 0.5);
  EXPECT_EQ(won, 102) << "the clock of the script gives three matches and one";
  const double bankroll = 100 - 1.00 + won;
  EXPECT_EQ(deal::ReadSettings(GameDir()).bankroll, bankroll);
  EXPECT_EQ(log.back().event, "exit 0");
  deal::ExpectSavedInTime(GameDir(), aged_);

  // A win plays the last four notes of the song, a loss the warning.
  RecordFile sng;
  ASSERT_EQ(sng.Open(GameDir() / "TALVO.SNG", SongLayout()), kRecordDone);
  std::vector<std::string> fanfare;
  for (int r = 139; r <= 142; ++r) {
    sng.MoveTo(r);
    sng.Reload();
    fanfare.push_back("tone " + std::to_string(sng.GetInt(kFieldFreq)) + " " +
                      std::to_string(sng.GetInt(kFieldDuration)));
  }
  // The four cards are turned up one second apart, and one more second passes.
  uint64_t turned_up = 0;
  int waits = 0;
  for (const LogLine& l : log) {
    if (l.event == "wait 1000" && ++waits == 5) turned_up = l.ms + 1000;
  }
  ASSERT_EQ(waits, 5);
  std::vector<std::string> after_draw;  // up to the choice of the banner
  for (const LogLine& l : log) {
    if (l.ms >= turned_up && l.ms < click_ms[13] && l.event.starts_with("tone ")) {
      after_draw.push_back(l.event);
    }
  }
  if (won > 0) {
    EXPECT_EQ(after_draw, fanfare);
  } else {
    EXPECT_EQ(after_draw, (std::vector<std::string>{"tone 200 200", "tone 100 300"}));
  }

  // The banner of the results, and the money on the menu after them. Two tickets: the panel from
  // y 73 to 149, the banner under it to y 170, outlined in colour 0, the text centred on its grey
  // face inside the outline and the bevel.
  const Shot results = ReadShot(ShotFile("results"));
  ASSERT_TRUE(results.ok);
  const std::string banner =
      "You Won " + std::string(ValueToText(won, NumberKind::Real, 2, kTextMoney).view());
  EXPECT_EQ(facts::CaptionMisses(ColorsOf(results), {106, 149, 381, 170}, {109, 152, 378, 167},
                                 banner, Shown(0), Shown(8)),
            0)
      << banner;
  EXPECT_EQ(facts::LineMisses(ColorsOf(results), 106, 170, 381, 170, Shown(0)), 0)
      << "the banner's foot";

  const Shot menu = ReadShot(ShotFile("menu"));
  ASSERT_TRUE(menu.ok);
  EXPECT_EQ(MoneyDiffering(menu, bankroll), 0) << MoneyText(bankroll).view();
}

// The system ends the game (SIGTERM, SIGINT, SIGHUP, or the window closed) while the deal of
// one_deal.script shows its results: what it saves is the bankroll with every payout the screen has
// shown. The banner "You Won $102.00" is shown as the fanfare's first note begins, so a quit from
// then on saves $99 + $102; one during the last card's second, before it, saves the $99 left after
// buying the tickets.
TEST_F(GameScenario, AQuitDuringTheWinFanfareSavesTheWinningsTheBannerShows) {
  ASSERT_EQ(Run("one_deal.script"), 0) << Errors();
  const std::vector<LogLine> whole = FullLog();
  const size_t first_note = Find(whole, "tone 523 120");
  ASSERT_LT(first_note, whole.size()) << "the deal wins and plays its fanfare";
  const uint64_t fanfare = whole[first_note].ms;
  const std::string script = ReadAll(kScripts / "one_deal.script");

  const struct {
    const char* when;
    uint64_t at;
    double saved;
    const char* last_tone;  // the tone under way when the quit came ("" for none of the fanfare)
  } cases[] = {
      {"in the last card's second, before the banner", fanfare - 1, 99, ""},
      {"as the first note begins", fanfare, 99 + 102, ""},
      {"in the second note", fanfare + 180, 99 + 102, "tone 659 120"},
      {"in the last, long note", fanfare + 360 + 350, 99 + 102, "tone 1047 700"},
      {"on the banner after the fanfare", fanfare + 1060 + 5000, 99 + 102, "tone 1047 700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    FreshGame();
    const std::string run = "quit" + std::to_string(c.at);
    ASSERT_EQ(RunText(script + "quit " + std::to_string(c.at) + "\n", run), 0) << Errors(run);
    const std::vector<LogLine> log = FullLog(run);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].ms, c.at);
    EXPECT_EQ(log[log.size() - 2].event, "quit");
    EXPECT_EQ(log.back().event, "exit 0");
    std::string last_tone;
    for (const LogLine& l : log) {
      if (l.ms >= fanfare && l.event.starts_with("tone ")) last_tone = l.event;
    }
    EXPECT_EQ(last_tone, c.last_tone);
    EXPECT_EQ(deal::ReadSettings(GameDir()).bankroll, c.saved);
    deal::ExpectSavedInTime(GameDir(), aged_);
  }
}

// A backup kept with rsync sees every save: the game's folder copied with `rsync -a` after a deal,
// then a second session a while later plays another deal, and the next `rsync -a` brings its
// bankroll over. rsync's quick check skips a file whose size and time are those of its copy, and
// a save keeps TALVO.DAT's size: only the save's own time tells the change. The two saves are more
// than a second apart, as a player's are (rsync may compare whole seconds only).
TEST_F(GameScenario, ABackupMadeWithRsyncSeesEverySave) {
  if (std::system("command -v rsync >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsync is not installed (scripts/install-deps.sh installs it)";
  const std::filesystem::path copy = dir_ / "backup";
  const std::string rsync = "rsync -a " + GameDir().string() + "/ " + copy.string() + "/";

  ASSERT_EQ(Run("one_deal.script", "first"), 0) << Errors("first");
  ASSERT_EQ(std::system(rsync.c_str()), 0);
  EXPECT_EQ(deal::ReadSettings(copy).bankroll, 201) << "$100.00 - $1.00 + $102.00";
  EXPECT_EQ(ReadAll(copy / "TALVO.DAT"), ReadAll(Dat()));

  // The second session once a second and more has passed since the first one's save.
  struct stat first {};
  ASSERT_EQ(::stat(Dat().c_str(), &first), 0);
  const auto saved = std::chrono::system_clock::time_point(
      std::chrono::seconds(first.st_mtim.tv_sec) + std::chrono::nanoseconds(first.st_mtim.tv_nsec));
  std::this_thread::sleep_until(saved + std::chrono::milliseconds(1100));
  ASSERT_EQ(Run("one_deal.script", "second"), 0) << Errors("second");
  ASSERT_EQ(deal::ReadSettings(GameDir()).bankroll, 302) << "the same deal once more";
  struct stat second {};
  ASSERT_EQ(::stat(Dat().c_str(), &second), 0);
  EXPECT_EQ(second.st_size, first.st_size) << "a save keeps the file's size";

  ASSERT_EQ(std::system(rsync.c_str()), 0);
  EXPECT_EQ(deal::ReadSettings(copy).bankroll, 302) << "the backup holds the new bankroll";
  EXPECT_EQ(ReadAll(copy / "TALVO.DAT"), ReadAll(Dat()));
}

// The system may end the game at any moment of a deal, on whatever screen is up: the welcome
// screen, a help window, the opening and its song, the betting menu, the card grid, the draw, the
// fanfare, the results, the menu again. Whenever it comes, the program ends at once with exit code
// 0 and saves the bankroll the screen has shown: $100.00 until the tickets are bought, $99.00 from
// then until the banner shows "You Won $102.00", $201.00 from then on.
TEST_F(GameScenario, AQuitAtAnyMomentOfADealSavesTheBankrollTheScreenShows) {
  ASSERT_EQ(Run("one_deal.script"), 0) << Errors();
  const std::vector<LogLine> whole = FullLog();
  const size_t bought = Find(whole, "input click 305 86");  // "2 Tickets"
  const size_t paid = Find(whole, "tone 523 120");          // the fanfare's first note
  ASSERT_LT(bought, whole.size());
  ASSERT_LT(paid, whole.size());
  const uint64_t end = whole.back().ms;
  const std::string script = ReadAll(kScripts / "one_deal.script");
  int runs = 0;
  // Every 1.7 s of the game's clock (so the quits fall at every phase of its screens and tones),
  // skipping the two moments themselves.
  for (uint64_t at = whole.front().ms + 1; at < end; at += 1700) {
    if (at == whole[bought].ms || at == whole[paid].ms) continue;
    SCOPED_TRACE(testing::Message() << "quit at " << at);
    FreshGame();
    const std::string run = "any" + std::to_string(at);
    ASSERT_EQ(RunText(script + "quit " + std::to_string(at) + "\n", run), 0) << Errors(run);
    const std::vector<LogLine> log = FullLog(run);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].event, "quit");
    EXPECT_EQ(log[log.size() - 2].ms, at);
    EXPECT_EQ(log.back().event, "exit 0");
    const double shown = at < whole[bought].ms ? 100 : at < whole[paid].ms ? 99 : 201;
    EXPECT_EQ(deal::ReadSettings(GameDir()).bankroll, shown);
    deal::ExpectSavedInTime(GameDir(), aged_);
    ++runs;
  }
  EXPECT_GT(runs, 40);
}

}  // namespace
}  // namespace talvo
