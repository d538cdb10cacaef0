// Whole games through talvo-headless, from the scripts in this folder: the program's log, its
// screenshots and the data files it leaves.
//
// one_deal.script plays the deal of the game's description: $100.00, "$.50" and "2 Tickets", two
// tickets picked and completed, the draw, the results and the bankroll after them. The draw is
// worked out here from the log: the clock's whole tick count at the moment of the draw seeds the
// draw's source, and the four ranks follow from it by drawing 0 to 60 until one is 1 to 13.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/button_grid.h"
#include "procs/random_numbers.h"
#include "procs/text_helpers.h"
#include "scenario_util.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

class GameScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talvo-scenario-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "game");
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      fs::copy_file(kBin / name, dir_ / "game" / name);
    }
    dat_before_ = ReadAll(dir_ / "game" / "TALVO.DAT");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a script of this folder; gives the exit code.
  int Run(const std::string& script) {
    const std::string cmd = (kBin / "talvo-headless").string() + " --log " +
                            (dir_ / "log.txt").string() + " --shots " + (dir_ / "shots").string() +
                            " " + (dir_ / "game").string() + " " + (kScripts / script).string() +
                            " 2>" + (dir_ / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  double SavedBankroll() {
    RecordFile dat;
    EXPECT_EQ(dat.Open(dir_ / "game" / "TALVO.DAT", SettingsLayout()), kRecordDone);
    dat.MoveFirst();
    dat.Reload();
    return dat.GetReal(kFieldSre);
  }

  void ExpectStamped() {
    for (const char* name : {"TALVO.SNG", "TALVO.DAT"}) {
      struct stat st {};
      ASSERT_EQ(::stat((dir_ / "game" / name).c_str(), &st), 0);
      std::tm local{};
      localtime_r(&st.st_mtime, &local);
      EXPECT_EQ((std::array<int, 6>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour, local.tm_min, local.tm_sec}),
                (std::array<int, 6>{1993, 8, 1, 8, 0, 0}))
          << name;
    }
  }

  // A script that quits: nothing charged, record 1 written back as it was, the files stamped.
  void ExpectQuitWithoutCharge(const char* script) {
    ASSERT_EQ(Run(script), 0) << ReadAll(dir_ / "stderr.txt");
    const std::vector<LogLine> log = ReadLog(dir_ / "log.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().event, "exit 0");
    for (const LogLine& l : log) EXPECT_NE(l.event, "wait 1000") << "no cards were drawn";
    EXPECT_EQ(SavedBankroll(), 100.0) << "nothing charged";
    EXPECT_EQ(ReadAll(dir_ / "game" / "TALVO.DAT"), dat_before_)
        << "record 1 written back as it was";
    ExpectStamped();
  }

  fs::path dir_;
  std::string dat_before_;
};

TEST_F(GameScenario, QuitOnTheFirstMenu) {
  ExpectQuitWithoutCharge("quit_first_menu.script");
}

TEST_F(GameScenario, QuitAfterAWagerChargesNothing) {
  ExpectQuitWithoutCharge("quit_after_wager.script");
}

// The card under a click of the picker's grid: columns at x 75, 156, 237, 318, rows 14 pixels
// apart from y 20.
int16_t CardAt(int x, int y) {
  const int suit = x >= 318 ? 3 : x >= 237 ? 2 : x >= 156 ? 1 : 0;
  return static_cast<int16_t>(13 * suit + (y - 20) / 14 + 1);
}

TEST_F(GameScenario, OneDealEndToEnd) {
  ASSERT_EQ(Run("one_deal.script"), 0) << ReadAll(dir_ / "stderr.txt");
  const std::vector<LogLine> log = ReadLog(dir_ / "log.txt");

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
  std::array<std::array<int16_t, 4>, 2> tickets{};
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
  const std::string script = ReadAll(kScripts / "one_deal.script");
  const size_t clock_at = script.find("\nclock ");
  ASSERT_NE(clock_at, std::string::npos);
  const uint32_t clock = static_cast<uint32_t>(std::stoul(script.substr(clock_at + 7)));
  uint64_t state = DrawSeed(clock + MsToTicks(*draw_ms));
  std::array<int16_t, 4> drawn{};
  for (int suit = 0; suit < 4; ++suit) {
    uint16_t rank = 0;
    while (rank == 0 || rank >= 14) rank = NextUniformUpTo(state, 60);
    drawn[suit] = static_cast<int16_t>(rank + 13 * suit);
  }
  EXPECT_EQ(drawn, (std::array<int16_t, 4>{12, 24, 28, 52}))
      << "the script's clock gives the King of hearts, the Queen of clubs, the 3 of diamonds and "
         "the Ace of spades";

  // Each ticket paid F(m) x $.50 x (6 - 2).
  const double kFactor[5] = {0, 1, 5, 50, 5000};
  double won = 0;
  for (const auto& ticket : tickets) {
    int m = 0;
    for (int i = 0; i < 4; ++i) m += ticket[i] == drawn[i];
    won += kFactor[m] * 0.5 * 4;
  }
  EXPECT_EQ(won, 102) << "the clock of the script gives three matches and one";
  const double bankroll = 100 - 1.00 + won;
  EXPECT_EQ(SavedBankroll(), bankroll);
  EXPECT_EQ(log.back().event, "exit 0");
  ExpectStamped();

  // A win plays the last four notes of the song, a loss the warning.
  RecordFile sng;
  ASSERT_EQ(sng.Open(dir_ / "game" / "TALVO.SNG", SongLayout()), kRecordDone);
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

  // The banner of the results, and the money on the menu after them.
  Reference ref;
  ref.screen.FillRect(3, 0, 0, kScreenWidth, kScreenHeight);
  SetTextColor(ref.g, 0);
  Text style;
  PackCellStyle(ref.g, 1, 2, 8, 15, 0, 1, 0, 0, style);
  List<Text> banner;
  banner.Create(1);
  banner.Put(1, Text("You Won ") + ValueToText(won, NumberKind::Real, 2, kTextMoney));
  int16_t chosen = 0;
  // Two tickets: the panel from y 73 to 149, the banner under it.
  RunButtonGrid(ref.g, style, 1, banner, 106, 149, 381, 170, 1, -1, -1, chosen, 0);
  const Shot results = ReadShot(dir_ / "shots" / "results.png");
  ASSERT_TRUE(results.ok);
  EXPECT_EQ(ref.Differing(results, 106, 149, 381, 170), 0) << banner.Get(1).view();

  ref.screen.FillRect(8, 457, 154, 593 - 457 + 1, 185 - 154 + 1);
  const Text money =
      Text("You Have ") + ValueToText(bankroll, NumberKind::Real, 2,
                                      bankroll > 999.99 ? kTextMoney | kTextComma : kTextMoney);
  DrawCenteredCaption(ref.g, 457, 154, 593, 185, money, 0, 0);
  const Shot menu = ReadShot(dir_ / "shots" / "menu.png");
  ASSERT_TRUE(menu.ok);
  EXPECT_EQ(ref.Differing(menu, 457, 154, 593, 185), 0) << money.view();
}

}  // namespace
}  // namespace talvo
