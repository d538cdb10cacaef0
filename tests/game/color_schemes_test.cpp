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
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"
#include "test_files.h"

namespace talvo {
namespace {

using deal::DealGame;

const Key kEnter{28, 13};
const Key kEsc{1, 27};

using deal::Box;
using deal::DifferingFrom;
constexpr Box kPlay{319, 291, 400, 309};
constexpr Box kRandom{413, 291, 494, 309};
constexpr Box kSave{507, 291, 588, 309};
constexpr Box kLeft{418, 258, 431, 280};
constexpr Box kRight{571, 258, 584, 280};
constexpr Box kNameBox{435, 258, 567, 280};
constexpr Box kTooBigWindow{408, 232, 599, 271};
constexpr Box kEditLine{442, 270, 562, 282};

void Click(DealGame& d, const Box& b) {
  d.Click(b.MidX(), b.MidY());
}

void Type(DealGame& d, const std::string& text) {
  for (char c : text) d.Press(KeyForChar(c));
}

std::array<int16_t, 5> Scheme(const GameState& s) {
  return {s.SchemeColor1, s.SchemeColor2, s.SchemeColor3, s.SchemeColor4, s.SchemeColor5};
}

void SetScheme(GameState& s, const std::array<int16_t, 5>& c) {
  s.SchemeColor1 = c[0];
  s.SchemeColor2 = c[1];
  s.SchemeColor3 = c[2];
  s.SchemeColor4 = c[3];
  s.SchemeColor5 = c[4];
}

// The scheme record n of TALVO.DAT holds after DistinctSchemes.
std::array<int16_t, 5> RecordScheme(int n) {
  return {static_cast<int16_t>(n), static_cast<int16_t>(n + 10), static_cast<int16_t>(n + 20),
          static_cast<int16_t>(n + 30), static_cast<int16_t>(n + 40)};
}

void DistinctSchemes(DealGame& d) {
  GameState& s = d.g->s;
  for (int r = 1; r <= 5; ++r) {
    d.rt.MoveToRecord(s.DatFile, RecordMove::To, r);
    ASSERT_EQ(d.rt.ReloadRecord(s.DatFile), kRecordDone);
    const std::array<int16_t, 5> c = RecordScheme(r);
    for (int i = 0; i < 5; ++i) s.DatFile.SetInt(kFieldCNum, c[i], i);
    ASSERT_EQ(d.rt.WriteRecord(s.DatFile), kRecordDone);
  }
  s.DatRecordNo = d.rt.MoveToRecord(s.DatFile, RecordMove::First);
  d.rt.ReloadRecord(s.DatFile);
}

// The palette a scheme makes: entries 1 and 12 show value 1, 2, 3 and 13 value 2, 8 value 4; the
// others are the same in every scheme.
EgaPalette PaletteOf(const std::array<int16_t, 5>& c) {
  auto v = [](int16_t x) { return static_cast<uint8_t>(x); };
  return {0, v(c[0]), v(c[1]), v(c[1]), 4, 0, 63, 63, v(c[3]), 63, 0, 63, v(c[0]), v(c[1]), 62, 63};
}

struct SavedRecord {
  std::string name;
  std::array<int16_t, 5> colors{};
};
// TALVO.DAT as it is on the disk, opened anew.
std::vector<SavedRecord> ReadSchemes(const deal::fs::path& dir) {
  std::vector<SavedRecord> out;
  RecordFile dat;
  EXPECT_EQ(dat.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  for (int32_t r = dat.MoveFirst(); r <= dat.Count(); r = dat.MoveNext()) {
    EXPECT_EQ(dat.Reload(), kRecordDone);
    SavedRecord rec;
    rec.name = dat.GetText(kFieldCName);
    for (int i = 0; i < 5; ++i) rec.colors[i] = dat.GetInt(kFieldCNum, i);
    out.push_back(rec);
  }
  return out;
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
  std::set<std::array<int16_t, 5>> seen;
  int clock_waits = 0;
  for (const Start& st : starts) {
    SCOPED_TRACE("state " + std::to_string(st.state) + ", ticks " + std::to_string(st.ticks));
    HeadlessBackend::Options options;
    options.start_ticks = st.ticks;
    DealGame d(100, options);
    d.g->procs.random_state = st.state;
    d.g->procs.random_draws = st.draws;
    RandomScheme(*d.g);
    const std::array<int16_t, 5> c = Scheme(d.g->s);
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE(c[i], 1);
      EXPECT_LE(c[i], 63);
      for (int j = 0; j < i; ++j) EXPECT_NE(c[i], c[j]);
    }
    EXPECT_EQ(d.screen.Palette(), PaletteOf(c));
    clock_waits += d.CountLog(" wait 55");
    seen.insert(c);
  }
  EXPECT_GE(clock_waits, 8) << "the clocks that repeat the same draws were waited out";
  EXPECT_GT(seen.size(), starts.size() * 9 / 10) << "different states give different schemes";
}

TEST(ColorSchemes, RandomShowsItsNameAndRandomAgainGivesAnotherScheme) {
  DealGame d(100);
  std::vector<std::array<int16_t, 5>> schemes;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) schemes.push_back(Scheme(d.g->s));
  };
  Click(d, kRandom);
  Click(d, kRandom);
  Click(d, kPlay);
  RunOptions(*d.g);
  ASSERT_EQ(schemes.size(), 3u);
  EXPECT_NE(schemes[1], schemes[0]);
  EXPECT_NE(schemes[2], schemes[1]);
  EXPECT_EQ(d.g->s.DatFile.GetText(kFieldCName), "Random");
  EXPECT_EQ(d.g->s.DatRecordNo, 1) << "no record is read or written";
  EXPECT_EQ(ReadSchemes(d.dir.path).size(), 5u);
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
    s.DatRecordNo = d.rt.MoveToRecord(s.DatFile, RecordMove::To, c.start);
    d.rt.ReloadRecord(s.DatFile);
    LoadSchemeColors(*d.g);
    for (Arrow a : c.arrows) Click(d, a == L ? kLeft : kRight);
    Click(d, kPlay);
    RunOptions(*d.g);
    EXPECT_EQ(s.DatRecordNo, c.record);
    EXPECT_EQ(Scheme(s), RecordScheme(c.shown));
    EXPECT_EQ(d.screen.Palette(), PaletteOf(RecordScheme(c.shown)));
    EXPECT_EQ(s.DatFile.GetText(kFieldCName), "Scheme " + std::to_string(c.shown));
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
    const std::array<int16_t, 5> scheme{11, 22, 33, 44, 55};
    SetScheme(d.g->s, scheme);
    ApplySchemePalette(*d.g);
    std::vector<Framebuffer> at_input;
    d.backend.on_log = [&](const std::string& line) {
      if (line.find(" input click ") != std::string::npos) at_input.push_back(d.screen.Pixels());
    };
    Click(d, kSave);
    if (c.saved_name.empty()) {
      Type(d, "abc");
      d.Press(kEsc);
    } else {
      Type(d, c.saved_name);
      d.Press(kEnter);
    }
    Click(d, kPlay);
    RunOptions(*d.g);

    const GameState& s = d.g->s;
    EXPECT_EQ(s.DatRecordNo, 6) << "the new record is the current one";
    EXPECT_EQ(s.DatFile.GetText(kFieldCName), c.saved_name);
    EXPECT_EQ(Scheme(s), scheme) << "saving does not change the scheme in use";
    EXPECT_EQ(d.CountLog(" tone 600 25"), 0) << "no \"Text too big!\"";

    const std::vector<SavedRecord> file = ReadSchemes(d.dir.path);
    ASSERT_EQ(file.size(), 6u) << "a file of 5 records has 6";
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(file[r - 1].name, "Scheme " + std::to_string(r));
    EXPECT_EQ(file[5].name, c.saved_name);
    EXPECT_EQ(file[5].colors, scheme);
    EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, 100) << "record 1 is untouched";

    // When Play Game is chosen the name box shows the new name, on the selector drawn anew.
    deal::Reference ref;
    if (const Picture* selector = FindPicture("scheme_selector")) {
      ref.rt.DrawPicture(*selector, 413, 253, 588, 284);
    }
    ref.screen.FillRect(2, 436, 259, 131, 21);
    SetTextColor(ref.g, 5);
    DrawCenteredCaption(ref.g, 435, 258, 567, 280, Text(c.saved_name), 0, -1);
    ASSERT_FALSE(at_input.empty());
    EXPECT_EQ(DifferingFrom(ref.screen, at_input.back(), {413, 253, 588, 284}), 0);
  }
}

// The editor's blinking bar shows on the name line in every scheme: the line is cleared in a
// colour that looks like the name box, and the bar (the line inverted) in one that does not.
TEST(ColorSchemes, TheNameEditorsBarCanBeSeen) {
  for (const std::array<int16_t, 5>& scheme :
       {std::array<int16_t, 5>{42, 14, 47, 27, 38}, std::array<int16_t, 5>{11, 22, 33, 44, 55}}) {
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
    Click(d, kSave);
    d.Press(kEsc);
    Click(d, kPlay);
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
  Click(d, kSave);
  Type(d, too_long);
  d.Press(kEnter);
  Type(d, "Short");
  d.Press(kEnter);
  Click(d, kPlay);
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
  int changed_outside_line = 0, changed_in_line = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool in_line = x >= kEditLine.left && x <= kEditLine.right && y >= kEditLine.top &&
                           y <= kEditLine.bottom;
      const bool differs = at(before_window, x, y) != at(after_window, x, y);
      (in_line ? changed_in_line : changed_outside_line) += differs;
    }
  }
  EXPECT_EQ(changed_outside_line, 0);
  EXPECT_GT(changed_in_line, 50) << "the 21 characters are gone";

  EXPECT_EQ(d.g->s.DatFile.GetText(kFieldCName), "Short") << "the fresh edit started empty";
  EXPECT_EQ(d.g->s.NameLength, 5);
  const std::vector<SavedRecord> file = ReadSchemes(d.dir.path);
  ASSERT_EQ(file.size(), 6u) << "one record, after the second name";
  EXPECT_EQ(file[5].name, "Short");
}

TEST(ColorSchemes, AfterSaveTheLeftArrowShowsThePreviousSchemeAndTheRightOneTheNewAgain) {
  DealGame d(100);
  DistinctSchemes(d);
  GameState& s = d.g->s;
  const std::array<int16_t, 5> mine{7, 17, 27, 37, 47};
  SetScheme(s, mine);
  ApplySchemePalette(*d.g);

  struct Seen {
    int32_t record;
    std::array<int16_t, 5> scheme;
    std::string name;
  };
  std::vector<Seen> seen;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) {
      seen.push_back({s.DatRecordNo, Scheme(s), s.DatFile.GetText(kFieldCName)});
    }
  };
  Click(d, kSave);
  Type(d, "Mine");
  d.Press(kEnter);
  Click(d, kLeft);
  Click(d, kRight);
  Click(d, kRight);
  Click(d, kPlay);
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
  deal::fs::create_directory(TempPathFor(dat));  // the disk refuses every write, even root's

  // Browse to record 2 and try a random scheme, then save it.
  Click(d, kRight);
  Click(d, kRandom);
  Framebuffer at_save_click{}, at_play{};
  int clicks = 0;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") != std::string::npos) {
      ++clicks;
      if (clicks == 3) at_save_click = d.screen.Pixels();
      if (clicks == 4) at_play = d.screen.Pixels();
    }
  };
  Click(d, kSave);
  Type(d, "Lost");
  d.Press(kEnter);
  d.Press(kEnter);  // closes the "Sorry" window
  Click(d, kPlay);
  std::array<int16_t, 5> random{};
  RunOptions(*d.g);
  random = Scheme(s);

  EXPECT_EQ(d.CountLog(" tone 200 200"), 1) << "the warning sound of the \"Sorry\" window";
  EXPECT_EQ(ReadAll(dat), before) << "the file on disk is whole and unchanged";
  EXPECT_EQ(s.DatRecordNo, 2) << "the record shown before is current again";
  EXPECT_EQ(s.DatFile.GetText(kFieldCName), "Random");
  EXPECT_EQ(s.DatFile.GetInt(kFieldCNum, 0), 42) << "the buffer's colours are the record's";
  EXPECT_NE(random, (std::array<int16_t, 5>{42, 14, 47, 27, 38})) << "the random scheme stays";
  EXPECT_EQ(d.screen.Palette(), PaletteOf(random));
  // The name box shows the name it showed when Save was chosen.
  int differing = 0;
  for (int y = kNameBox.top; y <= kNameBox.bottom; ++y) {
    for (int x = kNameBox.left; x <= kNameBox.right; ++x) {
      differing += at_save_click[y * kScreenWidth + x] != at_play[y * kScreenWidth + x];
    }
  }
  EXPECT_EQ(differing, 0);

  // Once the disk takes it again, the next save appends as usual.
  deal::fs::remove(TempPathFor(dat));
  Click(d, kSave);
  Type(d, "Kept");
  d.Press(kEnter);
  Click(d, kPlay);
  RunOptions(*d.g);
  const std::vector<SavedRecord> file = ReadSchemes(d.dir.path);
  ASSERT_EQ(file.size(), 6u);
  EXPECT_EQ(file[5].name, "Kept");
  EXPECT_EQ(file[5].colors, random);
  EXPECT_EQ(s.DatRecordNo, 6);
}

}  // namespace
}  // namespace talvo
