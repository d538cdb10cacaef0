// A whole game context for the betting game's tests: the headless screen, both data files made in a
// folder of the test's own and opened as start-up opens them, the game state set up as start-up
// leaves it, the places on the screen the player clicks, and a way to compare a region of the
// screen with what another screen shows there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/help_tips.h"
#include "options/color_schemes.h"
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "state/game.h"

namespace talvo {
namespace deal {

namespace fs = std::filesystem;

// The note of TALVO.SNG record n: a frequency that names it, so the log shows which notes played.
inline int16_t NoteFrequency(int record) {
  return static_cast<int16_t>(1000 + record);
}
inline constexpr int16_t kNoteMs = 120;

inline void MakeDataFiles(const fs::path& dir) {
  ASSERT_EQ(RecordFile::Create(dir / "TALVO.SNG", SongLayout(), {}), kRecordDone);
  RecordFile sng;
  ASSERT_EQ(sng.Open(dir / "TALVO.SNG", SongLayout()), kRecordDone);
  for (int r = 1; r <= 142; ++r) {
    sng.SetInt(kFieldFreq, NoteFrequency(r));
    sng.SetInt(kFieldDuration, kNoteMs);
    ASSERT_EQ(sng.Append(), kRecordDone);
  }
  sng.Close();

  ASSERT_EQ(RecordFile::Create(dir / "TALVO.DAT", SettingsLayout(), {}), kRecordDone);
  RecordFile dat;
  ASSERT_EQ(dat.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  const std::array<int16_t, 5> scheme{42, 14, 47, 27, 38};
  for (int r = 1; r <= 5; ++r) {
    dat.SetText(kFieldCName, "Scheme " + std::to_string(r));
    for (int i = 0; i < 5; ++i) dat.SetInt(kFieldCNum, scheme[i], i);
    dat.SetReal(kFieldSre, r == 1 ? 100.0 : 0.0);
    dat.SetInt(kFieldSound, 0);
    dat.SetInt(kFieldHelp, 0);
    ASSERT_EQ(dat.Append(), kRecordDone);
  }
  dat.Close();
}

// The data files are made once per test program (every write is flushed to the disk, which takes
// its time) and copied for each game: record 1 holds $100.00, sound and help on, and the scheme
// "Scheme 1"; the song's 142 notes last 120 ms each.
inline const fs::path& DataFileTemplate() {
  struct Folder {
    Folder() {
      path = fs::temp_directory_path() / ("talvo-game-data-" + std::to_string(::getpid()));
      fs::remove_all(path);
      fs::create_directories(path);
      MakeDataFiles(path);
    }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
    fs::path path;
  };
  static const Folder folder;
  return folder.path;
}

inline void CopyDataFiles(const fs::path& dir) {
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
    fs::copy_file(DataFileTemplate() / name, dir / name, fs::copy_options::overwrite_existing);
  }
}

// Record 1 of TALVO.DAT as it is on the disk.
struct SavedSettings {
  double bankroll = 0;
  int16_t sound_off = 0, help_off = 0;
  std::string scheme_name;
};
inline SavedSettings ReadSettings(const fs::path& dir) {
  SavedSettings out;
  RecordFile dat;
  EXPECT_EQ(dat.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  dat.MoveFirst();
  dat.Reload();
  out.bankroll = dat.GetReal(kFieldSre);
  out.sound_off = dat.GetInt(kFieldSound);
  out.help_off = dat.GetInt(kFieldHelp);
  out.scheme_name = dat.GetText(kFieldCName);
  dat.Close();
  return out;
}

// A folder of the test's own, removed afterwards.
struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() /
           ("talvo-game-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// The game as start-up leaves it for the game loop: lists made, constants set, both files open and
// record 1 loaded, the bankroll and the sound setting as given, the default scheme's palette, the
// table placement of the four-card row.
struct DealGame {
  explicit DealGame(double bankroll = 100.0, HeadlessBackend::Options options = {},
                    std::vector<ScriptItem> script = {}, int16_t sound_off = 0)
      : backend(std::move(script), std::move(options)), screen(backend), rt(screen, dir.path) {
    CopyDataFiles(dir.path);
    g = std::make_unique<Game>(rt);
    GameState& s = g->s;
    CreateLists(s);
    SetConstants(s);
    s.ButtonCount = s.DeckSize;
    s.FinishKey = -1;
    s.FirstShow = 1;
    s.ScreenWidth = kScreenWidth;
    EXPECT_EQ(rt.OpenRecordFile(s.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
    EXPECT_EQ(rt.OpenRecordFile(s.DatFile, "TALVO.DAT", SettingsLayout()), kRecordDone);
    s.SongRecordNo = rt.MoveToRecord(s.SongFile, RecordMove::First);
    s.DatRecordNo = rt.MoveToRecord(s.DatFile, RecordMove::First);
    rt.ReloadRecord(s.DatFile);
    EXPECT_EQ(s.DatFile.GetReal(kFieldSre), 100.0);
    s.Bankroll = bankroll;  // as if the file held it
    s.SoundOff = sound_off;
    // Help off, unless a test asks for it: the help windows would take the clicks meant for the
    // game.
    s.HelpOff = 1;
    ResetTips(*g);
    s.SchemeColor1 = 42;
    s.SchemeColor2 = 14;
    s.SchemeColor3 = 47;
    s.SchemeColor4 = 27;
    s.SchemeColor5 = 38;
    ApplySchemePalette(*g);
  }

  uint8_t Pixel(int x, int y) const { return screen.PixelAt(x, y); }
  void Click(int x, int y, int buttons = 1) { backend.PushPress(x, y, buttons); }
  void Press(Key key) { backend.PushKey(key); }

  // How many log lines contain the text.
  int CountLog(const std::string& what) const {
    int n = 0;
    for (const std::string& line : backend.Log()) n += line.find(what) != std::string::npos;
    return n;
  }

  TempDir dir;
  HeadlessBackend backend;
  Screen screen;
  Runtime rt;
  std::unique_ptr<Game> g;
};

// --- Where the player clicks ------------------------------------------------------------------

// The middle of betting-menu button 1 to 12: two columns from (158, 52)-(249, 73), 11 pixels apart,
// rows 3 pixels apart.
struct Point {
  int x, y;
};
inline Point MenuButton(int n) {
  const int col = (n - 1) % 2, row = (n - 1) / 2;
  const int left = 158 + col * (91 + 11), top = 52 + row * (21 + 3);
  return {left + 45, top + 10};
}
inline constexpr int kWager25 = 1, kWager50 = 3, kWager75 = 5, kWager100 = 7, kWager125 = 9;
inline constexpr int kOptions = 11, kQuit = 12;
inline int TicketsButton(int tickets) {
  return 2 * tickets;
}

// The button of card n in the picker's grid: columns at x 75, 156, 237, 318, rows 14 pixels apart
// from y 20.
inline Point CardButton(int card) {
  static constexpr int kColumnX[4] = {75, 156, 237, 318};
  const int suit = (card - 1) / 13, row = (card - 1) % 13;
  return {kColumnX[suit] + 5, 20 + 14 * row + 5};
}

// The completion button of ticket t when `tickets` were bought.
inline Point CompletionButton(int t, int tickets) {
  const int row_top = 63 - 11 * (tickets - 1) + 22 * (t - 1);
  return {525, row_top + 47};
}

// The results' banner for that many tickets.
inline Point Banner(int tickets) {
  const int top = 82 - 9 * (tickets - 1) + (tickets + 1) * 20 + 16;
  return {243, top + 10};
}

// Card number of suit (0 hearts .. 3 spades) and rank 1 (the 2) .. 13 (the Ace).
inline int16_t Card(int suit, int rank) {
  return static_cast<int16_t>(13 * suit + rank);
}

// --- Comparing screens ------------------------------------------------------------------------

// The pixels of the box (inclusive) that differ between two screens.
inline int DifferingPixels(const Screen& a, const Screen& b, int l, int t, int r, int bt) {
  int n = 0;
  for (int y = t; y <= bt; ++y) {
    for (int x = l; x <= r; ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
  }
  return n;
}

// A box on the screen (inclusive), and its middle, where a click on it goes.
struct Box {
  int left, top, right, bottom;
  int MidX() const { return (left + right) / 2; }
  int MidY() const { return (top + bottom) / 2; }
};

// The pixels of the box that differ between a reference screen and a frame kept from the game's.
inline int DifferingFrom(const Screen& reference, const Framebuffer& fb, const Box& box) {
  int n = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      n += reference.PixelAt(x, y) != fb[y * kScreenWidth + x];
    }
  }
  return n;
}

inline int CountColor(const Screen& sc, int color, int l, int t, int r, int b) {
  int n = 0;
  for (int y = t; y <= b; ++y) {
    for (int x = l; x <= r; ++x) n += sc.PixelAt(x, y) == color;
  }
  return n;
}

// A second, blank screen to draw what a region should show.
struct Reference {
  Reference() : screen(backend), rt(screen, fs::temp_directory_path()), g(rt) {
    CreateLists(g.s);
    SetConstants(g.s);
  }
  HeadlessBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
};

}  // namespace deal
}  // namespace talvo
