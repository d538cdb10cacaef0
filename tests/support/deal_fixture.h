// A whole game context for the betting game's tests: the headless screen, both data files made in a
// folder of the test's own and opened as start-up opens them, TALVO.DAT read back from the disk,
// the colour schemes and the palettes they make, the game state set up as start-up leaves it, the
// places on the screen the player clicks, and ways to compare a region of one screen with another.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ctime>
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
#include "procs/text_helpers.h"
#include "state/game.h"
#include "temp_dir.h"
#include "test_game.h"

namespace talvo {
namespace deal {

namespace fs = std::filesystem;
using ::talvo::TempDir;  // the folder of each game, removed afterwards

// The note of TALVO.SNG record n: a frequency that names it, so the log shows which notes played.
inline int16_t NoteFrequency(int record) {
  return static_cast<int16_t>(1000 + record);
}
inline constexpr int16_t kNoteMs = 120;

// --- Colour schemes ---------------------------------------------------------------------------

// A scheme's five values, as TALVO.DAT and SchemeColor1 to SchemeColor5 hold them.
using Scheme = std::array<int16_t, 5>;

// The scheme of every record the fixture makes, and of the shipped TALVO.DAT's first record.
inline constexpr Scheme kDefaultScheme{42, 14, 47, 27, 38};

// The palette a scheme makes: entries 1 and 12 show its value 1, entries 2, 3 and 13 its value 2,
// entry 8 its value 4 (six bits each, as the EGA keeps them); the other entries are the same in
// every scheme.
constexpr EgaPalette SchemePalette(int v1, int v2, int v4) {
  const auto b = [](int v) { return static_cast<uint8_t>(v & 63); };
  return {0, b(v1), b(v2), b(v2), 4, 0, 63, 63, b(v4), 63, 0, 63, b(v1), b(v2), 62, 63};
}
constexpr EgaPalette SchemePalette(const Scheme& scheme) {
  return SchemePalette(scheme[0], scheme[1], scheme[3]);
}
inline constexpr EgaPalette kDefaultSchemePalette = SchemePalette(kDefaultScheme);

// The scheme in use.
inline Scheme SchemeOf(const GameState& s) {
  return {s.core.SchemeColor1, s.core.SchemeColor2, s.core.SchemeColor3, s.core.SchemeColor4,
          s.core.SchemeColor5};
}
inline void SetScheme(GameState& s, const Scheme& c) {
  s.core.SchemeColor1 = c[0];
  s.core.SchemeColor2 = c[1];
  s.core.SchemeColor3 = c[2];
  s.core.SchemeColor4 = c[3];
  s.core.SchemeColor5 = c[4];
}

// --- The data files ---------------------------------------------------------------------------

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
  for (int r = 1; r <= 5; ++r) {
    dat.SetText(kFieldCName, "Scheme " + std::to_string(r));
    for (int i = 0; i < 5; ++i) dat.SetInt(kFieldCNum, kDefaultScheme[i], i);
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
  struct Folder : TempDir {
    Folder() : TempDir("game-data") { MakeDataFiles(path); }
  };
  static const Folder folder;
  return folder.path;
}

inline void CopyDataFiles(const fs::path& dir) {
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
    fs::copy_file(DataFileTemplate() / name, dir / name, fs::copy_options::overwrite_existing);
  }
}

// A record of TALVO.DAT as it is on the disk: its scheme's name and values, the score (record 1's
// is the bankroll of the last Quit), the sound and help settings, and its bytes.
struct DatRecord {
  std::string name;
  Scheme colors{};
  double bankroll = 0;
  int16_t sound = 0, help = 0;
  std::vector<uint8_t> bytes;
};

// Every record of the TALVO.DAT at `path`, the file opened anew.
inline std::vector<DatRecord> ReadDatRecords(const fs::path& path) {
  std::vector<DatRecord> out;
  RecordFile dat;
  EXPECT_EQ(dat.Open(path, SettingsLayout()), kRecordDone) << path;
  for (int32_t r = 1; r <= dat.Count(); ++r) {
    dat.MoveTo(r);
    EXPECT_EQ(dat.Reload(), kRecordDone) << path << " record " << r;
    DatRecord rec;
    rec.name = dat.GetText(kFieldCName);
    for (int i = 0; i < 5; ++i) rec.colors[i] = dat.GetInt(kFieldCNum, i);
    rec.bankroll = dat.GetReal(kFieldSre);
    rec.sound = dat.GetInt(kFieldSound);
    rec.help = dat.GetInt(kFieldHelp);
    rec.bytes = dat.RecordBytes(r);
    out.push_back(std::move(rec));
  }
  return out;
}

// Record 1 of the TALVO.DAT in folder `dir`: the settings.
inline DatRecord ReadSettings(const fs::path& dir) {
  const std::vector<DatRecord> records = ReadDatRecords(dir / "TALVO.DAT");
  return records.empty() ? DatRecord{} : records.front();
}

// Both data files in folder `dir` given a time long past (9 September 2001), before a session, so
// that a save shows in TALVO.DAT's time; gives the moment that was done, in whole seconds.
inline constexpr std::time_t kLongAgo = 1'000'000'000;
inline std::time_t AgeDataFiles(const fs::path& dir) {
  const std::time_t now = std::time(nullptr);
  for (const char* name : {"TALVO.SNG", "TALVO.DAT"}) {
    const struct timespec times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0) << name;
  }
  return now;
}

// After a session that quit, begun with AgeDataFiles at `since`: TALVO.DAT carries the real time
// of its save, from `since` to now, as every saved file does, so that a backup tool sees it
// changed; TALVO.SNG, which the game never writes, keeps the time it had.
inline void ExpectSavedInTime(const fs::path& dir, std::time_t since) {
  struct stat dat {
  }, sng{};
  ASSERT_EQ(::stat((dir / "TALVO.DAT").c_str(), &dat), 0);
  ASSERT_EQ(::stat((dir / "TALVO.SNG").c_str(), &sng), 0);
  EXPECT_GE(dat.st_mtime, since) << "TALVO.DAT keeps the time of its save";
  // (A file's time may be a tick ahead of time(), which reads a coarser clock.)
  EXPECT_LE(dat.st_mtime, std::time(nullptr) + 1);
  EXPECT_EQ(sng.st_mtime, kLongAgo) << "TALVO.SNG is not touched";
}

// --- Places on the screen ---------------------------------------------------------------------

struct Point {
  int x, y;
};

// A box on the screen (inclusive), and its middle, where a click on it goes.
struct Box {
  int left, top, right, bottom;
  int MidX() const { return (left + right) / 2; }
  int MidY() const { return (top + bottom) / 2; }
  Point Mid() const { return {MidX(), MidY()}; }
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// What start-up sets before it opens the files: lists made, constants set, the picker's buttons,
// no finishing key, the first show done, the screen's width.
inline void SetUpLikeStartUp(GameState& s) {
  CreateLists(s);
  s.picker.ButtonCount = DeckSize;
  s.picker.FinishKey = -1;
  s.draw.FirstShow = 1;
  s.core.ScreenWidth = kScreenWidth;
}

// The game as start-up leaves it for the game loop: lists made, constants set, both files open and
// record 1 loaded, the bankroll and the sound setting as given, the default scheme's palette, the
// table placement of the four-card row.
struct DealGame {
  explicit DealGame(double bankroll = 100.0, HeadlessBackend::Options options = {},
                    std::vector<ScriptItem> script = {}, int16_t sound_off = 0)
      : backend(std::move(script), std::move(options)), screen(backend), rt(screen, dir.path) {
    CopyDataFiles(dir.path);
    aged = AgeDataFiles(dir.path);
    g = std::make_unique<Game>(rt);
    GameState& s = g->s;
    SetUpLikeStartUp(s);
    EXPECT_EQ(rt.OpenRecordFile(s.core.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
    EXPECT_EQ(rt.OpenRecordFile(s.core.DatFile, "TALVO.DAT", SettingsLayout()), kRecordDone);
    s.core.SongRecordNo = rt.MoveToRecord(s.core.SongFile, RecordMove::First);
    s.core.DatRecordNo = rt.MoveToRecord(s.core.DatFile, RecordMove::First);
    rt.ReloadRecord(s.core.DatFile);
    EXPECT_EQ(s.core.DatFile.GetReal(kFieldSre), 100.0);
    s.core.StartBankroll = 100.0;  // as the start reads it, for "Recall"
    s.core.Bankroll = bankroll;    // as if the file held it
    s.core.SoundOff = sound_off;
    // Help off, unless a test asks for it: the help windows would take the clicks meant for the
    // game.
    s.core.HelpOff = 1;
    ResetTips(*g);
    SetScheme(s, kDefaultScheme);
    ApplySchemePalette(*g);
  }

  uint8_t Pixel(int x, int y) const { return screen.PixelAt(x, y); }
  // A click the player makes on the screen the game waits on (a moment after it is shown).
  void Click(int x, int y, int buttons = 1) { backend.AnswerPress(x, y, buttons); }
  // A click in the middle of the box.
  void Click(const Box& b, int buttons = 1) { Click(b.MidX(), b.MidY(), buttons); }
  // A key the player presses on the screen the game waits on.
  void Press(Key key) { backend.AnswerKey(key); }
  // A key typed ahead, now, for whatever reads the keyboard next (the song's Esc, the name editor).
  void TypeAhead(Key key) { backend.PushKey(key); }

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
  std::time_t aged = 0;  // when the data files were given their old time (AgeDataFiles)
};

// --- Where the player clicks ------------------------------------------------------------------

// The middle of betting-menu button 1 to 12: two columns from (158, 52)-(249, 73), 11 pixels apart,
// rows 3 pixels apart.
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

// The options screen's panel: the card back, its buttons and the scheme selector's arrows.
namespace options_panel {
inline constexpr Box kCardBack{50, 234, 116, 325};
inline constexpr Box kReset{131, 254, 212, 272};
inline constexpr Box kSound{225, 254, 306, 272};
inline constexpr Box kEditor{319, 254, 400, 272};
inline constexpr Box kRecall{131, 291, 212, 309};
inline constexpr Box kHelp{225, 291, 306, 309};
inline constexpr Box kPlay{319, 291, 400, 309};
inline constexpr Box kRandom{413, 291, 494, 309};
inline constexpr Box kSave{507, 291, 588, 309};
inline constexpr Box kLeft{418, 258, 431, 280};
inline constexpr Box kRight{571, 258, 584, 280};
}  // namespace options_panel

// --- Comparing screens ------------------------------------------------------------------------

inline constexpr Box kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// How many pixels (x, y) of the box pass the test; with `inside` false, how many of the rest of the
// screen.
template <typename Test>
int CountPixels(const Box& box, bool inside, Test test) {
  int n = 0;
  if (inside) {
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) n += test(x, y) ? 1 : 0;
    }
    return n;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) n += !box.Contains(x, y) && test(x, y) ? 1 : 0;
  }
  return n;
}

// The pixels of the box (with `inside` false: outside it) that differ between two screens.
inline int Differing(const Framebuffer& a, const Framebuffer& b, const Box& box,
                     bool inside = true) {
  return CountPixels(box, inside, [&](int x, int y) {
    return a[y * kScreenWidth + x] != b[y * kScreenWidth + x];
  });
}

// The pixels of the box in that colour.
inline int CountColor(const Framebuffer& fb, int color, const Box& box) {
  return CountPixels(box, true, [&](int x, int y) { return fb[y * kScreenWidth + x] == color; });
}

// The money display of the betting screen: colour 8 behind, the text in colour 0 centred in the
// caption font.
inline constexpr Box kMoneyBox{457, 154, 593, 185};

}  // namespace deal
}  // namespace talvo
