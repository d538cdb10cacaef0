// Presses act only on a screen the player could see. Each case runs the same timeline through
// talvo-headless twice, once with an early input (made before the screen it lands on was shown, or
// the second press of a double click) and once without it: the early input must change nothing,
// neither a screen nor the log (but for its own lines) nor what is saved. The type-ahead the player
// means is kept: the same inputs typed ahead, or typed after a look at the screen, come to the
// same.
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
};

// A click made while the cards are turning does not close the results once they are shown: they
// stay until the player's own click on the banner.
TEST_F(FreshInputScenario, AClickDuringTheDrawDoesNotCloseTheResults) {
  ExpectNoEffect(std::string(kHelpOffStart) + kOneTicket +
                     // 13 s after the start: the cards are turning over (the draw takes about 5 s).
                     "wait 2000\n"
                     "EARLY\n"
                     // The results, long after the fanfare or the lose sound has ended.
                     "snap 25000 results\n"
                     "wait 28000\n"
                     "click 243 148\n"
                     "shot menu\n"
                     "wait 1000\n"
                     "click 305 182\n",
                 "click 243 148\n", "stale click 243 148", {"results", "menu"});
  const Shot results = ShotOf("results", "with");
  const Shot menu = ShotOf("menu", "with");
  ASSERT_TRUE(results.ok && menu.ok);
  EXPECT_GT(Differing(results, menu, deal::kWholeScreen), 1000) << "the results were on screen";
}

// A double click on the results' banner: the first closes them, the second would land on the
// betting menu where the banner had put the pointer, on "$1.25". It chooses nothing: "1 Ticket"
// after it still waits for a wager, and nothing is charged.
TEST_F(FreshInputScenario, TheSecondClickOfADoubleClickOnTheBannerChoosesNothingOnTheMenu) {
  ExpectNoEffect(std::string(kHelpOffStart) + kOneTicket +
                     "wait 30000\n"
                     "click 243 148\n"
                     "wait 150\n"
                     "EARLY\n"
                     "wait 1000\n"
                     "click 305 62\n"
                     "shot tickets_chosen\n"
                     "wait 1000\n"
                     "click 305 182\n",
                 "click 243 148\n", "stale click 243 148", {"tickets_chosen"});
  const std::vector<LogLine> log = FullLog("with");
  // The menu's last click was Quit, taken on a menu that still waited for a wager: no deal came.
  int grids = 0;
  for (const LogLine& l : log) grids += l.event == "input click 80 95";
  EXPECT_EQ(grids, 1) << "one deal only";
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

// Type-ahead the player means is kept: keys typed before the screen that reads them was shown
// work as they would after a look at it.
TEST_F(FreshInputScenario, KeysTypedAheadIntoWhatIsShownAreKept) {
  struct Case {
    const char* what;
    std::string before, keys, after;  // the keys come at once, or a second later
    std::vector<std::string> shots;
    bool same_saved;  // (a deal's draw follows the clock: a second later, another draw)
  } cases[] = {
      {"the card picker: Home and Enter pick the first card as the grid comes",
       std::string(kHelpOffStart) + "click 203 158\nclick 305 62\n",
       "key Home\nkey Enter\n",
       "shot picked\nwait 1000\nclick 161 165\nclick 242 39\nclick 323 193\nshot ticket\n"
       "click 525 110\nwait 30000\nclick 243 148\nwait 1000\nclick 305 182\n",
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
    for (const LogLine& l : FullLog("ahead")) {
      EXPECT_FALSE(l.event.starts_with("stale")) << l.ms << " " << l.event;
    }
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
// Enter typed while the draw's cards turn stops the fanfare after its first note.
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

  // one_deal.script wins; Enter comes two seconds after the last completion button.
  std::string deal = ReadAll(kScripts / "one_deal.script");
  const std::string last_ticket = "click 525 121\n";
  const size_t at = deal.find(last_ticket);
  ASSERT_NE(at, std::string::npos);
  deal.insert(at + last_ticket.size(), "wait 2000\nkey Enter\n");
  FreshGameFolder();
  ASSERT_EQ(RunText(deal, "fanfare"), 0) << Errors("fanfare");
  log = FullLog("fanfare");
  // The draw turns four cards up a second apart; the fanfare follows the last one.
  pause = Find(log, "input click 525 121");
  for (int n = 0; n < 5; ++n) pause = Find(log, "wait 1000", pause + 1);
  ASSERT_LT(pause + 2, log.size());
  EXPECT_TRUE(log[pause + 1].event.starts_with("tone ")) << "the fanfare's first note";
  EXPECT_EQ(log[pause + 2].event, "input key 28 13") << "read after it: the fanfare ends";
}

}  // namespace
}  // namespace talvo
