// Whole games through talvo-headless around the betting game: the first screens and the help tips,
// the sound setting, the opening's song, the options screen's score buttons and the colour
// schemes, from the scripts in this folder. Each scenario looks at the program's log, the
// TALVO.DAT it leaves and, where pixels matter, its shots against a screen of our own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/opening.h"
#include "flow/shared_elements.h"
#include "platform/assets/assets.h"
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "scenario_util.h"
#include "test_files.h"
#include "values/value_rules.h"

namespace talvo {
namespace {

using deal::Box;
using deal::DatRecord;
using deal::kDefaultSchemePalette;
using deal::ReadDatRecords;
using deal::SchemePalette;
using deal::options_panel::kHelp;

// --- The log -------------------------------------------------------------------------------------

// The events without the pointer's moves (every click logs one before it).
std::vector<LogLine> WithoutMoves(const std::vector<LogLine>& log) {
  std::vector<LogLine> out;
  for (const LogLine& l : log) {
    if (!l.event.starts_with("input move ")) out.push_back(l);
  }
  return out;
}

bool IsInput(const LogLine& l) {
  return l.event.starts_with("input key ") || l.event.starts_with("input click ") ||
         l.event.starts_with("input rclick ");
}

// The index of the first event at or after `from` that is `event`; log.size() when there is none.
// The events from index `from` on, up to (without) the next input.
std::vector<std::string> UpToNextInput(const std::vector<LogLine>& log, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < log.size() && !IsInput(log[i]); ++i) out.push_back(log[i].event);
  return out;
}

int Count(const std::vector<LogLine>& log, const std::string& prefix) {
  int n = 0;
  for (const LogLine& l : log) n += l.event.starts_with(prefix);
  return n;
}

// The palette EGA gives at start and that the program puts back at its end.
constexpr EgaPalette kStandardPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

std::optional<EgaPalette> PaletteOf(const LogLine& l) {
  if (!l.event.starts_with("palette ")) return std::nullopt;
  std::stringstream s(l.event.substr(8));
  EgaPalette p{};
  for (uint8_t& v : p) {
    int value = -1;
    s >> value;
    if (value < 0 || value > 63) return std::nullopt;
    v = static_cast<uint8_t>(value);
  }
  return p;
}

// The palettes the schemes gave, in order: every palette line but the standard one at the end.
std::vector<EgaPalette> SchemePalettes(const std::vector<LogLine>& log) {
  std::vector<EgaPalette> out;
  for (const LogLine& l : log) {
    if (const auto p = PaletteOf(l); p && *p != kStandardPalette) out.push_back(*p);
  }
  return out;
}

// For every click of the log, the palette in force when it was taken.
std::vector<EgaPalette> PaletteAtEachClick(const std::vector<LogLine>& log) {
  std::vector<EgaPalette> out;
  EgaPalette now = kStandardPalette;
  for (const LogLine& l : log) {
    if (const auto p = PaletteOf(l)) now = *p;
    if (l.event.starts_with("input click ")) out.push_back(now);
  }
  return out;
}

// The palette entries that never change with the scheme.
constexpr std::array<int, 10> kFixedEntries{0, 4, 5, 6, 7, 9, 10, 11, 14, 15};

// --- The scripts ---------------------------------------------------------------------------------

// When the script's inputs arrive: each one the waits before it after the start.
std::vector<uint64_t> InputArrivals(const std::string& name) {
  std::vector<uint64_t> out;
  uint64_t at = 0;
  for (const ScriptItem& item : Script(name)) {
    if (item.kind == ScriptItem::Kind::Wait) at += item.ms;
    if (item.kind == ScriptItem::Kind::Key || item.kind == ScriptItem::Kind::Press) {
      out.push_back(at);
    }
  }
  return out;
}

// --- The deal ------------------------------------------------------------------------------------

struct Deal {
  std::vector<std::array<int16_t, 4>> tickets;  // the picks, in suit order
  uint64_t draw_ms = 0;                         // when the cards were drawn
};

// The scripts pick a ticket's four cards suit by suit and then choose its completion button (at
// x 525); the draw follows the last one, one second before the first card is turned up.
Deal DealOf(const std::vector<LogLine>& log) {
  Deal deal;
  std::vector<std::pair<int, int>> clicks;
  size_t last_completion = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    int x = 0, y = 0;
    if (std::sscanf(log[i].event.c_str(), "input click %d %d", &x, &y) != 2) continue;
    if (x == 525 && clicks.size() >= 4) {
      std::array<int16_t, 4> picks{};
      for (int k = 0; k < 4; ++k) {
        const auto [cx, cy] = clicks[clicks.size() - 4 + k];
        picks[k] = CardAt(cx, cy);
      }
      deal.tickets.push_back(picks);
      last_completion = i;
    }
    clicks.push_back({x, y});
  }
  const size_t first_wait = Find(log, "wait 1000", last_completion);
  if (first_wait < log.size()) deal.draw_ms = log[first_wait].ms;
  return deal;
}

// --- TALVO.DAT -----------------------------------------------------------------------------------

// A saved scheme as "Random" makes them: five different values of 1 to 63.
void ExpectRandomScheme(const std::array<int16_t, 5>& c, const std::string& what) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(c[i] >= 1 && c[i] <= 63) << what << " value " << i + 1 << ": " << c[i];
    for (int j = i + 1; j < 5; ++j)
      EXPECT_NE(c[i], c[j]) << what << " values " << i + 1 << ", " << j + 1;
  }
}

// --- What regions of the screen should show
// --------------------------------------------------------

constexpr int kWelcomeSoundTop = 197, kWelcomeHelpTop = 221;

// The caption of the welcome screen's button at that top (85 x 17 pixels), on its button plate:
// golden pictures of it show each caption.
Box WelcomeCaption(int top) {
  return {280, top, 364, top + 16};
}

// The pixels of the options screen's help button (225,291)-(306,309) that do not show the caption
// centred in colour 5 on the button's face (colour 2) inside its outline and bevel.
int HelpButtonMisses(const Shot& shot, const char* caption) {
  const Box& b = kHelp;
  return facts::CaptionMisses(ColorsOf(shot), b, {b.left + 2, b.top + 2, b.right - 2, b.bottom - 2},
                              caption, Shown(5), Shown(2));
}

// The pixels of the options screen's name box that do not show the scheme's name as the options
// loop shows it: centred in the box (435,258)-(567,280) and a pixel higher, colour 5 on its face
// (colour 2) inside the frame.
constexpr Box kNameBox{436, 259, 566, 279};
int NameBoxDiffering(const Shot& shot, const std::string& name, const EgaPalette& palette) {
  return facts::CaptionMisses(ColorsOf(shot), {435, 258, 567, 280}, kNameBox, name,
                              Shown(5, palette), Shown(2, palette), -1);
}

// The credits panel of the opening (101,46)-(552,303): the board, the four aces face up and, with
// sound on, the prompt under them, as the golden pictures of it show them.
constexpr Box kCreditsPanel{101, 46, 552, 303};
// `expected` false: the panel is expected to differ from that picture.
int CreditsDiffering(const Shot& shot, bool prompt, bool expected = true) {
  return golden::Differing(RgbOf(shot), deal::kDefaultSchemePalette, kCreditsPanel,
                           prompt ? "credits_panel_prompt" : "credits_panel", expected);
}

// The help windows: over the menus, over the options screen and over the card picker.
constexpr Box kCentreWindow{176, 56, 479, 287};
constexpr Box kOptionsWindow{8, 8, 311, 239};
constexpr Box kPickerWindow{176, 64, 479, 295};

// --- The fixture ---------------------------------------------------------------------------------

class FirstStartScenario : public ScenarioTest {
 protected:
  void FreshGame() override {
    ScenarioTest::FreshGame();
    records_before_ = ReadDatRecords(Dat());
  }
  std::vector<LogLine> Log(const std::string& run = "first") { return WithoutMoves(FullLog(run)); }

  std::vector<DatRecord> records_before_;  // the shipped TALVO.DAT's records
};

// --- Help ----------------------------------------------------------------------------------------

TEST_F(FirstStartScenario, EveryTipOnceThenHelpSwitchesItselfOffForGood) {
  ASSERT_EQ(Run("help_first_start.script"), 0) << Errors();
  const std::vector<LogLine> log = Log();

  // Tip 0 stands over the welcome screen: around its window nothing has changed, no card back yet.
  const Shot welcome = ShotOf("welcome"), tip0 = ShotOf("tip0");
  ASSERT_TRUE(welcome.ok && tip0.ok);
  EXPECT_EQ(golden::Differing(RgbOf(welcome), deal::kDefaultSchemePalette,
                              WelcomeCaption(kWelcomeHelpTop), "welcome_help_on"),
            0)
      << "the first start shows help on";
  EXPECT_EQ(Differing(tip0, welcome, kCentreWindow, false), 0);
  EXPECT_GT(Differing(tip0, welcome, kCentreWindow, true), 1000) << "the help window is up";

  // Tips 1, 2 and 5, each over the screen it explains, which comes back as it was when it closes.
  // Tip 3 is not shown: the wager was chosen first, and that marks it.
  const struct {
    const char* tip;
    const char* after;
    Box window;
  } kTips[] = {
      {"tip1", "menu", kCentreWindow},
      {"tip2", "menu_wager", kCentreWindow},
      {"tip5", "picker", kPickerWindow},
  };
  for (const auto& t : kTips) {
    const Shot up = ShotOf(t.tip), after = ShotOf(t.after);
    ASSERT_TRUE(up.ok && after.ok) << t.tip;
    EXPECT_EQ(Differing(up, after, t.window, false), 0) << t.tip;
    EXPECT_GT(Differing(up, after, t.window, true), 1000) << t.tip;
  }
  EXPECT_GT(Differing(ShotOf("tip1"), ShotOf("tip2"), kCentreWindow, true), 100)
      << "tips 1 and 2 have texts of their own";

  // Tip 4 has three pages in one window over the options screen.
  const std::array<Shot, 3> pages{ShotOf("tip4_page1"), ShotOf("tip4_page2"), ShotOf("tip4_page3")};
  for (const Shot& page : pages) ASSERT_TRUE(page.ok);
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      EXPECT_EQ(Differing(pages[i], pages[j], kOptionsWindow, false), 0) << i + 1 << j + 1;
      EXPECT_GT(Differing(pages[i], pages[j], kOptionsWindow, true), 100)
          << "pages " << i + 1 << " and " << j + 1 << " show other texts";
    }
  }

  // The third page's "X" closes the fifth tip: its click, then at once tip 6 with its alert; Esc
  // closes it with the help window's click.
  const size_t x = Find(log, "input click 280 210");
  ASSERT_LT(x, log.size());
  EXPECT_EQ(UpToNextInput(log, x + 1), (std::vector<std::string>{"tone 500 10", "tone 600 25"}));
  ASSERT_LT(x + 4, log.size());
  EXPECT_EQ(log[x + 3].event, "input key 1 27");
  EXPECT_EQ(log[x + 4].event, "tone 500 10");

  // Tip 6 says so, alone in its window: the text in black on white, from (245, 157).
  {
    const Shot tip6 = ShotOf("tip6");
    ASSERT_TRUE(tip6.ok);
    EXPECT_EQ(facts::TextMisses(ColorsOf(tip6), {180, 93, 475, 250}, *FindFont("Draftman 12 B"),
                                "HELP IS NOW SET TO OFF!", {245, 157}, Shown(0), Shown(15)),
              0);
  }

  // The options screen drawn again shows "Help Off".
  const Shot options = ShotOf("options");
  ASSERT_TRUE(options.ok);
  EXPECT_EQ(HelpButtonMisses(options, "Help Off"), 0);
  EXPECT_GT(HelpButtonMisses(options, "Help On"), 0);
  EXPECT_EQ(log.back().event, "exit 0");

  // Quit keeps help off; the schemes stay as they were.
  std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_EQ(dat.size(), 5u);
  EXPECT_EQ(dat[0].help, 1);
  EXPECT_EQ(dat[0].sound, 0);
  for (size_t r = 1; r < dat.size(); ++r)
    EXPECT_EQ(dat[r].bytes, records_before_[r].bytes) << r + 1;

  // The next start on the same files: "Help Off" on the welcome screen and no help window at all.
  // The script has no Esc for a tip: the one Esc stops the opening, and every click is taken.
  ASSERT_EQ(Run("help_off_second_start.script", "second"), 0) << Errors("second");
  const std::vector<LogLine> second = Log("second");
  EXPECT_EQ(Count(second, "input key "), 1);
  EXPECT_EQ(Count(second, "input click "), 12);
  {
    const Shot shot = ShotOf("welcome", "second");
    ASSERT_TRUE(shot.ok);
    const Box caption = WelcomeCaption(kWelcomeHelpTop);
    EXPECT_EQ(
        golden::Differing(RgbOf(shot), deal::kDefaultSchemePalette, caption, "welcome_help_off"),
        0);
    EXPECT_GT(golden::Differing(RgbOf(shot), deal::kDefaultSchemePalette, caption,
                                "welcome_help_on", false),
              0);
  }
  {
    const Shot shot = ShotOf("options", "second");
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(HelpButtonMisses(shot, "Help Off"), 0);
  }
  dat = ReadDatRecords(Dat());
  ASSERT_FALSE(dat.empty());
  EXPECT_EQ(dat[0].help, 1) << "help stays off";
}

// --- Sound and the song --------------------------------------------------------------------------

TEST_F(FirstStartScenario, SoundOffPlaysTheWholeGameInSilence) {
  const std::string script = "sound_off_winning_deal.script";
  ASSERT_EQ(Run(script), 0) << Errors();
  const std::vector<LogLine> log = Log();
  EXPECT_EQ(Count(log, "tone "), 0) << "not even the click of switching sound off";

  {
    const Shot shot = ShotOf("welcome");
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(golden::Differing(RgbOf(shot), deal::kDefaultSchemePalette,
                                WelcomeCaption(kWelcomeSoundTop), "welcome_sound_off"),
              0);
  }

  // The opening after tip 0: the four aces turned up a second apart and a second's pause, no song.
  const size_t tip0 = Find(log, "input key 1 27");
  ASSERT_LT(tip0, log.size());
  EXPECT_EQ(UpToNextInput(log, tip0 + 1), std::vector<std::string>(5, "wait 1000"));
  const Shot credits = ShotOf("credits");
  ASSERT_TRUE(credits.ok);
  EXPECT_EQ(CreditsDiffering(credits, false), 0) << "the credits with the aces, no prompt";
  EXPECT_GT(CreditsDiffering(credits, true, false), 0);

  // The deal wins; its four cards are turned up, and the fanfare's four notes are silent pauses.
  const Deal deal = DealOf(log);
  ASSERT_EQ(deal.tickets.size(), 1u);
  const std::array<int16_t, 4> drawn = DrawnCards(ScriptClock(script).value(), deal.draw_ms);
  const double won = Winnings(deal.tickets, drawn, 1.00);
  ASSERT_GT(won, 0) << "the script's clock gives a match";
  const size_t draw = Find(log, "wait 1000", Find(log, "input click 525 110"));
  std::vector<std::string> after_draw(5, "wait 1000");
  after_draw.insert(after_draw.end(), 4, "wait 250");
  EXPECT_EQ(UpToNextInput(log, draw), after_draw);

  std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_FALSE(dat.empty());
  EXPECT_EQ(dat[0].sound, 1);
  EXPECT_EQ(dat[0].help, 0);
  EXPECT_EQ(dat[0].bankroll, 100 - 1.00 + won);
}

TEST_F(FirstStartScenario, EscOrEnterDuringTheSongStopsItAfterTheNoteThatPlays) {
  RecordFile sng;
  ASSERT_EQ(sng.Open(kBin / "TALVO.SNG", SongLayout()), kRecordDone);
  std::vector<std::string> song;
  std::vector<int> lengths;
  for (int r = 1; r <= 142; ++r) {
    sng.MoveTo(r);
    sng.Reload();
    song.push_back("tone " + std::to_string(sng.GetInt(kFieldFreq)) + " " +
                   std::to_string(sng.GetInt(kFieldDuration)));
    lengths.push_back(sng.GetInt(kFieldDuration));
  }

  const struct {
    const char* script;
    const char* key;  // the stop key as the log shows it
  } kCases[] = {
      {"esc_during_song.script", "input key 1 27"},
      {"enter_during_song.script", "input key 28 13"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    FreshGame();
    ASSERT_EQ(Run(c.script), 0) << Errors();
    const std::vector<LogLine> log = Log();

    // The song starts after the credits' last pause, the fifth wait of a second.
    size_t pause = 0;
    for (int n = 0; n < 5; ++n) {
      pause = Find(log, "wait 1000", n == 0 ? 0 : pause + 1);
      ASSERT_LT(pause, log.size());
    }
    const std::vector<std::string> played = UpToNextInput(log, pause + 1);
    ASSERT_FALSE(played.empty());
    ASSERT_LT(played.size(), song.size());
    EXPECT_EQ(played, std::vector<std::string>(song.begin(), song.begin() + played.size()))
        << "the song from its first record on";

    // The key arrived while the last note played; it is read when that note ends.
    const std::vector<uint64_t> arrivals = InputArrivals(c.script);
    ASSERT_GE(arrivals.size(), 3u);
    const uint64_t key_at = arrivals[2];
    const size_t key_index = pause + 1 + played.size();
    const LogLine& last = log[key_index - 1];
    const uint64_t last_end = last.ms + lengths[played.size() - 1];
    EXPECT_LE(last.ms, key_at);
    EXPECT_GT(last_end, key_at);
    EXPECT_EQ(log[key_index].event, c.key);
    EXPECT_EQ(log[key_index].ms, last_end);

    // The betting menu comes at once: its four card backs, each with a click, then tip 1.
    EXPECT_EQ(UpToNextInput(log, key_index + 1), std::vector<std::string>(4, "tone 100 10"));

    const Shot during = ShotOf("song");
    ASSERT_TRUE(during.ok);
    EXPECT_EQ(CreditsDiffering(during, true), 0) << "the credits with the prompt under them";
    const Shot menu = ShotOf("menu");
    ASSERT_TRUE(menu.ok);
    EXPECT_EQ(MoneyDiffering(menu, 100.0), 0);
    EXPECT_EQ(log.back().event, "exit 0");
    EXPECT_EQ(ReadAll(Dat()), dat_before_);
  }
}

// --- The score -----------------------------------------------------------------------------------

TEST_F(FirstStartScenario, ResetAndRecallMoveTheScoreAndQuitSavesWhatTheMenuShows) {
  const std::string script = "reset_recall.script";
  ASSERT_EQ(Run(script), 0) << Errors();
  const std::vector<LogLine> log = Log();

  const Deal deal = DealOf(log);
  ASSERT_EQ(deal.tickets.size(), 2u);
  const double after_deal =
      100 - 1.00 +
      Winnings(deal.tickets, DrawnCards(ScriptClock(script).value(), deal.draw_ms), 0.50);
  ASSERT_NE(after_deal, 100.0) << "the deal must change the score for Recall to show anything";

  const struct {
    const char* shot;
    double money;
  } kSteps[] = {
      {"menu", after_deal},    // after the deal
      {"reset", 0},            // "Reset" puts it aside
      {"recall", after_deal},  // "Recall" brings it back
      {"recall_again", 100},   // "Recall" again: the score the game started with
      {"back", 100},           // the betting menu after "Play Game"
  };
  for (const auto& step : kSteps) {
    const Shot shot = ShotOf(step.shot);
    ASSERT_TRUE(shot.ok) << step.shot;
    EXPECT_EQ(MoneyDiffering(shot, step.money), 0) << step.shot << ": $" << step.money;
  }

  std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_FALSE(dat.empty());
  EXPECT_EQ(dat[0].bankroll, 100.0);
  EXPECT_EQ(dat[0].help, 1) << "switched off on the welcome screen";
}

// A game that ends without Quit (killed, a power cut, the display gone) keeps what the player saw
// settled: the script cut short after an input ends the run there, exit 3, saving nothing more, as
// a SIGKILL would. Record 1 then holds the score and the switches of the last change the game
// saved: the welcome screen's "Help Off", a deal's payout (while its results wait, and on the menu
// after them), "Reset", "Recall" (the score put aside, then the one the game started with, not the
// one saved since), and "Sound" on the welcome and the options screens. The tickets bought on the
// menu are not kept until their deal is paid.
TEST_F(FirstStartScenario, AGameEndedWithoutQuitKeepsWhatItsLastChangeShowed) {
  const std::string score = "reset_recall.script";
  ASSERT_EQ(Run(score), 0) << Errors();
  const Deal deal = DealOf(Log());
  ASSERT_EQ(deal.tickets.size(), 2u);
  const double after_deal =
      100 - 1.00 +
      Winnings(deal.tickets, DrawnCards(ScriptClock(score).value(), deal.draw_ms), 0.50);
  ASSERT_NE(after_deal, 100.0) << "the deal must change the score for its save to show";

  const std::string welcome_sound = "wait 1000\nkey S\n";
  const std::string options_sound =
      "wait 1000\nclick 322 229\nclick 322 253\nkey Esc\nwait 1000\nclick 203 182\n"
      "wait 1000\nclick 265 263\n";
  const struct {
    const char* what;
    std::string script;  // a script of this folder, or the script itself
    std::string last;    // the input it is cut after (its `n`th line of that text)
    int n;
    double bankroll;
    int sound, help;
  } cases[] = {
      {"the welcome screen's Help Off", score, "click 322 229", 1, 100, 0, 1},
      {"tickets bought, not yet paid", score, "click 305 86", 1, 100, 0, 1},
      {"the results waiting on their banner", score, "click 525 121", 1, after_deal, 0, 1},
      {"the menu after the results", score, "click 243 160", 1, after_deal, 0, 1},
      {"Reset", score, "click 171 263", 1, 0, 0, 1},
      {"Recall: the score put aside", score, "click 171 300", 1, after_deal, 0, 1},
      {"Recall again: the score the game started with", score, "click 171 300", 2, 100, 0, 1},
      {"the welcome screen's Sound", welcome_sound, "key S", 1, 100, 1, 0},
      {"the options screen's Sound", options_sound, "click 265 263", 1, 100, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGame();
    const std::string text =
        c.script.ends_with(".script") ? ReadAll(kScripts / c.script) : c.script;
    std::string cut;
    int seen = 0;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      cut += line + "\n";
      if (line == c.last && ++seen == c.n) break;
    }
    ASSERT_EQ(seen, c.n) << "no such input in the script";
    EXPECT_EQ(RunText(cut, "cut"), 3) << Errors("cut") << "the run ends where the script does";
    const std::vector<DatRecord> dat = ReadDatRecords(Dat());
    ASSERT_FALSE(dat.empty());
    EXPECT_EQ(dat[0].bankroll, c.bankroll);
    EXPECT_EQ(dat[0].sound, c.sound);
    EXPECT_EQ(dat[0].help, c.help);
    EXPECT_EQ(dat.size(), 5u);
  }
}

// --- Colour schemes ------------------------------------------------------------------------------

TEST_F(FirstStartScenario, RandomChangesOnlyTheSchemeEntriesOfThePalette) {
  ASSERT_EQ(Run("random_schemes.script"), 0) << Errors();
  const std::vector<LogLine> log = Log();
  const std::vector<EgaPalette> palettes = SchemePalettes(log);
  ASSERT_EQ(palettes.size(), 9u) << "the start's and one for each of the eight clicks";
  EXPECT_EQ(palettes[0], kDefaultSchemePalette);
  for (size_t n = 1; n < palettes.size(); ++n) {
    const EgaPalette& p = palettes[n];
    EXPECT_NE(p, palettes[n - 1]) << "Random " << n;
    for (int e : {1, 2, 8}) EXPECT_NE(p[e], 0) << "Random " << n << " entry " << e;
    EXPECT_NE(p[1], p[2]) << "Random " << n;
    EXPECT_NE(p[1], p[8]) << "Random " << n;
    EXPECT_NE(p[2], p[8]) << "Random " << n;
    EXPECT_EQ(p, SchemePalette(p[1], p[2], p[8])) << "Random " << n;
    for (int e : kFixedEntries) EXPECT_EQ(p[e], kDefaultSchemePalette[e]) << "entry " << e;
  }
  const Shot shot = ShotOf("random");
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(NameBoxDiffering(shot, "Random", palettes.back()), 0);
  EXPECT_EQ(ReadAll(Dat()), dat_before_) << "Random saves nothing";
}

TEST_F(FirstStartScenario, SaveColorTakesNamesOfUpTo20Characters) {
  ASSERT_EQ(Run("save_color_names.script"), 0) << Errors();
  const std::vector<LogLine> log = Log();
  const std::vector<EgaPalette> palettes = SchemePalettes(log);
  ASSERT_EQ(palettes.size(), 3u) << "the start's and the two Randoms'";

  const std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_EQ(dat.size(), 7u);
  for (size_t r = 0; r < 5; ++r) EXPECT_EQ(dat[r].bytes, records_before_[r].bytes) << r + 1;
  const std::string twenty = "Sunset over the lake";
  ASSERT_EQ(twenty.size(), 20u);
  const struct {
    size_t record;
    std::string name;
    EgaPalette palette;
  } kSaved[] = {{6, twenty, palettes[1]}, {7, "Dusk", palettes[2]}};
  for (const auto& saved : kSaved) {
    const DatRecord& rec = dat[saved.record - 1];
    EXPECT_EQ(rec.name, saved.name) << "record " << saved.record;
    EXPECT_EQ(SchemePalette(rec.colors), saved.palette)
        << "record " << saved.record << " keeps the scheme in use";
    ExpectRandomScheme(rec.colors, "record " + std::to_string(saved.record));
  }

  // The 20 characters went through without a word; the 21 brought the window for two seconds,
  // then the fresh edit took the first key.
  const size_t first_enter = Find(log, "input key 28 13");
  const size_t second_enter = Find(log, "input key 28 13", first_enter + 1);
  ASSERT_LT(second_enter, log.size());
  EXPECT_EQ(UpToNextInput(log, first_enter + 1), std::vector<std::string>{})
      << "nothing between the Enter and the next click";
  EXPECT_EQ(UpToNextInput(log, second_enter + 1),
            (std::vector<std::string>{"tone 600 25", "wait 2000"}));
  ASSERT_LT(second_enter + 3, log.size());
  EXPECT_EQ(log[second_enter + 3].event, "input key 32 68") << "the D of Dusk";

  {
    // "Text too big!  Please limit" over "to 20 characters!" in its window, as the golden picture
    // shows it.
    const Shot shot = ShotOf("too_big");
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(golden::Differing(RgbOf(shot), palettes[2], {408, 232, 599, 271}, "too_big_window"),
              0);
  }
  const Shot first = ShotOf("first_saved"), second = ShotOf("second_saved");
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(NameBoxDiffering(first, twenty, palettes[1]), 0);
  EXPECT_EQ(NameBoxDiffering(second, "Dusk", palettes[2]), 0);
}

TEST_F(FirstStartScenario, BrowsingAfterASaveStopsAtTheLastRecord) {
  ASSERT_EQ(Run("save_then_browse.script"), 0) << Errors();
  const std::vector<LogLine> log = Log();
  const std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_EQ(dat.size(), 6u);
  const DatRecord& saved = dat[5];
  const DatRecord& before = dat[4];
  EXPECT_EQ(saved.name, "Evening");
  EXPECT_EQ(before.bytes, records_before_[4].bytes);
  const EgaPalette saved_palette = SchemePalette(saved.colors);
  const EgaPalette before_palette = SchemePalette(before.colors);
  ASSERT_NE(saved_palette, before_palette);

  // The clicks: Help, Play Game, Options, Random, Save Color, then the arrows, Play Game, Quit. The
  // palette in force at the click after an arrow is what the arrow showed.
  const std::vector<EgaPalette> at_click = PaletteAtEachClick(log);
  ASSERT_EQ(at_click.size(), 12u);
  EXPECT_EQ(at_click[5], saved_palette) << "saving keeps the scheme in use";
  const struct {
    size_t click;  // the click after the arrow
    const char* shot;
    const DatRecord* shown;
  } kArrows[] = {
      {6, "left", &before},         // record 5
      {7, "right", &saved},         // record 6 again
      {8, "past", &saved},          // past the last record: nothing changes
      {9, "back", &saved},          // one step back: record 6
      {10, "back_again", &before},  // and one more: record 5
  };
  for (const auto& arrow : kArrows) {
    const EgaPalette& palette = arrow.shown == &saved ? saved_palette : before_palette;
    EXPECT_EQ(at_click[arrow.click], palette) << arrow.shot;
    const Shot shot = ShotOf(arrow.shot);
    ASSERT_TRUE(shot.ok) << arrow.shot;
    EXPECT_EQ(NameBoxDiffering(shot, arrow.shown->name, palette), 0) << arrow.shot;
  }
}

TEST_F(FirstStartScenario, TheNextStartUsesTheLastSavedScheme) {
  ASSERT_EQ(Run("save_then_random.script"), 0) << Errors();
  const std::vector<EgaPalette> first = SchemePalettes(Log());
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first.front(), kDefaultSchemePalette) << "five records: the default scheme";

  const std::vector<DatRecord> dat = ReadDatRecords(Dat());
  ASSERT_EQ(dat.size(), 6u);
  const EgaPalette saved = SchemePalette(dat[5].colors);
  EXPECT_EQ(first[1], saved);
  ASSERT_NE(first.back(), saved) << "another scheme was in use at Quit";

  ASSERT_EQ(Run("quit_first_menu.script", "second"), 0) << Errors("second");
  const std::vector<EgaPalette> second = SchemePalettes(Log("second"));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), saved) << "six records: the last one's scheme";
}

TEST_F(FirstStartScenario, TheColorEditorRemovesSchemesButNeverRecord1) {
  const struct {
    const char* script;
    std::vector<size_t> kept;  // the records of the shipped file that remain, in order
  } kCases[] = {
      {"remove_one_scheme.script", {1, 2, 4, 5}},
      {"remove_every_scheme.script", {1}},
      {"remover_keeps_all.script", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    FreshGame();
    ASSERT_EQ(Run(c.script), 0) << Errors();
    const std::vector<DatRecord> dat = ReadDatRecords(Dat());
    ASSERT_EQ(dat.size(), c.kept.size());
    for (size_t i = 0; i < dat.size(); ++i) {
      EXPECT_EQ(dat[i].bytes, records_before_[c.kept[i] - 1].bytes)
          << "record " << i + 1 << " should be the shipped record " << c.kept[i];
    }
    if (c.kept.size() == records_before_.size()) {
      EXPECT_EQ(ReadAll(Dat()), dat_before_);
    }
    // Back on the options screen the scheme in use is the default one again.
    const std::vector<EgaPalette> palettes = SchemePalettes(Log());
    ASSERT_FALSE(palettes.empty());
    EXPECT_EQ(palettes.back(), kDefaultSchemePalette);
  }
}

}  // namespace
}  // namespace talvo
