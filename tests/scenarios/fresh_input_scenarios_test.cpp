// Presses act only on a screen the player could see. A press is a click, or a key that chooses
// (Enter on a button grid or the card grid, a hot key, any key that ends the results or a window).
// Each case runs the same timeline through talvo-headless twice, once with an early press (made
// before the screen it lands on was shown, or the second press of a double press on the screen
// before) and once without it: the early press must change nothing, neither a screen nor the log
// (but for its own lines) nor what is saved. Every other press is taken, however soon, and the
// type-ahead the player means is kept: the same keys typed ahead, or typed after a look at the
// screen, come to the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario_util.h"
#include "test_files.h"

namespace talvo {
namespace {

// The first screens with help off and sound on: "Help" and "Play Game" on the welcome screen, Esc
// at once on the first card back, the betting menu a second later.
constexpr const char* kHelpOffStart =
    "wait 1000\n"
    "click 322 229\n"
    "click 322 253\n"
    "key Esc\n"
    "wait 1000\n";

// One ticket of $1.25 and its four cards; its completion button "Ticket 1".
constexpr const char* kOneTicket =
    "click 203 158\n"
    "click 305 62\n"
    "wait 1000\n"
    "click 80 95\n"
    "click 161 165\n"
    "click 242 39\n"
    "click 323 193\n"
    "click 525 110\n";

// With the clock at 0 the deal of kOneTicket wins (the fanfare plays), at 100 it is lost.
constexpr const char* kWinningClock = "clock 0\n";
constexpr const char* kLosingClock = "clock 100\n";

class FreshInputScenario : public ScenarioTest {
 protected:
  // The game's folder with the shipped files again; the runs' logs and shots stay.
  void FreshGameFolder() {
    std::filesystem::remove_all(GameDir());
    std::filesystem::create_directories(GameDir());
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      std::filesystem::copy_file(kBin / name, GameDir() / name);
    }
  }

  // The log as "MS EVENT" lines, without the pointer's moves (they only move the pointer, which no
  // screen shows in its pixels).
  static std::vector<std::string> Events(const std::vector<LogLine>& log) {
    std::vector<std::string> out;
    for (const LogLine& l : log) {
      if (!l.event.starts_with("input move ")) out.push_back(std::to_string(l.ms) + " " + l.event);
    }
    return out;
  }

  // The timeline run with and without the early input (the lines `early` stands for in
  // `timeline`, marked "EARLY"): everything but the early input's own two lines is the same, the
  // input as it was read and `stale`, its being left alone.
  void ExpectNoEffect(const std::string& timeline, const std::string& early,
                      const std::string& stale, const std::vector<std::string>& shots) {
    const size_t mark = timeline.find("EARLY\n");
    ASSERT_NE(mark, std::string::npos);
    std::string with = timeline, without = timeline;
    with.replace(mark, 6, early);
    without.replace(mark, 6, "");

    FreshGameFolder();
    ASSERT_EQ(RunText(without, "without"), 0) << Errors("without");
    const std::string dat_without = ReadAll(Dat());
    FreshGameFolder();
    ASSERT_EQ(RunText(with, "with"), 0) << Errors("with");

    const std::vector<std::string> a = Events(FullLog("without"));
    std::vector<std::string> b = Events(FullLog("with"));
    const auto is = [](const std::string& line, const std::string& event) {
      return line.substr(line.find(' ') + 1) == event;
    };
    const auto stale_at =
        std::find_if(b.begin(), b.end(), [&](const std::string& line) { return is(line, stale); });
    if (stale_at == b.end() || stale_at == b.begin()) {
      ADD_FAILURE() << "the early input was not read and left alone: no " << stale;
    } else {
      EXPECT_TRUE(is(*(stale_at - 1), "input" + stale.substr(std::string("stale").size())))
          << *(stale_at - 1);
      b.erase(stale_at - 1, stale_at + 1);
    }
    EXPECT_EQ(a, b) << "the early input changed nothing in the log";
    for (const std::string& line : a) EXPECT_EQ(line.find(" stale "), std::string::npos) << line;

    for (const std::string& name : shots) {
      SCOPED_TRACE(name);
      const Shot sa = ShotOf(name, "without"), sb = ShotOf(name, "with");
      ASSERT_TRUE(sa.ok && sb.ok);
      EXPECT_EQ(Differing(sa, sb, deal::kWholeScreen), 0) << "the screen is the same";
    }
    EXPECT_EQ(ReadAll(Dat()), dat_without) << "the same is saved";
  }

  // No input of the run was left alone.
  void ExpectAllTaken(const std::string& run) {
    for (const LogLine& l : FullLog(run)) {
      EXPECT_FALSE(l.event.starts_with("stale")) << l.ms << " " << l.event;
    }
  }
};

// A click, or Enter, made while the cards are turning does not close the results once they are
// shown: they stay until the player's own click on the banner. (The deal is lost: Enter typed
// ahead into a win's fanfare stops it, see below.)
TEST_F(FreshInputScenario, APressDuringTheDrawDoesNotCloseTheResults) {
  const struct {
    const char* early;
    const char* stale;
  } cases[] = {
      {"click 243 148\n", "stale click 243 148"},
      {"key Enter\n", "stale key 28 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.early);
    ExpectNoEffect(std::string(kLosingClock) + kHelpOffStart + kOneTicket +
                       // 13 s after the start: the cards are turning over (the draw takes 5 s).
                       "wait 2000\n"
                       "EARLY\n"
                       // The results, long after the lose sound has ended.
                       "snap 25000 results\n"
                       "wait 28000\n"
                       "click 243 148\n"
                       "shot menu\n"
                       "wait 1000\n"
                       "click 305 182\n",
                   c.early, c.stale, {"results", "menu"});
    const Shot results = ShotOf("results", "with");
    const Shot menu = ShotOf("menu", "with");
    ASSERT_TRUE(results.ok && menu.ok);
    EXPECT_GT(Differing(results, menu, deal::kWholeScreen), 1000) << "the results were on screen";
  }
}

// A double press on the results' banner, 12 ms or 150 ms apart, with the mouse or with Enter: the
// first closes them, the second would land on the betting menu where the banner had put the
// pointer, on "$1.25". It chooses nothing: "1 Ticket" after it still waits for a wager, and
// nothing is charged.
TEST_F(FreshInputScenario, TheSecondPressOfADoublePressOnTheBannerChoosesNothingOnTheMenu) {
  const struct {
    const char* first;
    int apart_ms;
    const char* stale;
  } cases[] = {
      {"click 243 148\n", 150, "stale click 243 148"},
      {"click 243 148\n", 12, "stale click 243 148"},
      {"key Enter\n", 150, "stale key 28 13"},
      {"key Enter\n", 12, "stale key 28 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + std::to_string(c.apart_ms) + " ms apart");
    ExpectNoEffect(std::string(kHelpOffStart) + kOneTicket + "wait 30000\n" + c.first + "wait " +
                       std::to_string(c.apart_ms) + "\nEARLY\nwait " +
                       std::to_string(1000 - c.apart_ms) +
                       "\n"
                       "click 305 62\n"
                       "shot tickets_chosen\n"
                       "wait 1000\n"
                       "click 305 182\n",
                   c.first, c.stale, {"tickets_chosen"});
    const std::vector<LogLine> log = FullLog("with");
    // The menu's last click was Quit, taken on a menu that still waited for a wager: no deal came.
    int grids = 0;
    for (const LogLine& l : log) grids += l.event == "input click 80 95";
    EXPECT_EQ(grids, 1) << "one deal only";
  }
}

// Enter pressed twice while the opening's credits ignore the keys (about 5 s; players press again):
// the first stops the song, the second was pressed before the betting menu was shown and does not
// choose "Quit", or anything else, on it.
TEST_F(FreshInputScenario, EnterPressedTwiceDuringTheCreditsChoosesNothingOnTheMenu) {
  ExpectNoEffect(
      "wait 1000\n"
      "click 322 229\n"
      "click 322 253\n"
      "wait 2000\n"
      "key Enter\n"
      "wait 150\n"
      "EARLY\n"
      "wait 5000\n"
      "shot menu\n"
      "wait 1000\n"
      "click 203 62\n"
      "click 305 62\n"
      "wait 1000\n"
      "shot grid\n"
      "click 80 25\n"
      "click 161 39\n"
      "click 242 53\n"
      "click 323 67\n"
      "click 525 110\n"
      "wait 30000\n"
      "click 243 148\n"
      "wait 1000\n"
      "click 305 182\n",
      "key Enter\n", "stale key 28 13", {"menu", "grid"});
}

// Enter typed as the card grid comes, the pointer still where "1 Ticket" was clicked (over the 5 of
// spades), picks nothing on the grid the player has not seen; nor does the second click of a
// double click on "1 Ticket".
TEST_F(FreshInputScenario, AnEarlyPressOnTheCardGridPicksNothing) {
  const struct {
    const char* early;
    int after_ms;  // after the click on "1 Ticket"
    const char* stale;
  } cases[] = {
      {"key Enter\n", 0, "stale key 28 13"},
      {"click 325 62\n", 150, "stale click 325 62"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.early);
    ExpectNoEffect(std::string(kHelpOffStart) +
                       "click 203 158\n"
                       "click 325 62\n"
                       "wait " +
                       std::to_string(c.after_ms) + "\nEARLY\nwait " +
                       std::to_string(1000 - c.after_ms) +
                       "\n"
                       "shot grid\n"
                       "click 80 95\n"
                       "click 161 165\n"
                       "click 242 39\n"
                       "click 323 193\n"
                       "shot ticket\n"
                       "click 525 110\n"
                       "wait 30000\n"
                       "click 243 148\n"
                       "wait 1000\n"
                       "click 305 182\n",
                   c.early, c.stale, {"grid", "ticket"});
  }
}

// Help on, sound off: Esc pressed during the opening (as tip 0 tells the player) is not read by
// the opening then, and does not close tip 1 on the betting menu the moment it appears.
TEST_F(FreshInputScenario, EscPressedDuringTheOpeningDoesNotCloseTheNextHelpWindow) {
  ExpectNoEffect(
      // Sound off and "Play Game"; tip 0 closed; the opening runs its credits in silence.
      "wait 1000\n"
      "click 322 205\n"
      "click 322 253\n"
      "wait 1000\n"
      "key Esc\n"
      "wait 2000\n"
      "EARLY\n"
      // Tip 1 comes when the opening ends, about 7 s after the start; the player reads it.
      "snap 10000 tip1\n"
      "wait 8000\n"
      "key Esc\n"
      "shot menu\n"
      "wait 1000\n"
      "click 305 182\n",
      "key Esc\n", "stale key 1 27", {"tip1", "menu"});
  const Shot tip1 = ShotOf("tip1", "with");
  const Shot menu = ShotOf("menu", "with");
  ASSERT_TRUE(tip1.ok && menu.ok);
  // The help window (176,56)-(479,287) is up at 10 s and gone after the player's own Esc.
  EXPECT_GT(Differing(tip1, menu, {176, 56, 479, 287}), 1000) << "tip 1 was still up";
}

// A quick player's press 300 ms after the one that ended the screen before, at another place, is
// taken: on the welcome screen 300 ms after the start, on the betting menu 300 ms after the
// banner's click, and on the menu with Enter after Tab. The menu shows the wager chosen, pressed
// in, until the ticket count completes the pair.
TEST_F(FreshInputScenario, AQuickPressAfterTheScreenCameIsTaken) {
  const struct {
    const char* what;
    std::string script;
    deal::Box pressed;  // the menu's cell shown pressed in at the shot "chosen"
  } cases[] = {
      {"\"Help\" 300 ms after the start, \"$.25\" 300 ms after the banner",
       "wait 300\nclick 322 229\nclick 322 253\nkey Esc\nwait 1000\n" + std::string(kOneTicket) +
           "wait 30000\nclick 243 148\nwait 300\nclick 203 62\nshot chosen\n",
       {158, 52, 249, 73}},
      {"Tab to \"$.25\" and Enter, 300 ms after the banner's Enter",
       std::string(kHelpOffStart) + kOneTicket +
           "wait 30000\nkey Enter\nwait 300\nkey Tab\nkey Enter\nshot chosen\n",
       {158, 52, 249, 73}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGameFolder();
    // The game is then ended as closing the window ends it.
    ASSERT_EQ(RunText(c.script + "quit 60000\n", "quick"), 0) << Errors("quick");
    ExpectAllTaken("quick");
    const Shot chosen = ShotOf("chosen", "quick");
    ASSERT_TRUE(chosen.ok);
    // The chosen cell pressed in: its bevel turned over, light below and right, so the cell's
    // bottom row is not what the raised cells beside it show there.
    const Rgb bottom = chosen.at((c.pressed.left + c.pressed.right) / 2, c.pressed.bottom - 1);
    const Rgb beside =
        chosen.at((c.pressed.left + c.pressed.right) / 2 + 102, c.pressed.bottom - 1);
    EXPECT_FALSE(SameColor(bottom, beside)) << "the wager is shown chosen";
  }
}

// Type-ahead the player means is kept: keys typed before the screen that reads them was shown
// work as they would after a look at it, where they only move the pointer or are read as typed.
TEST_F(FreshInputScenario, KeysTypedAheadIntoWhatIsShownAreKept) {
  struct Case {
    const char* what;
    std::string before, keys, after;  // the keys come at once, or a second later
    std::vector<std::string> shots;
    bool same_saved;  // (a deal's draw follows the clock: a second later, another draw)
  } cases[] = {
      {"the card picker: Home and Down move the pointer as the grid comes, Enter after a look "
       "picks the card there",
       std::string(kHelpOffStart) + "click 203 158\nclick 305 62\n",
       "key Home\nkey Down\n",
       "wait 1000\nkey Enter\nshot picked\nwait 1000\nclick 161 165\nclick 242 39\n"
       "click 323 193\nshot ticket\nclick 525 110\nwait 30000\nclick 243 148\nwait 1000\n"
       "click 305 182\n",
       {"picked", "ticket"},
       false},
      {"the name editor: a name typed as \"Save Color\" is chosen",
       std::string(kHelpOffStart) + "click 203 182\nwait 1000\nclick 547 300\n",
       "type Early bird\nkey Enter\n",
       "shot saved\nwait 1000\nclick 359 300\nwait 1000\n"
       "click 305 182\n",
       {"saved"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGameFolder();
    ASSERT_EQ(RunText(c.before + c.keys + c.after, "ahead"), 0) << Errors("ahead");
    const std::string dat_ahead = ReadAll(Dat());
    FreshGameFolder();
    ASSERT_EQ(RunText(c.before + "wait 1000\n" + c.keys + c.after, "later"), 0) << Errors("later");
    ExpectAllTaken("ahead");
    for (const std::string& name : c.shots) {
      SCOPED_TRACE(name);
      const Shot a = ShotOf(name, "ahead"), b = ShotOf(name, "later");
      ASSERT_TRUE(a.ok && b.ok);
      EXPECT_EQ(Differing(a, b, deal::kWholeScreen), 0);
    }
    if (c.same_saved) {
      EXPECT_EQ(ReadAll(Dat()), dat_ahead);
    }
  }
}

// Esc typed while the opening's credits are still being dealt stops the song after its first note;
// Enter typed while the draw's cards turn stops the fanfare after its first note, and the results
// stay up all the same until the player's own click.
TEST_F(FreshInputScenario, EscOrEnterTypedBeforeTheSongOrTheFanfareStopsIt) {
  ASSERT_EQ(RunText("wait 1000\nclick 322 253\nwait 1000\nkey Esc\nwait 2000\nkey Esc\n"
                    "wait 8000\nkey Esc\nwait 1000\nclick 305 182\n",
                    "song"),
            0)
      << Errors("song");
  std::vector<LogLine> log = FullLog("song");
  // The credits' four aces turn up with a second between them; the song follows the last pause.
  size_t pause = 0;
  for (int n = 0; n < 5; ++n) pause = Find(log, "wait 1000", n == 0 ? 0 : pause + 1);
  ASSERT_LT(pause + 2, log.size());
  EXPECT_EQ(log[pause + 1].event, "tone 587 140") << "the song's first note";
  EXPECT_EQ(log[pause + 2].event, "input key 1 27") << "read after it: the song ends";

  // kOneTicket wins at this clock; Enter comes two seconds after its completion button.
  FreshGameFolder();
  ASSERT_EQ(RunText(std::string(kWinningClock) + kHelpOffStart + kOneTicket +
                        "wait 2000\nkey Enter\nsnap 25000 results\nwait 28000\nclick 243 148\n"
                        "shot menu\nwait 1000\nclick 305 182\n",
                    "fanfare"),
            0)
      << Errors("fanfare");
  log = FullLog("fanfare");
  // The draw turns four cards up a second apart; the fanfare follows the last one.
  pause = Find(log, "input click 525 110");
  for (int n = 0; n < 5; ++n) pause = Find(log, "wait 1000", pause + 1);
  ASSERT_LT(pause + 2, log.size());
  EXPECT_EQ(log[pause + 1].event, "tone 523 120") << "the fanfare's first note";
  EXPECT_EQ(log[pause + 2].event, "input key 28 13") << "read after it: the fanfare ends";
  ExpectAllTaken("fanfare");
  const Shot results = ShotOf("results", "fanfare");
  const Shot menu = ShotOf("menu", "fanfare");
  ASSERT_TRUE(results.ok && menu.ok);
  EXPECT_GT(Differing(results, menu, deal::kWholeScreen), 1000) << "the results stayed up";
}

}  // namespace
}  // namespace talvo
