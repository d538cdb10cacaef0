// The game state against what TALVO.DAT holds: a run loads record 1 into the state, and what the
// state holds goes back into record 1, field for field, when the player quits. Every field of the
// settings layout is compared, so a field added to the record is checked without a word here.
#include "state/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/records/atomic_write.h"
#include "platform/records/layouts.h"
#include "startup/startup.h"
#include "state/game.h"
#include "temp_dir.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// The shipped files, as the build puts them beside the programs.
const fs::path kBin = TALVO_BIN_DIR;

std::vector<std::vector<uint8_t>> RecordsOf(const fs::path& path) {
  RecordFile file;
  EXPECT_EQ(file.Open(path, SettingsLayout()), kRecordDone);
  std::vector<std::vector<uint8_t>> records;
  for (int32_t r = 1; r <= file.Count(); ++r) records.push_back(file.RecordBytes(r));
  return records;
}

// Record 1 of the shipped TALVO.DAT with the player's bankroll and sound setting of a case: values
// that no zero left in the state could stand for.
void SetRecordOne(const fs::path& path, double bankroll, int16_t sound_off) {
  RecordFile file;
  ASSERT_EQ(file.Open(path, SettingsLayout()), kRecordDone);
  file.MoveFirst();
  ASSERT_EQ(file.Reload(), kRecordDone);
  file.SetReal(kFieldSre, bankroll);
  file.SetInt(kFieldSound, sound_off);
  ASSERT_EQ(file.Write(), kRecordDone);
  file.Close();
  fs::remove(LockPathFor(path));  // the lock file that write took: the folder as shipped
}

std::vector<uint8_t> FieldBytes(const std::vector<uint8_t>& record, const FieldDef& field) {
  return {record.begin() + field.offset, record.begin() + field.offset + field.Bytes()};
}

// What record 1 keeps of the state, as the record's bytes would hold it.
std::vector<uint8_t> StateBytes(const GameState& s, const FieldDef& field) {
  std::vector<uint8_t> bytes(field.Bytes());
  if (field.name == "SRE") {
    std::memcpy(bytes.data(), &s.core.Bankroll, sizeof s.core.Bankroll);
  } else if (field.name == "SOUND") {
    std::memcpy(bytes.data(), &s.core.SoundOff, sizeof s.core.SoundOff);
  } else if (field.name == "HELP") {
    std::memcpy(bytes.data(), &s.core.HelpOff, sizeof s.core.HelpOff);
  } else {
    bytes.clear();  // not the state's: the record keeps it as it was
  }
  return bytes;
}

// Through the first screens with help on, the way the shipped game starts, then Quit on the first
// betting menu: "Play Game", Esc on the opening's help window and at once on its first card back,
// Esc on the menu's help window, Quit.
constexpr const char* kToTheMenuAndQuit =
    "wait 1000\nclick 322 253\nwait 1000\nkey Esc\nkey Esc\nwait 1000\nkey Esc\n"
    "wait 1000\nclick 305 182\n";

std::string ScenarioScript(const char* name) {
  std::ifstream in(fs::path(TALVO_SOURCE_DIR) / "tests/scenarios" / name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GameState, RecordOneGoesThroughTheStateAndBackIntoTheFile) {
  struct Case {
    const char* what;
    double bankroll;    // record 1 before the run
    int16_t sound_off;  // and its sound setting
    std::string script;
    std::set<std::string> changed;  // the fields of record 1 the player changed
  };
  const Case cases[] = {
      {"quit at once", 1234.25, 1, kToTheMenuAndQuit, {}},
      {"quit at once, in debt", -17.75, 0, kToTheMenuAndQuit, {}},
      {"sound switched on on the welcome screen",
       55.5,
       1,
       "wait 1000\nclick 322 205\n" + std::string(kToTheMenuAndQuit),
       {"SOUND"}},
      // Help off: no tip window, so no Esc for one; the opening cut short at once.
      {"help switched off on the welcome screen",
       100,
       0,
       "wait 1000\nclick 322 229\nclick 322 253\nkey Esc\nwait 1000\nclick 305 182\n",
       {"HELP"}},
      {"a deal played", 100, 0, ScenarioScript("one_deal.script"), {"SRE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.script.empty());
    TempDir dir("state");
    fs::copy_file(kBin / "TALVO.DAT", dir.path / "TALVO.DAT");
    fs::copy_file(kBin / "TALVO.SNG", dir.path / "TALVO.SNG");
    SetRecordOne(dir.path / "TALVO.DAT", c.bankroll, c.sound_off);
    const std::vector<std::vector<uint8_t>> before = RecordsOf(dir.path / "TALVO.DAT");
    ASSERT_FALSE(before.empty());

    HeadlessBackend backend(ParseScript(c.script), {});
    Screen screen(backend);
    Runtime rt(screen, dir.path);
    auto g = std::make_unique<Game>(rt);
    // The state as start-up loaded it, seen at the game's first input.
    std::unique_ptr<std::vector<uint8_t>> loaded;
    backend.on_log = [&](const std::string& line) {
      if (loaded || line.find(" input ") == std::string::npos) return;
      loaded = std::make_unique<std::vector<uint8_t>>();
      for (const FieldDef& f : SettingsLayout().fields) {
        const std::vector<uint8_t> bytes = StateBytes(g->s, f);
        loaded->insert(loaded->end(), bytes.begin(), bytes.end());
      }
    };
    StartUp(*g);
    ASSERT_TRUE(loaded) << "the game took its inputs";

    const std::vector<std::vector<uint8_t>> after = RecordsOf(dir.path / "TALVO.DAT");
    ASSERT_EQ(after.size(), before.size());
    std::vector<uint8_t> loaded_from_file;
    for (const FieldDef& f : SettingsLayout().fields) {
      SCOPED_TRACE(f.name);
      const std::vector<uint8_t> was = FieldBytes(before[0], f), is = FieldBytes(after[0], f);
      const std::vector<uint8_t> state = StateBytes(g->s, f);
      if (!state.empty()) {
        EXPECT_EQ(is, state) << "record 1 holds what the state held at Quit";
        loaded_from_file.insert(loaded_from_file.end(), was.begin(), was.end());
      }
      if (c.changed.contains(f.name)) {
        EXPECT_NE(is, was);
      } else {
        EXPECT_EQ(is, was) << "a field the player did not change keeps its bytes";
      }
    }
    EXPECT_EQ(*loaded, loaded_from_file) << "start-up loaded record 1 into the state";
    for (size_t r = 1; r < after.size(); ++r) EXPECT_EQ(after[r], before[r]) << "record " << r + 1;
  }
}

TEST(GameState, CreateListsGivesTheRoomsTheGameRelies) {
  GameState s;
  CreateLists(s);
  EXPECT_EQ(s.picker.CardBtn.Room(), 56);
  EXPECT_EQ(s.picker.CardBtn.Count(), 0);
  for (const List<int16_t>* list :
       {&s.picker.Picks, &s.picker.TicketPicks1, &s.picker.TicketPicks2, &s.picker.TicketPicks3,
        &s.picker.TicketPicks4, &s.picker.TicketPicks5, &s.draw.DrawnCards, &s.help.TipShown}) {
    EXPECT_EQ(list->Room(), 8);
    EXPECT_EQ(list->Count(), 0);
  }
  EXPECT_EQ(s.draw.Captions.Room(), 52);
  EXPECT_EQ(s.results.TicketResult.Room(), 6);

  // The completion button's box goes into entry 53 of the hit boxes.
  s.picker.CardBtn.Put(53, Rect{462, 100, 588, 120});
  EXPECT_EQ(s.picker.CardBtn.Count(), 53);
  EXPECT_EQ(s.picker.CardBtn.Get(53), (Rect{462, 100, 588, 120}));
}

// The colour editor and a deal's results both start from ClearWorkValues, and each clears what the
// other left: the editor's candidates, the tickets' results and the first five captions.
TEST(GameState, ClearWorkValuesClearsWhatTheEditorAndTheResultsShare) {
  GameState s;
  CreateLists(s);
  s.editor = {7, 8, 9, 10, 11};
  for (int i = 1; i <= 6; ++i) {
    if (i <= 5) ListPut(s.results.TicketResult, i, 2.5 * i);
    ListPut(s.draw.Captions, i, Text("caption"));
  }
  s.results.Winnings = 3;
  ClearWorkValues(s);
  EXPECT_EQ((std::vector<int16_t>{s.editor.NewColor1, s.editor.NewColor2, s.editor.NewColor3,
                                  s.editor.NewColor4, s.editor.NewColor5}),
            (std::vector<int16_t>(5, 0)));
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(ListGet(s.results.TicketResult, i), 0.0) << i;
    EXPECT_TRUE(ListGet(s.draw.Captions, i).empty()) << i;
  }
  EXPECT_EQ(ListGet(s.draw.Captions, 6), Text("caption")) << "only the first five";
  EXPECT_EQ(s.results.Winnings, 3) << "the total is the results' own";
}

TEST(PanelChoice, EqualsAButtonOfTheSamePanelWithoutRegardToCase) {
  PanelChoice c;
  c.kind = PanelChoice::Kind::Button;
  c.panel = "F_OPTIONS";
  c.button = "RANDOM";
  EXPECT_TRUE(c.Is("F_OPTIONS", "RANDOM"));
  EXPECT_TRUE(c.Is("f_options", "Random"));
  EXPECT_FALSE(c.Is("INIT_SET", "RANDOM"));
  // The whole name has to match; a button that merely begins with the same letters is another one.
  EXPECT_FALSE(c.Is("F_OPTIONS", "RANDOMS"));
  EXPECT_FALSE(c.Is("F_OPTIONS", ""));

  // The panel and button names still hold the matching pair from above, so the kind alone makes
  // these comparisons false.
  for (auto kind : {PanelChoice::Kind::None, PanelChoice::Kind::Esc, PanelChoice::Kind::Key}) {
    c.kind = kind;
    EXPECT_FALSE(c.Is("F_OPTIONS", "RANDOM"));
  }
  EXPECT_FALSE(PanelChoice{}.Is("", ""));
}

}  // namespace
}  // namespace talvo
