// The colour editor: the saved schemes listed four to a page with their swatches, one removed with
// the mouse or the keys after a "Yes", nothing changed by "No" or Esc, the settings record never
// offered, the shown record followed to its new number, the scheme's palette back afterwards, and a
// disk that refuses the removal told to the player with the file left whole.
#include "options/scheme_remover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "child_process.h"
#include "deal_fixture.h"
#include "options/color_schemes.h"
#include "platform/records/layouts.h"
#include "test_files.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEsc, test_keys::kEnter, test_keys::kTab, test_keys::kShiftTab, test_keys::kUp,
    test_keys::kDown, test_keys::kLeft, test_keys::kRight, test_keys::kHome, test_keys::kEnd,
    test_keys::kPgUp, test_keys::kPgDn, test_keys::kDelete;

namespace fs = std::filesystem;
using deal::DealGame;

// --- Where the player clicks, and what the screen shows there ---------------------------------

struct Point {
  int x, y;
};
// The rows of the list: 29 pixels high from y 104, 31 apart, x 128 to 511.
constexpr int kRowTop = 104, kRowStep = 31;
Point Row(int row) {
  return {319, kRowTop + kRowStep * row + 14};
}
constexpr Point kRemove{253, 285}, kDone{385, 285};  // "Remove" and "Done"
constexpr Point kYes = kRemove, kNo = kDone;         // the question's buttons take their places
constexpr Point kOnlyDone{319, 285};                 // "Done" alone, when nothing is left
constexpr Point kPreviousPage{137, 243}, kNextPage{501, 243};

// The palette entries of the swatches: row by row, the scheme's values 1, 2 and 4.
constexpr std::array<std::array<int, 3>, 4> kSwatchEntries{
    {{1, 3, 4}, {5, 6, 7}, {9, 10, 11}, {12, 13, 14}}};
// The middle of swatch k of a row.
Point Swatch(int row, int k) {
  return {340 + 48 * k + 20, kRowTop + kRowStep * row + 14};
}

// --- The player's inputs ----------------------------------------------------------------------

struct Step {
  bool click = false;
  Key key;
  Point at{0, 0};
};
Step K(Key key) {
  return Step{false, key, {0, 0}};
}
Step K(char c) {
  return Step{false, KeyForChar(c), {0, 0}};
}
Step C(Point p) {
  return Step{true, {}, p};
}
void Queue(DealGame& d, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.click) {
      d.Click(s.at.x, s.at.y);
    } else {
      d.Press(s.key);
    }
  }
}

// --- The data file ------------------------------------------------------------------------------

// The colours of record r: five different values that name it.
std::array<int16_t, 5> ColorsOf(int32_t r) {
  return {static_cast<int16_t>(r), static_cast<int16_t>(10 + r), static_cast<int16_t>(20 + r),
          static_cast<int16_t>(30 + r), static_cast<int16_t>(40 + r)};
}

// Records 2 to 5 ("Scheme 2" .. "Scheme 5") get colours of their own, and `extra` schemes
// "Extra 6", "Extra 7", ... follow them; record 1 stays as the fixture made it.
void PrepareSchemes(DealGame& d, int extra = 0) {
  RecordFile& f = d.g->s.core.DatFile;
  for (int32_t r = 2; r <= 5; ++r) {
    f.MoveTo(r);
    ASSERT_EQ(f.Reload(), kRecordDone);
    const auto colors = ColorsOf(r);
    for (int i = 0; i < 5; ++i) f.SetInt(kFieldCNum, colors[i], i);
    ASSERT_EQ(f.Write(), kRecordDone);
  }
  for (int k = 0; k < extra; ++k) {
    const int32_t r = 6 + k;
    f.MoveEnd();
    f.SetText(kFieldCName, "Extra " + std::to_string(r));
    const auto colors = ColorsOf(r);
    for (int i = 0; i < 5; ++i) f.SetInt(kFieldCNum, colors[i], i);
    ASSERT_EQ(f.Append(), kRecordDone);
  }
}

// The options screen showing record n as its arrows leave it: the record read and its scheme in
// use. n = count + 1 is the end position after a step past the last record (the buffer keeps the
// last record, the colours stay).
void Show(DealGame& d, int32_t n) {
  GameState& s = d.g->s;
  const int32_t count = s.core.DatFile.Count();
  s.core.DatRecordNo = d.rt.MoveToRecord(s.core.DatFile, RecordMove::To, n > count ? count : n);
  ASSERT_EQ(d.rt.ReloadRecord(s.core.DatFile), kRecordDone);
  LoadSchemeColors(*d.g);
  if (n > count) {
    s.core.DatRecordNo = d.rt.MoveToRecord(s.core.DatFile, RecordMove::Next);
    EXPECT_EQ(d.rt.ReloadRecord(s.core.DatFile), kRecordNoRecord);
  }
}

// The scheme names of TALVO.DAT as it is on the disk.
std::vector<std::string> NamesOnDisk(const fs::path& dir) {
  std::vector<std::string> names;
  for (const deal::DatRecord& r : deal::ReadDatRecords(dir / "TALVO.DAT")) names.push_back(r.name);
  return names;
}

// The bytes of record 1, the settings, as they are on the disk.
std::vector<uint8_t> RecordOneOnDisk(const fs::path& dir) {
  return deal::ReadSettings(dir).bytes;
}

// The palette of the scheme in use.
EgaPalette SchemePalette(const GameState& s) {
  return deal::SchemePalette(deal::SchemeOf(s));
}

// The screen and the palette as they were whenever the editor took a key or a click.
struct Moment {
  std::string event;
  Framebuffer fb;
  EgaPalette palette;
  uint8_t At(Point p) const { return fb[p.y * kScreenWidth + p.x]; }
  int Count(int color, int l, int t, int r, int b) const {
    return deal::CountColor(fb, color, {l, t, r, b});
  }
};
void Record(DealGame& d, std::vector<Moment>& moments) {
  d.backend.on_log = [&d, &moments](const std::string& line) {
    const std::string event = EventOf(line);
    if (IsKeyOrClick(event)) moments.push_back({event, d.screen.Pixels(), d.screen.Palette()});
  };
}

// The editor as the options screen runs it: over a screen filled with colour 1.
void RunEditor(DealGame& d) {
  d.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  RunSchemeRemover(*d.g);
}

// Black pixels of the name written in row `row`.
int NamePixels(const Moment& m, int row) {
  const int top = kRowTop + kRowStep * row;
  return m.Count(0, 146, top + 6, 330, top + 22);
}

// --- The list -----------------------------------------------------------------------------------

TEST(SchemeRemover, ListsTheSchemesFromRecordTwoWithTheirSwatches) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 1);
  std::vector<Moment> moments;
  Record(d, moments);
  Queue(d, {K(kEsc)});
  RunEditor(d);
  ASSERT_EQ(moments.size(), 1u);
  const Moment& m = moments[0];

  // The window: a black screen, the title band in the panel colour with the title's face, the
  // white inside; the palette's fixed entries from the scheme in use.
  const GameState& s = d.g->s;
  EXPECT_EQ(m.At({20, 20}), 0);
  EXPECT_EQ(m.At({120, 40}), 2);
  EXPECT_GT(m.Count(8, 108, 31, 531, 62), 50) << "the title's face";
  EXPECT_EQ(m.At({120, 300}), 15);
  EXPECT_EQ(m.palette[0], 0);
  EXPECT_EQ(m.palette[2], s.core.SchemeColor2);
  EXPECT_EQ(m.palette[8], s.core.SchemeColor4);
  EXPECT_EQ(m.palette[15], 63);

  // Four rows, records 2 to 5: each a name and three swatches showing values 1, 2 and 4.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(NamePixels(m, row), 20);
    const auto colors = ColorsOf(2 + row);
    const int shown[3] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
      const int entry = kSwatchEntries[row][k];
      EXPECT_EQ(m.At(Swatch(row, k)), entry);
      EXPECT_EQ(m.palette[entry], colors[shown[k]]);
    }
  }
  // The first scheme picked: its frame, and the others without one.
  EXPECT_EQ(m.At({128, Row(0).y}), 0);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(m.At({128, Row(row).y}), 15);
  // One page: no page line.
  EXPECT_EQ(m.Count(0, 124, 234, 515, 252), 0);

  EXPECT_EQ(d.screen.Palette(), SchemePalette(s)) << "the scheme's palette is back";
}

TEST(SchemeRemover, TheSchemeShownIsPickedFirst) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 4);
  Queue(d, {K(kDelete), K('y'), K(kEsc)});
  RunEditor(d);
  EXPECT_EQ(NamesOnDisk(d.dir.path),
            (std::vector<std::string>{"Scheme 1", "Scheme 2", "Scheme 3", "Scheme 5"}));
}

// --- Removing -----------------------------------------------------------------------------------

TEST(SchemeRemover, RemovesTheSchemeClickedAfterYes) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 1);
  const std::vector<uint8_t> record_one = RecordOneOnDisk(d.dir.path);
  std::vector<Moment> moments;
  Record(d, moments);
  Queue(d, {C(Row(1)), C(kRemove), C(kYes), C(kDone)});
  RunEditor(d);

  EXPECT_EQ(NamesOnDisk(d.dir.path),
            (std::vector<std::string>{"Scheme 1", "Scheme 2", "Scheme 4", "Scheme 5"}));
  EXPECT_EQ(RecordOneOnDisk(d.dir.path), record_one);
  EXPECT_EQ(d.g->s.core.DatFile.Count(), 4);
  EXPECT_FALSE(HasTemporaries(d.dir.path / "TALVO.DAT"));

  // The question was up when "Yes" was clicked: the message line written, the alert heard.
  ASSERT_EQ(moments.size(), 4u);
  EXPECT_EQ(moments[1].Count(0, 116, 256, 524, 270), 0) << "no message before the question";
  EXPECT_GT(moments[2].Count(0, 116, 256, 524, 270), 30) << "the question";
  EXPECT_EQ(d.CountLog("tone 600 25"), 1);
  // Afterwards the list holds three schemes, the one after the removed one picked.
  const Moment& after = moments[3];
  EXPECT_EQ(after.palette[kSwatchEntries[1][0]], ColorsOf(4)[0]);
  EXPECT_EQ(after.At({128, Row(1).y}), 0) << "picked";
  EXPECT_EQ(NamePixels(after, 3), 0) << "the fourth row is empty";
}

TEST(SchemeRemover, RemovesWithTheKeys) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* removed;
  } cases[] = {
      {"Down, Delete, Y", {K(kDown), K(kDelete), K('y')}, "Scheme 3"},
      {"Up goes round to the last, R, Left to Yes, Enter",
       {K(kUp), K('r'), K(kLeft), K(kEnter)},
       "Scheme 5"},
      {"End, Up, Tab to Remove, Enter, Tab to Yes, Enter",
       {K(kEnd), K(kUp), K(kTab), K(kEnter), K(kTab), K(kEnter)},
       "Scheme 4"},
      {"Tab, Tab, Shift+Tab back to Remove, Enter, Shift+Tab to No, Shift+Tab to Yes, Enter",
       {K(kTab), K(kTab), K(kShiftTab), K(kEnter), K(kShiftTab), K(kShiftTab), K(kEnter)},
       "Scheme 2"},
      {"Down, Down, Home, Delete, Right to No, Left to Yes, Enter",
       {K(kDown), K(kDown), K(kHome), K(kDelete), K(kRight), K(kLeft), K(kEnter)},
       "Scheme 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d;
    PrepareSchemes(d);
    Show(d, 1);
    Queue(d, c.steps);
    Queue(d, {K(kEsc)});
    RunEditor(d);
    std::vector<std::string> expected{"Scheme 1", "Scheme 2", "Scheme 3", "Scheme 4", "Scheme 5"};
    std::erase(expected, std::string(c.removed));
    EXPECT_EQ(NamesOnDisk(d.dir.path), expected);
  }
}

TEST(SchemeRemover, NoAndEscChangeNothing) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int questions;  // how often "Remove this scheme?" came up
  } cases[] = {
      {"Remove, No, Done", {C(Row(2)), C(kRemove), C(kNo), C(kDone)}, 1},
      {"Remove, Esc, Esc", {C(kRemove), K(kEsc), K(kEsc)}, 1},
      {"Delete, N, D", {K(kDelete), K('n'), K('d')}, 1},
      {"Delete, Enter on No, Esc", {K(kDelete), K(kEnter), K(kEsc)}, 1},
      {"R, Enter on No, R, Esc, Done", {K('r'), K(kEnter), K('r'), K(kEsc), C(kDone)}, 2},
      {"Esc at once", {K(kEsc)}, 0},
      {"Done at once", {C(kDone)}, 0},
      {"Enter on Done", {K(kTab), K(kTab), K(kEnter)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d;
    PrepareSchemes(d);
    Show(d, 3);
    const GameState& s = d.g->s;
    const std::string before = ReadAll(d.dir.path / "TALVO.DAT");
    const std::vector<uint8_t> buffer = s.core.DatFile.Buffer();
    const auto scheme = deal::SchemeOf(s);
    Queue(d, c.steps);
    RunEditor(d);
    EXPECT_EQ(ReadAll(d.dir.path / "TALVO.DAT"), before);
    EXPECT_EQ(s.core.DatFile.Count(), 5);
    EXPECT_EQ(s.core.DatRecordNo, 3);
    EXPECT_EQ(s.core.DatFile.Position(), 3);
    EXPECT_EQ(s.core.DatFile.Buffer(), buffer);
    EXPECT_EQ(deal::SchemeOf(s), scheme);
    EXPECT_EQ(d.screen.Palette(), SchemePalette(s));
    EXPECT_EQ(d.CountLog("tone 600 25"), c.questions);
  }
}

// The record the options screen shows, followed through the removals.
TEST(SchemeRemover, TheShownRecordIsFollowedToItsNewNumber) {
  struct Case {
    const char* what;
    int32_t shown;
    std::vector<int> removals;  // each: the scheme that many Downs after Home
    int32_t record_after;
    const char* name_after;  // in the buffer
    int32_t colors_of;       // the scheme in use afterwards: the one record colors_of had at first
  } cases[] = {
      {"the settings record shown", 1, {1}, 1, "Scheme 1", 1},
      {"a record before the removed one", 2, {1}, 2, "Scheme 2", 2},
      {"a record after it moves up", 5, {1}, 4, "Scheme 5", 5},
      {"the end position stays the end", 6, {1}, 5, "Scheme 5", 5},
      {"the shown record removed: the next one takes its place", 3, {1}, 3, "Scheme 4", 4},
      {"the shown last record removed: the new last one", 5, {3}, 4, "Scheme 4", 4},
      {"past the last record, the last one removed: the new last one", 6, {3}, 4, "Scheme 4", 4},
      {"one before, then the shown one", 4, {0, 1}, 3, "Scheme 5", 5},
      {"every scheme removed: back to the settings record", 3, {0, 0, 0, 0}, 1, "Scheme 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d;
    PrepareSchemes(d);
    Show(d, c.shown);
    GameState& s = d.g->s;
    // Record 1 keeps the colours the fixture gave it.
    const std::array<int16_t, 5> expected_scheme =
        c.colors_of == 1 ? deal::kDefaultScheme : ColorsOf(c.colors_of);

    for (int downs : c.removals) {
      Queue(d, {K(kHome)});
      for (int k = 0; k < downs; ++k) Queue(d, {K(kDown)});
      Queue(d, {K(kDelete), K('y')});
    }
    Queue(d, {K(kEsc)});
    RunEditor(d);

    EXPECT_EQ(s.core.DatFile.Count(), 5 - static_cast<int>(c.removals.size()));
    EXPECT_EQ(s.core.DatRecordNo, c.record_after);
    EXPECT_EQ(s.core.DatFile.Position(), c.record_after);
    EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), c.name_after);
    if (c.record_after <= s.core.DatFile.Count()) {
      EXPECT_EQ(s.core.DatFile.Buffer(), s.core.DatFile.RecordBytes(c.record_after)) << "read";
    }
    EXPECT_EQ(deal::SchemeOf(s), expected_scheme);
    EXPECT_EQ(d.screen.Palette(), SchemePalette(s));
  }
}

// --- The settings record
// --------------------------------------------------------------------------

TEST(SchemeRemover, TheSettingsRecordIsNeverOffered) {
  // However far the keys go round the list, they pick one of the four schemes.
  for (int downs = 0; downs <= 9; ++downs) {
    for (bool up : {false, true}) {
      SCOPED_TRACE((up ? "Up x " : "Down x ") + std::to_string(downs));
      DealGame d;
      PrepareSchemes(d);
      Show(d, 1);
      const std::vector<uint8_t> record_one = RecordOneOnDisk(d.dir.path);
      for (int k = 0; k < downs; ++k) Queue(d, {K(up ? kUp : kDown)});
      Queue(d, {K(kDelete), K('y'), K(kEsc)});
      RunEditor(d);
      const int index = up ? (4 - downs % 4) % 4 : downs % 4;
      std::vector<std::string> expected{"Scheme 1", "Scheme 2", "Scheme 3", "Scheme 4", "Scheme 5"};
      expected.erase(expected.begin() + 1 + index);
      EXPECT_EQ(NamesOnDisk(d.dir.path), expected);
      EXPECT_EQ(RecordOneOnDisk(d.dir.path), record_one);
    }
  }
}

TEST(SchemeRemover, WithNoSchemeLeftOnlyDoneRemains) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 1);
  const std::vector<uint8_t> record_one = RecordOneOnDisk(d.dir.path);
  std::vector<Moment> moments;
  Record(d, moments);
  for (int k = 0; k < 4; ++k) Queue(d, {K(kDelete), K('y')});
  // Nothing of this can reach record 1.
  Queue(d, {K(kDelete), K('y'), K('r'), K(kUp), K(kDelete), K('y'), C(Row(0)), C(kRemove), C(kYes),
            C(kNextPage), K(kTab), K(kTab)});
  Queue(d, {K(kEnter)});  // the Tabs put the pointer on "Done"
  RunEditor(d);

  EXPECT_EQ(NamesOnDisk(d.dir.path), (std::vector<std::string>{"Scheme 1"}));
  EXPECT_EQ(RecordOneOnDisk(d.dir.path), record_one);
  EXPECT_EQ(d.CountLog("tone 600 25"), 4) << "no question after the last scheme went";
  // The list says there is nothing to remove, and the one button is "Done".
  const Moment& empty = moments.back();
  EXPECT_GT(empty.Count(0, 128, 104, 511, 225), 50);
  EXPECT_EQ(empty.At({kOnlyDone.x, 278}), 2) << "Done's face, in the middle";
  EXPECT_EQ(empty.At({225, 285}), 15) << "no Remove button";
  EXPECT_EQ(d.g->s.core.DatRecordNo, 1);
}

TEST(SchemeRemover, AFileWithOnlyTheSettingsRecordOffersNothing) {
  DealGame d;
  GameState& s = d.g->s;
  for (int k = 0; k < 4; ++k) ASSERT_EQ(s.core.DatFile.Remove(2), kRecordDone);
  Show(d, 1);
  const std::string before = ReadAll(d.dir.path / "TALVO.DAT");
  std::vector<Moment> moments;
  Record(d, moments);
  Queue(d, {K(kDelete), K('y'), K('r'), K(kDown), C(Row(0)), C(kRemove), C(kYes), C(kOnlyDone)});
  RunEditor(d);
  EXPECT_EQ(moments.size(), 8u) << "every input taken, and Done ended the editor";
  EXPECT_EQ(d.CountLog("tone 600 25"), 0) << "no question";
  EXPECT_EQ(ReadAll(d.dir.path / "TALVO.DAT"), before);
  EXPECT_EQ(s.core.DatFile.Count(), 1);
  EXPECT_EQ(s.core.DatRecordNo, 1);
}

// --- Pages
// ----------------------------------------------------------------------------------------

TEST(SchemeRemover, PagesOfFourSchemes) {
  DealGame d;
  PrepareSchemes(d, 6);  // ten schemes: records 2 to 11, three pages
  Show(d, 1);
  std::vector<Moment> moments;
  Record(d, moments);
  // The state at input n is what input n - 1 left.
  Queue(d, {
               C(kPreviousPage),  // 0: on page 1 there is no page before
               K(kPgUp),          // 1: nor here
               C(kNextPage),      // 2: page 2
               K(kPgDn),          // 3: page 3, records 10 and 11
               K(kPgDn),          // 4: there is no page after it
               C(Row(1)),         // 5: record 11 picked
               C(kRemove),        // 6
               C(kYes),           // 7: "Extra 11" removed
               K(kHome),          // 8: the first scheme, page 1
               K(kUp),            // 9: round to the last, "Extra 10" on page 3
               K(kDown),          // 10: round to the first
               K(kDown),          // 11
               K(kDown),          // 12
               K(kDown),          // 13: the fourth row
               K(kDown),          // 14: record 6, the first row of page 2
               K(kLeft),          // 15: Left turns back to page 1, the same row picked there
               K(kEsc),           // 16
           });
  RunEditor(d);
  ASSERT_EQ(moments.size(), 17u);

  // The swatch entries of each row as the page shows them, first values only.
  auto first_values = [](const Moment& m) {
    std::vector<int> v;
    for (int row = 0; row < 4; ++row) v.push_back(m.palette[kSwatchEntries[row][0]]);
    return v;
  };
  const std::vector<int> page1{2, 3, 4, 5}, page2{6, 7, 8, 9};
  EXPECT_EQ(first_values(moments[0]), page1);
  EXPECT_GT(moments[0].Count(0, 152, 234, 487, 252), 20) << "Page 1 of 3";
  EXPECT_EQ(first_values(moments[1]), page1);
  EXPECT_EQ(first_values(moments[2]), page1);
  EXPECT_EQ(first_values(moments[3]), page2);
  EXPECT_EQ(first_values(moments[4]), (std::vector<int>{10, 11, 63, 63}));
  EXPECT_EQ(NamePixels(moments[4], 2), 0) << "only two rows on the last page";
  EXPECT_EQ(first_values(moments[5]), (std::vector<int>{10, 11, 63, 63}));
  // After the removal: page 3 holds "Extra 10" alone, and it is picked.
  EXPECT_EQ(first_values(moments[8]), (std::vector<int>{10, 63, 63, 63}));
  EXPECT_EQ(moments[8].At({128, Row(0).y}), 0);
  EXPECT_EQ(first_values(moments[9]), page1);
  EXPECT_EQ(first_values(moments[10])[0], 10) << "Up from the first goes round to the last";
  EXPECT_EQ(first_values(moments[11]), page1) << "Down from the last goes round to the first";
  EXPECT_EQ(first_values(moments[15]), page2) << "Down from the fourth row turns the page";
  EXPECT_EQ(moments[15].At({128, Row(0).y}), 0);
  EXPECT_EQ(first_values(moments[16]), page1);
  EXPECT_EQ(moments[16].At({128, Row(0).y}), 0) << "the same row on the page before";

  std::vector<std::string> expected{"Scheme 1", "Scheme 2", "Scheme 3", "Scheme 4", "Scheme 5",
                                    "Extra 6",  "Extra 7",  "Extra 8",  "Extra 9",  "Extra 10"};
  EXPECT_EQ(NamesOnDisk(d.dir.path), expected);
  EXPECT_EQ(d.screen.Palette(), SchemePalette(d.g->s));
}

// --- A disk that refuses ------------------------------------------------------------------------

// The player removes "Scheme 3"; the disk refuses. Gives 0 when all went as it should, else the
// number of the first check that failed.
int RemoveRefused(DealGame& d) {
  GameState& s = d.g->s;
  std::vector<Moment> moments;
  Record(d, moments);
  Moment sorry{};
  bool seen = false;
  auto record = d.backend.on_log;
  d.backend.on_log = [&](const std::string& line) {
    record(line);
    if (line.ends_with(" tone 100 300")) {  // the warning: the "Sorry" window is up
      sorry = {line, d.screen.Pixels(), d.screen.Palette()};
      seen = true;
    }
  };
  const std::vector<uint8_t> buffer = s.core.DatFile.Buffer();
  Queue(d, {K(kDown), K(kDelete), K('y'), K(kEnter) /* closes the window */, K(kEsc)});
  RunEditor(d);
  if (!seen) return 10;
  if (sorry.palette != SchemePalette(s)) return 11;       // the window in the scheme's colours
  if (sorry.At({276, 76}) != 3) return 12;                // its heading band
  if (sorry.Count(15, 288, 69, 381, 85) < 20) return 13;  // "Sorry" in white
  if (moments.size() != 5) return 14;
  const Moment& after = moments[4];
  if (after.palette[kSwatchEntries[1][0]] != ColorsOf(3)[0]) return 15;  // the list's colours
  if (after.At({128, Row(1).y}) != 0) return 16;           // "Scheme 3" still there and picked
  if (after.Count(0, 116, 256, 524, 270) < 30) return 17;  // "Nothing was removed."
  if (s.core.DatStatus != kRecordIoError) return 18;
  if (s.core.DatFile.Count() != 5 || s.core.DatRecordNo != 1 || s.core.DatFile.Buffer() != buffer)
    return 19;
  if (d.screen.Palette() != SchemePalette(s)) return 20;
  return 0;
}

TEST(SchemeRemover, ADiskThatRefusesIsToldAndTheFileStaysWhole) {
  enum class How { TemporaryBlocked, ReadOnlyFolder };
  for (How how : {How::TemporaryBlocked, How::ReadOnlyFolder}) {
    SCOPED_TRACE(how == How::TemporaryBlocked ? "a folder where the temporary file goes"
                                              : "a read-only folder");
    DealGame d;
    PrepareSchemes(d);
    Show(d, 1);
    const fs::path dat = d.dir.path / "TALVO.DAT";
    const std::string before = ReadAll(dat);
    int code = 0;
    if (how == How::TemporaryBlocked) {
      BlockWrites(dat);
      code = RemoveRefused(d);
      fs::remove(LockPathFor(dat));
    } else {
      ASSERT_EQ(chmod(d.dir.path.c_str(), 0555), 0);
      code = RunInChild([&] {
        // Root writes anywhere: give it up, so that the folder's bits count.
        if (!BecomeUnprivileged()) return kSkipExit;
        return RemoveRefused(d);
      });
      chmod(d.dir.path.c_str(), 0755);
      if (code == kSkipExit) {
        ADD_FAILURE() << "could not make the write fail here";
        continue;
      }
    }
    EXPECT_EQ(code, 0) << "10 no warning, 11-13 the window, 14-17 the list after it, 18-20 the "
                          "state after";
    EXPECT_EQ(ReadAll(dat), before) << "the file on disk is whole and unchanged";
    EXPECT_FALSE(HasTemporaries(dat));
  }
}

// --- Another copy of the game on the same folder
// --------------------------------------------------

// Another copy playing from the same folder: opens TALVO.DAT, removes its record n and saves a
// scheme "Other".
void OtherCopyRemoves(const fs::path& dir, int32_t n) {
  RecordFile other;
  ASSERT_EQ(other.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  ASSERT_EQ(other.Remove(n), kRecordDone);
  other.MoveEnd();
  other.SetText(kFieldCName, "Other");
  ASSERT_EQ(other.Append(), kRecordDone);
}

// The player asks to remove "Scheme 3", and between the question and the "Yes" the other copy
// removes it: nothing more is removed, the "Sorry" window says so, and the list becomes what the
// file holds (the other copy's "Other" too).
TEST(SchemeRemover, ASchemeAnotherCopyRemovedFirstIsToldAndTheListReadAgain) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 1);
  std::vector<Moment> moments;
  Record(d, moments);
  auto record = d.backend.on_log;
  bool removed_elsewhere = false, sorry = false;
  d.backend.on_log = [&](const std::string& line) {
    record(line);
    if (!removed_elsewhere && line.ends_with(" 121") && line.find("input key") != line.npos) {
      OtherCopyRemoves(d.dir.path, 3);  // as the "y" comes
      removed_elsewhere = true;
    }
    if (line.ends_with(" tone 100 300")) sorry = true;
  };
  Queue(d, {K(kDown), K(kDelete), K('y'), K(kEnter) /* closes the window */, K(kEsc)});
  RunEditor(d);
  ASSERT_TRUE(removed_elsewhere);
  EXPECT_TRUE(sorry) << "the player is told";
  const std::vector<std::string> expected{"Scheme 1", "Scheme 2", "Scheme 4", "Scheme 5", "Other"};
  EXPECT_EQ(NamesOnDisk(d.dir.path), expected) << "nothing else removed";
  ASSERT_EQ(d.g->s.core.DatFile.Count(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.g->s.core.DatFile.RecordBytes(5).data())),
            "Other");
  // After the window: the list read again, "Scheme 4" where "Scheme 3" stood, a message under it.
  ASSERT_EQ(moments.size(), 5u);
  const Moment& after = moments[4];
  EXPECT_EQ(after.palette[kSwatchEntries[1][0]], ColorsOf(4)[0]);
  EXPECT_GT(after.Count(0, 116, 256, 524, 270), 30) << "\"Scheme 3\" was already removed.";
  EXPECT_EQ(d.g->s.core.DatRecordNo, 1);
}

// The options screen shows "Scheme 4" when the other copy removes it; the colour editor, opened
// and left, reads the file again and makes the scheme that took its place current, as when the
// player removes the shown scheme; the other copy's "Other" is in the list.
TEST(SchemeRemover, TheShownSchemeRemovedByAnotherCopyGivesWayToTheNext) {
  DealGame d;
  PrepareSchemes(d);
  Show(d, 4);
  OtherCopyRemoves(d.dir.path, 4);
  Queue(d, {K(kEsc)});
  RunEditor(d);
  GameState& s = d.g->s;
  EXPECT_EQ(s.core.DatFile.Count(), 5);
  EXPECT_EQ(s.core.DatRecordNo, 4);
  EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), "Scheme 5");
  EXPECT_EQ(s.core.SchemeColor1, ColorsOf(5)[0]);
}

}  // namespace
}  // namespace talvo
