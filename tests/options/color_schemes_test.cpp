// The colour schemes: random schemes, browsing the schemes of TALVO.DAT with the selector's arrows,
// and saving the scheme in use under a typed name, with the name's limit of 20 characters and a
// save that the disk refuses.
#include "options/color_schemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "options/options_screen.h"
#include "picture_facts.h"
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"
#include "test_files.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEnter, test_keys::kEsc;

using deal::DealGame;

using deal::Box;
using deal::Differing;
using deal::kDefaultScheme;
using deal::Scheme;
using deal::SchemeOf;
using deal::SchemePalette;
using deal::SetScheme;
using namespace deal::options_panel;

constexpr Box kNameBox{435, 258, 567, 280};
// The name box's face inside its frame, colour 2 behind the name.
constexpr Box kNameFace{436, 259, 566, 279};
constexpr Box kTooBigWindow{408, 232, 599, 271};
constexpr Box kEditLine{442, 270, 562, 282};

void Type(DealGame& d, const std::string& text) {
  for (char c : text) d.Press(KeyForChar(c));
}

// The scheme record n of TALVO.DAT holds after DistinctSchemes.
Scheme RecordScheme(int n) {
  return {static_cast<int16_t>(n), static_cast<int16_t>(n + 10), static_cast<int16_t>(n + 20),
          static_cast<int16_t>(n + 30), static_cast<int16_t>(n + 40)};
}

void DistinctSchemes(DealGame& d) {
  GameState& s = d.g->s;
  for (int r = 1; r <= 5; ++r) {
    d.rt.MoveToRecord(s.core.DatFile, RecordMove::To, r);
    ASSERT_EQ(d.rt.ReloadRecord(s.core.DatFile), kRecordDone);
    const Scheme c = RecordScheme(r);
    for (int i = 0; i < 5; ++i) s.core.DatFile.SetInt(kFieldCNum, c[i], i);
    ASSERT_EQ(d.rt.WriteRecord(s.core.DatFile), kRecordDone);
  }
  s.core.DatRecordNo = d.rt.MoveToRecord(s.core.DatFile, RecordMove::First);
  d.rt.ReloadRecord(s.core.DatFile);
}

// --- Random schemes ---------------------------------------------------------------------------

TEST(ColorSchemes, RandomGivesFiveDifferentValuesFromOneTo63AndTouchesOnlyTheSchemeEntries) {
  // The generator's state and its draws since the last seed, and the clock it reseeds from; the
  // last few are clocks from which 50 draws never make such five (the clock must move on).
  struct Start {
    uint16_t state;
    uint8_t draws;
    uint32_t ticks;
  };
  std::vector<Start> starts;
  for (uint32_t st = 0; st < 65536; st += 211) {
    starts.push_back({static_cast<uint16_t>(st), static_cast<uint8_t>(st % 51), st * 7});
  }
  for (uint32_t t : {3199u, 31650u, 38373u, 52283u, 55412u, 55798u, 60543u, 62957u}) {
    starts.push_back({0, 0, t});
  }
  std::set<Scheme> seen;
  int clock_waits = 0;
  for (const Start& st : starts) {
    SCOPED_TRACE("state " + std::to_string(st.state) + ", ticks " + std::to_string(st.ticks));
    HeadlessBackend::Options options;
    options.start_ticks = st.ticks;
    DealGame d(100, options);
    d.g->procs.random_state = st.state;
    d.g->procs.random_draws = st.draws;
    RandomScheme(*d.g);
    const Scheme c = SchemeOf(d.g->s);
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE(c[i], 1);
      EXPECT_LE(c[i], 63);
      for (int j = 0; j < i; ++j) EXPECT_NE(c[i], c[j]);
    }
    EXPECT_EQ(d.screen.Palette(), SchemePalette(c));
    clock_waits += d.CountLog(" wait 55");
    seen.insert(c);
  }
  EXPECT_GE(clock_waits, 8) << "the clocks that repeat the same draws were waited out";
  EXPECT_GT(seen.size(), starts.size() * 9 / 10) << "different states give different schemes";
}

TEST(ColorSchemes, RandomShowsItsNameAndRandomAgainGivesAnotherScheme) {
  DealGame d(100);
  std::vector<Scheme> schemes;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) schemes.push_back(SchemeOf(d.g->s));
  };
  d.Click(kRandom);
  d.Click(kRandom);
  d.Click(kPlay);
  RunOptions(*d.g);
  ASSERT_EQ(schemes.size(), 3u);
  EXPECT_NE(schemes[1], schemes[0]);
  EXPECT_NE(schemes[2], schemes[1]);
  EXPECT_EQ(d.g->s.core.DatFile.GetText(kFieldCName), "Random");
  EXPECT_EQ(d.g->s.core.DatRecordNo, 1) << "no record is read or written";
  EXPECT_EQ(deal::ReadDatRecords(d.dir.path / "TALVO.DAT").size(), 5u);
}

// --- Browsing ---------------------------------------------------------------------------------

TEST(ColorSchemes, TheArrowsBrowseTheRecordsAndStopAtBothEnds) {
  enum Arrow { L, R };
  struct Case {
    const char* what;
    int start;
    std::vector<Arrow> arrows;
    int32_t record;  // DatRecordNo afterwards
    int shown;       // the record whose scheme and name are shown, 0 = the scheme at the start
  } cases[] = {
      {"right shows the next record", 1, {R}, 2, 2},
      {"left shows the previous record", 4, {L}, 3, 3},
      {"right to the last", 3, {R, R}, 5, 5},
      {"past the last nothing changes", 5, {R}, 6, 5},
      {"and further past stays at the end", 5, {R, R, R}, 6, 5},
      {"one step back shows the last again", 5, {R, L}, 5, 5},
      {"before the first stays on record 1", 1, {L}, 1, 1},
      {"back and forth", 2, {R, R, L, R, L, L, L}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);
    DistinctSchemes(d);
    GameState& s = d.g->s;
    s.core.DatRecordNo = d.rt.MoveToRecord(s.core.DatFile, RecordMove::To, c.start);
    d.rt.ReloadRecord(s.core.DatFile);
    LoadSchemeColors(*d.g);
    for (Arrow a : c.arrows) d.Click(a == L ? kLeft : kRight);
    d.Click(kPlay);
    RunOptions(*d.g);
    EXPECT_EQ(s.core.DatRecordNo, c.record);
    EXPECT_EQ(SchemeOf(s), RecordScheme(c.shown));
    EXPECT_EQ(d.screen.Palette(), SchemePalette(RecordScheme(c.shown)));
    EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), "Scheme " + std::to_string(c.shown));
  }
}

// --- Saving -----------------------------------------------------------------------------------

TEST(ColorSchemes, SaveAppendsTheSchemeUnderTheTypedName) {
  struct Case {
    const char* what;
    std::string saved_name;  // empty: "abc" typed, then Esc
  } cases[] = {
      {"a short name", "Mine"},
      {"exactly 20 characters are accepted", "Twenty characters ok"},
      {"Esc saves an empty name", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);
    const Scheme scheme{11, 22, 33, 44, 55};
    SetScheme(d.g->s, scheme);
    ApplySchemePalette(*d.g);
    std::vector<Framebuffer> at_input;
    d.backend.on_log = [&](const std::string& line) {
      if (line.find(" input click ") != std::string::npos) at_input.push_back(d.screen.Pixels());
    };
    d.Click(kSave);
    if (c.saved_name.empty()) {
      Type(d, "abc");
      d.Press(kEsc);
    } else {
      Type(d, c.saved_name);
      d.Press(kEnter);
    }
    d.Click(kPlay);
    RunOptions(*d.g);

    const GameState& s = d.g->s;
    EXPECT_EQ(s.core.DatRecordNo, 6) << "the new record is the current one";
    EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), c.saved_name);
    EXPECT_EQ(SchemeOf(s), scheme) << "saving does not change the scheme in use";
    EXPECT_EQ(d.CountLog(" tone 600 25"), 0) << "no \"Text too big!\"";

    const std::vector<deal::DatRecord> file = deal::ReadDatRecords(d.dir.path / "TALVO.DAT");
    ASSERT_EQ(file.size(), 6u) << "a file of 5 records has 6";
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(file[r - 1].name, "Scheme " + std::to_string(r));
    EXPECT_EQ(file[5].name, c.saved_name);
    EXPECT_EQ(file[5].colors, scheme);
    EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, 100) << "record 1 is untouched";

    // When Play Game is chosen the name box shows the new name, centred in the box and a pixel
    // higher, on the selector drawn anew around it.
    ASSERT_FALSE(at_input.empty());
    const Framebuffer& shown = at_input.back();
    EXPECT_EQ(
        facts::CaptionMisses(facts::IndexesOf(shown), kNameBox, kNameFace, c.saved_name, 5, 2, -1),
        0);
    const Picture* selector = FindPicture("scheme_selector");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(facts::PictureMisses(facts::IndexesOf(shown), *selector, 413, 253, kNameFace), 0)
        << "the selector's picture at (413, 253)";
  }
}

// The editor's blinking bar shows on the name line in every scheme: the line is cleared in a
// colour that looks like the name box, and the bar (the line inverted) in one that does not.
TEST(ColorSchemes, TheNameEditorsBarCanBeSeen) {
  for (const Scheme& scheme : {kDefaultScheme, Scheme{11, 22, 33, 44, 55}}) {
    SCOPED_TRACE(scheme[1]);
    DealGame d(100);
    SetScheme(d.g->s, scheme);
    ApplySchemePalette(*d.g);
    // The line as shown when the editor takes its first key: nothing typed yet, the bar on.
    std::vector<int> shown_line;
    d.backend.on_log = [&](const std::string& line) {
      if (!shown_line.empty() || line.find(" input key ") == std::string::npos) return;
      const Framebuffer& fb = d.screen.Pixels();
      const EgaPalette& palette = d.screen.Palette();
      // The line inside the name box (its frame runs along row 280).
      for (int y = kEditLine.top; y <= 278; ++y) {
        for (int x = kEditLine.left; x <= kEditLine.right; ++x) {
          shown_line.push_back(palette[fb[y * kScreenWidth + x]]);
        }
      }
    };
    d.Click(kSave);
    d.TypeAhead(kEsc);
    d.Click(kPlay);
    RunOptions(*d.g);
    ASSERT_FALSE(shown_line.empty());
    const int box = scheme[1];  // the name box's colour 2 shows the scheme's second value
    const long differing =
        std::count_if(shown_line.begin(), shown_line.end(), [box](int v) { return v != box; });
    EXPECT_GT(differing, 0) << "the bar stands out from the box";
    EXPECT_LT(differing, 40) << "and only the bar: the line looks like the box";
  }
}

TEST(ColorSchemes, ANameOf21CharactersBringsTheTooBigWindowAndAFreshEdit) {
  DealGame d(100);
  const std::string too_long = "abcdefghijklmnopqrstu";
  ASSERT_EQ(too_long.size(), 21u);

  Framebuffer before_window{}, window{}, after_window{};
  int keys = 0;
  uint64_t beep_at = 0, next_key_at = 0;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input key ") != std::string::npos) {
      ++keys;
      if (keys == 22) before_window = d.screen.Pixels();  // the Enter after 21 characters
      if (keys == 23) {
        after_window = d.screen.Pixels();  // the first key of the fresh edit
        next_key_at = d.backend.NowMs();
      }
    }
    if (line.ends_with(" tone 600 25")) beep_at = d.backend.NowMs();
    if (line.ends_with(" wait 2000")) window = d.screen.Pixels();
  };
  d.Click(kSave);
  Type(d, too_long);
  d.Press(kEnter);
  Type(d, "Short");
  d.Press(kEnter);
  d.Click(kPlay);
  RunOptions(*d.g);

  EXPECT_EQ(d.CountLog(" tone 600 25"), 1) << "the alert, once";
  EXPECT_EQ(d.CountLog(" wait 2000"), 1);
  EXPECT_GE(next_key_at, beep_at + 25 + 2000) << "the window stays two seconds";

  // The window: framed, white inside, with two lines of text.
  auto at = [](const Framebuffer& fb, int x, int y) { return fb[y * kScreenWidth + x]; };
  EXPECT_EQ(at(window, kTooBigWindow.left, kTooBigWindow.MidY()), 0) << "its outline";
  EXPECT_EQ(at(window, kTooBigWindow.right, kTooBigWindow.MidY()), 0);
  EXPECT_EQ(at(window, kTooBigWindow.MidX(), kTooBigWindow.bottom), 0);
  EXPECT_EQ(at(window, 500, 236), 15) << "its inside";
  int text = 0;
  for (int y = 242; y <= 262; ++y) {
    for (int x = 440; x <= 560; ++x) text += at(window, x, y) != 15;
  }
  EXPECT_GT(text, 80) << "\"Text too big!  Please limit\" and \"to 20 characters!\"";

  // Closed, the screen under it is back; only the editor's line was cleared for the fresh edit.
  EXPECT_EQ(Differing(before_window, after_window, kEditLine, false), 0);
  EXPECT_GT(Differing(before_window, after_window, kEditLine), 50) << "the 21 characters are gone";

  EXPECT_EQ(d.g->s.core.DatFile.GetText(kFieldCName), "Short") << "the fresh edit started empty";
  const std::vector<deal::DatRecord> file = deal::ReadDatRecords(d.dir.path / "TALVO.DAT");
  ASSERT_EQ(file.size(), 6u) << "one record, after the second name";
  EXPECT_EQ(file[5].name, "Short");
}

TEST(ColorSchemes, AfterSaveTheLeftArrowShowsThePreviousSchemeAndTheRightOneTheNewAgain) {
  DealGame d(100);
  DistinctSchemes(d);
  GameState& s = d.g->s;
  const Scheme mine{7, 17, 27, 37, 47};
  SetScheme(s, mine);
  ApplySchemePalette(*d.g);

  struct Seen {
    int32_t record;
    Scheme scheme;
    std::string name;
  };
  std::vector<Seen> seen;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) {
      seen.push_back({s.core.DatRecordNo, SchemeOf(s), s.core.DatFile.GetText(kFieldCName)});
    }
  };
  d.Click(kSave);
  Type(d, "Mine");
  d.Press(kEnter);
  d.Click(kLeft);
  d.Click(kRight);
  d.Click(kRight);
  d.Click(kPlay);
  RunOptions(*d.g);

  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].record, 6) << "after Save";
  EXPECT_EQ(seen[1].name, "Mine");
  EXPECT_EQ(seen[2].record, 5) << "left";
  EXPECT_EQ(seen[2].scheme, RecordScheme(5));
  EXPECT_EQ(seen[2].name, "Scheme 5");
  EXPECT_EQ(seen[3].record, 6) << "right";
  EXPECT_EQ(seen[3].scheme, mine);
  EXPECT_EQ(seen[3].name, "Mine");
  EXPECT_EQ(seen[4].record, 7) << "right again, past the last";
  EXPECT_EQ(seen[4].scheme, mine);
  EXPECT_EQ(seen[4].name, "Mine");
}

TEST(ColorSchemes, ASaveTheDiskRefusesIsToldAndLeavesEverythingAsItWas) {
  DealGame d(100);
  GameState& s = d.g->s;
  const deal::fs::path dat = d.dir.path / "TALVO.DAT";
  const std::string before = ReadAll(dat);
  BlockWrites(dat);  // the disk refuses every write, even root's

  // Browse to record 2 and try a random scheme, then save it.
  d.Click(kRight);
  d.Click(kRandom);
  Framebuffer at_save_click{}, at_play{};
  int clicks = 0;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) {
      ++clicks;
      if (clicks == 3) at_save_click = d.screen.Pixels();
      if (clicks == 4) at_play = d.screen.Pixels();
    }
  };
  d.Click(kSave);
  Type(d, "Lost");
  d.Press(kEnter);
  d.Press(kEnter);  // closes the "Sorry" window
  d.Click(kPlay);
  Scheme random{};
  RunOptions(*d.g);
  random = SchemeOf(s);

  EXPECT_EQ(d.CountLog(" tone 200 200"), 1) << "the warning sound of the \"Sorry\" window";
  EXPECT_EQ(ReadAll(dat), before) << "the file on disk is whole and unchanged";
  EXPECT_EQ(s.core.DatRecordNo, 2) << "the record shown before is current again";
  EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), "Random");
  EXPECT_EQ(s.core.DatFile.GetInt(kFieldCNum, 0), 42) << "the buffer's colours are the record's";
  EXPECT_NE(random, kDefaultScheme) << "the random scheme stays";
  EXPECT_EQ(d.screen.Palette(), SchemePalette(random));
  // The name box shows the name it showed when Save was chosen.
  EXPECT_EQ(Differing(at_save_click, at_play, kNameBox), 0);

  // Once the disk takes it again, the next save appends as usual.
  deal::fs::remove(LockPathFor(dat));
  d.Click(kSave);
  Type(d, "Kept");
  d.Press(kEnter);
  d.Click(kPlay);
  RunOptions(*d.g);
  const std::vector<deal::DatRecord> file = deal::ReadDatRecords(d.dir.path / "TALVO.DAT");
  ASSERT_EQ(file.size(), 6u);
  EXPECT_EQ(file[5].name, "Kept");
  EXPECT_EQ(file[5].colors, random);
  EXPECT_EQ(s.core.DatRecordNo, 6);
}

}  // namespace
}  // namespace talvo
