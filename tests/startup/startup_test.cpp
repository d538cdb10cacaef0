// Start-up and shutdown on the headless backend: loading the settings and the scheme, the windows
// for missing and damaged files, the way the display is left, and what quitting writes.
#include "startup/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "flow/data_files.h"
#include "flow/sorry_window.h"
#include "platform/headless/headless_backend.h"
#include "platform/quit_signal.h"
#include "platform/records/layouts.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

struct Scheme {
  const char* name;
  std::array<int16_t, 5> colors;
};

void MakeDat(const fs::path& path, const std::vector<Scheme>& schemes, double bankroll = 100.0,
             int16_t sound = 0, int16_t help = 0) {
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), {}), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  for (const Scheme& s : schemes) {
    f.SetText(kFieldCName, s.name);
    for (int i = 0; i < 5; ++i) f.SetInt(kFieldCNum, s.colors[i], i);
    f.SetReal(kFieldSre, bankroll);
    f.SetInt(kFieldSound, sound);
    f.SetInt(kFieldHelp, help);
    ASSERT_EQ(f.Append(), kRecordDone);
  }
  f.Close();
  fs::remove(LockPathFor(path));  // the lock file those writes took: the folder as shipped
}

void MakeSng(const fs::path& path, int notes = 142) {
  ASSERT_EQ(RecordFile::Create(path, SongLayout(), {}), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SongLayout()), kRecordDone);
  for (int i = 0; i < notes; ++i) {
    f.SetInt(kFieldFreq, static_cast<int16_t>(262 + i));
    f.SetInt(kFieldDuration, 100);
    ASSERT_EQ(f.Append(), kRecordDone);
  }
  f.Close();
  fs::remove(LockPathFor(path));
}

const std::vector<Scheme> kFiveSchemes{{"Talvo Classic", {42, 14, 47, 27, 38}},
                                       {"Sea", {1, 3, 9, 11, 17}},
                                       {"Forest", {2, 10, 18, 26, 34}},
                                       {"Sunset", {4, 12, 20, 28, 36}},
                                       {"Night", {5, 13, 21, 29, 37}}};

class StartupTest : public ::testing::Test {
 protected:
  int CountLines(std::string_view what) const {
    int n = 0;
    for (const std::string& line : backend_.Log()) n += line.find(what) != std::string::npos;
    return n;
  }

  TempDir dir_{"startup"};
  HeadlessBackend backend_;
};

// Through the first screens with help on, then the Quit button of the betting menu, each input a
// moment after the screen it acts on has come: "Play Game" on the welcome screen, Esc on the
// opening's help window, Esc at once on the first card back, Esc on the betting menu's help window,
// Quit.
constexpr const char* kQuitOnTheFirstMenu =
    "wait 1000\n"
    "click 322 253\n"
    "wait 1000\n"
    "key Esc\n"
    "key Esc\n"
    "wait 1000\n"
    "key Esc\n"
    "wait 1000\n"
    "click 305 182\n";
std::vector<ScriptItem> QuitOnTheFirstMenu() {
  return ParseScript(kQuitOnTheFirstMenu);
}

int CountIn(const HeadlessBackend& backend, std::string_view what) {
  int n = 0;
  for (const std::string& line : backend.Log()) n += line.find(what) != std::string::npos;
  return n;
}

// The palettes loaded, in order, as the log shows them.
std::vector<std::string> PalettesIn(const HeadlessBackend& backend) {
  std::vector<std::string> out;
  for (const std::string& line : backend.Log()) {
    const size_t at = line.find(" palette ");
    if (at != std::string::npos) out.push_back(line.substr(at + 9));
  }
  return out;
}

const char* const kStandardPalette = "0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63";
const char* const kAbortPalette = "0 48 63 14 4 5 6 7 56 57 58 59 60 61 62 63";

TEST_F(StartupTest, LoadsTheSettingsAndTheSchemeAndLeavesTheDisplayStandard) {
  struct Case {
    int records;
    std::array<int16_t, 5> scheme;
    int32_t record_no;
  } cases[] = {
      {5, {42, 14, 47, 27, 38}, 1},  // five records: the default scheme, record 1 current
      {6, {7, 8, 9, 10, 11}, 6},     // six: the last record's scheme and record
      {7, {12, 13, 15, 16, 19}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::vector<Scheme> schemes = kFiveSchemes;
    if (c.records >= 6) schemes.push_back({"Mine", {7, 8, 9, 10, 11}});
    if (c.records >= 7) schemes.push_back({"Later", {12, 13, 15, 16, 19}});
    MakeDat(dir_ / "TALVO.DAT", schemes, 1234.25, 1, 0);
    MakeSng(dir_ / "TALVO.SNG");
    const std::string dat_before = ReadAll(dir_ / "TALVO.DAT");

    HeadlessBackend backend(QuitOnTheFirstMenu(), {});
    Screen screen(backend);
    Runtime rt(screen, dir_);
    auto g = std::make_unique<Game>(rt);
    // What start-up loaded, seen when the welcome screen takes the first input (the Quit then
    // moves TALVO.DAT to record 1 to save it).
    int32_t record_at_menu = 0, song_record_at_menu = 0;
    backend.on_log = [&](const std::string& line) {
      if (line.find(" input ") == std::string::npos || record_at_menu != 0) return;
      record_at_menu = g->s.core.DatRecordNo;
      song_record_at_menu = g->s.core.SongRecordNo;
    };
    StartUp(*g);

    const GameState& s = g->s;
    EXPECT_EQ(CountIn(backend, "input click 305 182"), 1) << "the game ran and took the Quit";
    EXPECT_EQ(s.core.Bankroll, 1234.25);
    EXPECT_EQ(s.core.SoundOff, 1);
    EXPECT_EQ(s.core.HelpOff, 0);
    EXPECT_EQ((std::array<int16_t, 5>{s.core.SchemeColor1, s.core.SchemeColor2, s.core.SchemeColor3,
                                      s.core.SchemeColor4, s.core.SchemeColor5}),
              c.scheme);
    EXPECT_EQ(record_at_menu, c.record_no);
    EXPECT_EQ(song_record_at_menu, 1);
    EXPECT_EQ(
        (std::array<int16_t, 6>{s.core.ScreenRows, s.core.ScreenCols, s.core.ScreenWidth,
                                s.core.ScreenHeight, s.core.ScreenColors, s.core.ScreenPlanes}),
        (std::array<int16_t, 6>{43, 80, 640, 350, 16, 4}));
    EXPECT_EQ(s.picker.ButtonCount, 52);
    EXPECT_EQ(s.picker.FinishKey, -1);
    EXPECT_EQ(s.picker.CardBtn.Room(), 56);
    EXPECT_EQ(s.help.TipShown.Room(), 8);

    // The scheme's palette, then the standard one at exit, and a black screen.
    const std::vector<std::string> palettes = PalettesIn(backend);
    const auto& k = c.scheme;
    std::ostringstream scheme_palette;
    scheme_palette << "0 " << k[0] << " " << k[1] << " " << k[1] << " 4 0 63 63 " << k[3]
                   << " 63 0 63 " << k[0] << " " << k[1] << " 62 63";
    EXPECT_EQ(palettes, (std::vector<std::string>{scheme_palette.str(), kStandardPalette}));
    const Framebuffer& fb = screen.Pixels();
    EXPECT_EQ(std::count(fb.begin(), fb.end(), 0), static_cast<long>(fb.size()));
    EXPECT_FALSE(s.core.DatFile.IsOpen());
    EXPECT_FALSE(s.core.SongFile.IsOpen());
    EXPECT_EQ(ReadAll(dir_ / "TALVO.DAT"), dat_before)
        << "quitting at once writes back the very record that was loaded";
  }
}

// A folder that will take no save is told at the start, once, before the welcome screen, naming
// the folder the save would go to (a link to TALVO.DAT followed) and the reason; a key closes the
// window and the game goes on, and Quit's refused save is told as before. A folder that takes saves
// gets no window. The lock file's place is blocked by a folder, which stops root too.
TEST_F(StartupTest, AFolderThatTakesNoSaveIsToldOnceBeforeTheWelcomeScreen) {
  enum class Folder { kTakesSaves, kBlocked, kLinkIntoABlockedOne };
  struct Case {
    const char* what;
    Folder folder;
  } cases[] = {
      {"a folder that takes saves", Folder::kTakesSaves},
      {"a folder whose lock file's place is taken", Folder::kBlocked},
      {"TALVO.DAT a link into such a folder", Folder::kLinkIntoABlockedOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("cannot-save");
    MakeSng(dir.path / "TALVO.SNG");
    fs::path saved_in = dir.path;
    if (c.folder == Folder::kLinkIntoABlockedOne) {
      saved_in = dir.path / "elsewhere";
      fs::create_directory(saved_in);
      fs::create_symlink(saved_in / "TALVO.DAT", dir.path / "TALVO.DAT");
    }
    MakeDat(saved_in / "TALVO.DAT", kFiveSchemes);
    const bool blocked = c.folder != Folder::kTakesSaves;
    if (blocked) BlockWrites(saved_in / "TALVO.DAT");
    const std::string dat_before = ReadAll(saved_in / "TALVO.DAT");

    // The window first (Enter a moment after it came), then the first menu's Quit, then the
    // window of the refused save.
    std::string script = blocked ? "wait 1000\nkey Enter\n" : "";
    script += kQuitOnTheFirstMenu;
    if (blocked) script += "wait 1000\nkey Enter\n";
    HeadlessBackend backend(ParseScript(script), {});
    Screen screen(backend);
    std::vector<std::string> texts;
    screen.SetTextObserver([&](const TextDraw& d) { texts.emplace_back(d.text); });
    Runtime rt(screen, dir.path);
    auto g = std::make_unique<Game>(rt);
    StartUp(*g);

    EXPECT_EQ(CountIn(backend, "input click 305 182"), 1) << "the game went on to its Quit";
    EXPECT_EQ(CountIn(backend, "tone 200 200"), blocked ? 2 : 0)
        << "the warnings of the start's window and of Quit's";
    const auto first = [&](std::string_view start) {
      const auto it = std::find_if(texts.begin(), texts.end(),
                                   [&](const std::string& t) { return t.starts_with(start); });
      return it - texts.begin();
    };
    const auto end = static_cast<long>(texts.size());
    const long welcome = first("W E L C O M E");
    const long window = first("Talvo cannot save in the folder");
    ASSERT_LT(welcome, end);
    if (!blocked) {
      EXPECT_EQ(window, end) << "no window for a folder that takes saves";
      continue;
    }
    ASSERT_LT(window, welcome) << "the window comes before the welcome screen";
    EXPECT_NE(texts[window].find("The system says: TALVO.DAT.lock is not a regular file."),
              std::string::npos)
        << texts[window];
    const std::string folder =
        FitFolderName(screen, fs::canonical(saved_in).string(), kSorryNameWidth).text;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), folder), 1) << "the folder named: " << folder;
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                              return t.starts_with("Talvo cannot save in the folder");
                            }),
              1)
        << "once";
    EXPECT_EQ(ReadAll(saved_in / "TALVO.DAT"), dat_before) << "the file as it was";
    EXPECT_FALSE(HasTemporaries(saved_in / "TALVO.DAT"));
  }
}

// A folder that is not the player's own (another user's, or one that others may write in without
// the sticky bit) is refused before anything is read from it: the "Sorry" window names the folder
// and the reason and waits for the player, and the game ends there, no welcome screen, the data
// files as they were and no lock file made. A folder that others may write in with the sticky bit
// (as /tmp has it) is the player's all the same. Where the test cannot give a folder to another
// user (not root), those cases are skipped.
TEST_F(StartupTest, AFolderThatIsNotThePlayersIsRefusedAndTheGameEnds) {
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    // Makes the condition on the folder that keeps TALVO.DAT; false when it cannot be made here.
    std::function<bool(const fs::path& folder)> make;
    const char* reason;   // the window's line; nullptr when the folder is the player's
    bool linked = false;  // TALVO.DAT a link into a folder of its own, which the rule holds to
  };
  // Those that give a file to another user last.
  const Case cases[] = {
      {"writable by everyone", [](const fs::path& f) { return chmod(f.c_str(), 0777) == 0; },
       "Other users may write in it."},
      {"writable by everyone, with the sticky bit",
       [](const fs::path& f) { return chmod(f.c_str(), 01777) == 0; }, nullptr},
      {"TALVO.DAT linked into a folder everyone may write in",
       [](const fs::path& f) { return chmod(f.c_str(), 0777) == 0; },
       "Other users may write in it.", true},
      {"another user's", [&](const fs::path& f) { return chown(f.c_str(), kNobody, -1) == 0; },
       "It belongs to another user (nobody)."},
      {"writable by a group another user is in",
       [&](const fs::path& f) {
         const passwd* nobody = getpwuid(kNobody);
         return nobody && chown(f.c_str(), -1, nobody->pw_gid) == 0 && chmod(f.c_str(), 0775) == 0;
       },
       "Other users may write in it."},
      {"its lock file another user's",
       [&](const fs::path& f) {
         const fs::path lock = LockPathFor(f / "TALVO.DAT");
         std::ofstream{lock};
         return chown(lock.c_str(), kNobody, -1) == 0;
       },
       "Its lock file TALVO.DAT.lock belongs to another user (nobody)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("not-players");
    MakeSng(dir.path / "TALVO.SNG");
    fs::path folder = dir.path;
    if (c.linked) {
      folder = dir.path / "elsewhere";
      fs::create_directory(folder);
      fs::create_symlink(folder / "TALVO.DAT", dir.path / "TALVO.DAT");
    }
    MakeDat(folder / "TALVO.DAT", kFiveSchemes);
    if (!c.make(folder)) {
      GTEST_SKIP() << "cannot give a file to another user here: " << c.what;
    }
    const bool lock_there = fs::exists(LockPathFor(folder / "TALVO.DAT"));
    const std::string dat_before = ReadAll(folder / "TALVO.DAT");

    HeadlessBackend backend(ParseScript(c.reason ? "wait 1000\nkey Enter\n" : kQuitOnTheFirstMenu),
                            {});
    Screen screen(backend);
    std::vector<std::string> texts;
    screen.SetTextObserver([&](const TextDraw& d) { texts.emplace_back(d.text); });
    Runtime rt(screen, dir.path);
    auto g = std::make_unique<Game>(rt);
    bool went_on = false;  // to a screen that waits for more than the script gives
    try {
      StartUp(*g);
    } catch (const ScriptEnded&) {
      went_on = true;
    }
    EXPECT_FALSE(went_on) << "the game did not end where the script did";

    const auto count = [&](std::string_view start) {
      return std::count_if(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.starts_with(start); });
    };
    if (!c.reason) {
      EXPECT_EQ(count("Talvo will not use the folder"), 0);
      EXPECT_EQ(CountIn(backend, "input click 305 182"), 1) << "the game went on to its Quit";
      continue;
    }
    const auto window = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
      return t.starts_with("Talvo will not use the folder");
    });
    ASSERT_NE(window, texts.end());
    EXPECT_EQ(count("Talvo will not use the folder"), 1);
    EXPECT_NE(window->find(std::string("\r") + c.reason + "\r"), std::string::npos) << *window;
    EXPECT_NE(window->find("Press a key or click to leave the game."), std::string::npos);
    const std::string named =
        FitFolderName(screen, fs::canonical(folder).string(), kSorryNameWidth).text;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), named), 1) << "the folder named: " << named;
    EXPECT_EQ(count("W E L C O M E"), 0) << "the game ends after the window";
    EXPECT_EQ(CountIn(backend, "input key 28 13"), 1) << "the window waited for the player";
    EXPECT_EQ(CountIn(backend, "tone 200 200"), 1) << "its warning";
    EXPECT_EQ(PalettesIn(backend).back(), kStandardPalette);
    EXPECT_EQ(ReadAll(folder / "TALVO.DAT"), dat_before) << "the file as it was";
    EXPECT_EQ(fs::exists(LockPathFor(folder / "TALVO.DAT")), lock_there) << "a lock file made";
    EXPECT_FALSE(HasTemporaries(folder / "TALVO.DAT"));
  }
}

// What the "Sorry" window shows, looked at while it waits its five seconds.
struct SorryWindow {
  Framebuffer fb;
  uint8_t at(int x, int y) const { return fb[y * kScreenWidth + x]; }
  int Count(int color, int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y <= b; ++y) {
      for (int x = l; x <= r; ++x) n += at(x, y) == color;
    }
    return n;
  }
};

std::vector<SorryWindow> RunCatchingWindows(HeadlessBackend& backend, Screen& screen,
                                            const fs::path& dir) {
  std::vector<SorryWindow> windows;
  backend.on_log = [&](const std::string& line) {
    if (line.ends_with(" wait 5000")) windows.push_back({screen.Pixels()});
  };
  Runtime rt(screen, dir);
  auto g = std::make_unique<Game>(rt);
  try {
    StartUp(*g);
  } catch (const ScriptEnded&) {
    // The game went on to its first screen and waits there for the player: no window.
  }
  return windows;
}

TEST_F(StartupTest, AMissingFileGetsTheSorryWindowAndNothingIsCreated) {
  struct Case {
    bool sng, dat;
    int windows;
  } cases[] = {{false, true, 1}, {true, false, 1}, {false, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sng " << c.sng << " dat " << c.dat);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.sng) MakeSng(dir_ / "TALVO.SNG");
    if (c.dat) MakeDat(dir_ / "TALVO.DAT", kFiveSchemes);

    HeadlessBackend backend;
    Screen screen(backend);
    const std::vector<SorryWindow> windows = RunCatchingWindows(backend, screen, dir_);
    ASSERT_EQ(static_cast<int>(windows.size()), c.windows);

    for (const SorryWindow& w : windows) {
      EXPECT_EQ(w.at(30, 30), 1) << "the screen behind the window";
      EXPECT_EQ(w.at(176, 56), 0) << "the window's outline";
      EXPECT_EQ(w.at(276, 76), 3) << "the heading band";
      EXPECT_EQ(w.at(200, 92), 0) << "the dark rule under the band";
      EXPECT_EQ(w.at(456, 281), 15) << "the inside of the window";
      EXPECT_GT(w.Count(15, 288, 69, 381, 85), 20) << "\"Sorry\" in white on the band";
      EXPECT_GT(w.Count(0, 288, 69, 381, 85), 20) << "and its dark edge";
      EXPECT_GT(w.Count(0, 284, 100, 370, 147), 200) << "the skull";
      EXPECT_GT(w.Count(0, 189, 168, 460, 180), 50) << "the message";
      EXPECT_GT(w.Count(0, 263, 202, 400, 222), 30) << "the file's name";
    }
    if (c.windows == 2) {
      // First TALVO.SNG, then TALVO.DAT: the names differ where they are drawn.
      int differ = 0;
      for (int y = 202; y <= 222; ++y) {
        for (int x = 263; x <= 400; ++x) differ += windows[0].at(x, y) != windows[1].at(x, y);
      }
      EXPECT_GT(differ, 0);
    }

    // Per window: its palette, the warning sound (sound is on at this point) and five seconds.
    int tones_200 = 0, tones_100 = 0;
    for (const std::string& line : backend.Log()) {
      tones_200 += line.ends_with("tone 200 200");
      tones_100 += line.ends_with("tone 100 300");
    }
    EXPECT_EQ(tones_200, c.windows);
    EXPECT_EQ(tones_100, c.windows);
    EXPECT_EQ(backend.NowMs(), static_cast<uint64_t>(c.windows) * 5500);
    const std::vector<std::string> palettes = PalettesIn(backend);
    ASSERT_FALSE(palettes.empty());
    EXPECT_EQ(palettes.front(), kAbortPalette);
    EXPECT_EQ(palettes.back(), kStandardPalette);
    const Framebuffer& fb = screen.Pixels();
    EXPECT_EQ(std::count(fb.begin(), fb.end(), 0), static_cast<long>(fb.size()));

    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, static_cast<size_t>(c.sng + c.dat)) << "no data file is created";
  }
}

TEST_F(StartupTest, ADamagedFileIsReportedAndLeftExactlyAsItIs) {
  MakeSng(dir_ / "good.sng");
  MakeDat(dir_ / "good.dat", kFiveSchemes);
  const std::string sng = ReadAll(dir_ / "good.sng");
  const std::string dat = ReadAll(dir_ / "good.dat");
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
  };
  std::string flipped = dat;
  flipped[flipped.size() - 7] ^= 0x10;
  // Valid record files that break the game's rules: too short a song, no record 1, a bankroll that
  // is no number.
  const auto song_of = [&](int notes) {
    MakeSng(dir_ / "short.sng", notes);
    return ReadAll(dir_ / "short.sng");
  };
  const auto dat_with = [&](const std::vector<Scheme>& schemes, double bankroll) {
    MakeDat(dir_ / "odd.dat", schemes, bankroll);
    return ReadAll(dir_ / "odd.dat");
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"a truncated song", "TALVO.SNG", sng.substr(0, sng.size() - 3)},
      {"a flipped byte in the settings", "TALVO.DAT", flipped},
      {"the song file where the settings belong", "TALVO.DAT", sng},
      {"garbage", "TALVO.DAT", std::string(300, 'x')},
      {"an empty file", "TALVO.SNG", std::string()},
      {"a song of 141 notes", "TALVO.SNG", song_of(141)},
      {"a song of no notes", "TALVO.SNG", song_of(0)},
      {"settings of no records", "TALVO.DAT", dat_with({}, 100)},
      {"a bankroll of NaN", "TALVO.DAT", dat_with(kFiveSchemes, std::nan(""))},
      {"a bankroll of infinity", "TALVO.DAT", dat_with(kFiveSchemes, inf)},
      {"a bankroll of -infinity", "TALVO.DAT", dat_with({kFiveSchemes[0]}, -inf)},
  };
  // The window a damaged file gets, for each file's name: the one for garbage.
  std::map<std::string, Framebuffer> damaged;
  for (const char* name : {"TALVO.SNG", "TALVO.DAT"}) {
    fs::copy_file(dir_ / "good.sng", dir_ / "TALVO.SNG", fs::copy_options::overwrite_existing);
    fs::copy_file(dir_ / "good.dat", dir_ / "TALVO.DAT", fs::copy_options::overwrite_existing);
    { std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << "garbage"; }
    HeadlessBackend backend;
    Screen screen(backend);
    const std::vector<SorryWindow> windows = RunCatchingWindows(backend, screen, dir_);
    ASSERT_EQ(windows.size(), 1u);
    damaged[name] = windows[0].fb;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "TALVO.SNG");
    fs::remove(dir_ / "TALVO.DAT");
    fs::copy_file(dir_ / "good.sng", dir_ / "TALVO.SNG");
    fs::copy_file(dir_ / "good.dat", dir_ / "TALVO.DAT");
    { std::ofstream(dir_ / c.name, std::ios::binary | std::ios::trunc) << c.bytes; }
    const auto mtime = fs::last_write_time(dir_ / c.name);

    HeadlessBackend backend;
    Screen screen(backend);
    const std::vector<SorryWindow> windows = RunCatchingWindows(backend, screen, dir_);
    EXPECT_EQ(windows.size(), 1u);
    if (windows.size() != 1) continue;
    EXPECT_EQ(windows[0].at(276, 76), 3);
    EXPECT_GT(windows[0].Count(0, 263, 202, 400, 222), 30) << "the file's name";
    EXPECT_TRUE(windows[0].fb == damaged[c.name]) << "the window of a damaged " << c.name;
    EXPECT_EQ(ReadAll(dir_ / c.name), c.bytes);
    EXPECT_EQ(fs::last_write_time(dir_ / c.name), mtime);
    const Framebuffer& fb = screen.Pixels();
    EXPECT_EQ(std::count(fb.begin(), fb.end(), 0), static_cast<long>(fb.size()));
  }
}

TEST_F(StartupTest, RunTalvoEndsWithExitCodeZeroOnEveryPath) {
  EXPECT_EQ(RunTalvo(backend_, dir_), 0);  // both files missing
  MakeSng(dir_ / "TALVO.SNG");
  MakeDat(dir_ / "TALVO.DAT", kFiveSchemes);
  HeadlessBackend again(QuitOnTheFirstMenu(), {});
  EXPECT_EQ(RunTalvo(again, dir_), 0);
  EXPECT_EQ(CountIn(again, "input click 305 182"), 1);
}

// Quit writes record 1, and nothing else: TALVO.DAT carries the time it was saved, so that a backup
// sees the change, and TALVO.SNG is not opened again, so neither a link in its place (followed to
// the song kept elsewhere) nor a FIFO put there during play (which would hold an open for reading
// until someone writes to it) is touched.
TEST_F(StartupTest, QuittingWritesRecordOneAtItsOwnTimeAndLeavesTheSongAlone) {
  constexpr std::time_t kLongAgo = 1'000'000'000;  // 9 September 2001
  for (const bool fifo_during_play : {false, true}) {
    SCOPED_TRACE(fifo_during_play ? "a FIFO put in TALVO.SNG's place during play"
                                  : "TALVO.SNG a link to the song kept elsewhere");
    TempDir dir("quit-times");
    std::vector<Scheme> six = kFiveSchemes;
    six.push_back({"Mine", {7, 8, 9, 10, 11}});
    MakeDat(dir.path / "TALVO.DAT", six);
    const fs::path song = dir.path / "song.sng";
    MakeSng(song);
    fs::create_symlink(song, dir.path / "TALVO.SNG");
    const struct timespec old_times[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
    for (const fs::path& p : {dir.path / "TALVO.DAT", song})
      ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old_times, 0), 0);
    const std::time_t start = std::time(nullptr);

    HeadlessBackend backend;
    Screen screen(backend);
    Runtime rt(screen, dir.path);
    auto g = std::make_unique<Game>(rt);
    GameState& s = g->s;
    ASSERT_EQ(rt.OpenRecordFile(s.core.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
    ASSERT_EQ(rt.OpenRecordFile(s.core.DatFile, "TALVO.DAT", SettingsLayout()), kRecordDone);
    if (fifo_during_play) {
      fs::remove(dir.path / "TALVO.SNG");
      ASSERT_EQ(::mkfifo((dir.path / "TALVO.SNG").c_str(), 0644), 0);
    }
    rt.MoveToRecord(s.core.DatFile, RecordMove::To, 6);  // the current scheme's record
    rt.ReloadRecord(s.core.DatFile);
    s.core.Bankroll = 0.25;
    s.core.SoundOff = 1;
    s.core.HelpOff = 1;
    // Run apart, so that a Quit caught on the FIFO fails the test instead of holding it: a writer
    // opened after the wait lets such an open go.
    auto quit = std::async(std::launch::async, [&] { return SaveAndCloseDataFiles(*g); });
    if (quit.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "Quit is held by what is in TALVO.SNG's place";
      const int writer = ::open((dir.path / "TALVO.SNG").c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(quit.get(), kRecordDone);
    EXPECT_FALSE(s.core.DatFile.IsOpen());
    EXPECT_FALSE(s.core.SongFile.IsOpen());

    RecordFile dat;
    ASSERT_EQ(dat.Open(dir.path / "TALVO.DAT", SettingsLayout()), kRecordDone);
    ASSERT_EQ(dat.Count(), 6);
    dat.MoveFirst();
    dat.Reload();
    EXPECT_EQ(dat.GetReal(kFieldSre), 0.25);
    EXPECT_EQ(dat.GetInt(kFieldSound), 1);
    EXPECT_EQ(dat.GetInt(kFieldHelp), 1);
    EXPECT_EQ(dat.GetText(kFieldCName), "Talvo Classic") << "the scheme fields go back unchanged";
    EXPECT_EQ(dat.GetInt(kFieldCNum, 0), 42);
    dat.MoveTo(6);
    dat.Reload();
    EXPECT_EQ(dat.GetText(kFieldCName), "Mine");
    EXPECT_EQ(dat.GetReal(kFieldSre), 100.0) << "only record 1 is written";
    dat.Close();

    struct stat dat_st {
    }, song_st{}, place{};
    ASSERT_EQ(::stat((dir.path / "TALVO.DAT").c_str(), &dat_st), 0);
    ASSERT_EQ(::stat(song.c_str(), &song_st), 0);
    ASSERT_EQ(::lstat((dir.path / "TALVO.SNG").c_str(), &place), 0);
    EXPECT_GE(dat_st.st_mtime, start) << "TALVO.DAT keeps the time of its save";
    // (A file's time may be a tick ahead of time(), which reads a coarser clock.)
    EXPECT_LE(dat_st.st_mtime, std::time(nullptr) + 1);
    EXPECT_EQ(song_st.st_mtime, kLongAgo) << "the song is not touched";
    EXPECT_TRUE(fifo_during_play ? S_ISFIFO(place.st_mode) : S_ISLNK(place.st_mode))
        << "what is in TALVO.SNG's place stays";
  }
}

TEST_F(StartupTest, TheSystemEndingTheProgramDuringAWindowStillExitsZero) {
  MakeSng(dir_ / "TALVO.SNG");  // TALVO.DAT missing: its window waits five seconds
  InstallQuitSignals();
  std::raise(SIGTERM);
  ASSERT_TRUE(QuitSignalled());
  EXPECT_EQ(RunTalvo(backend_, dir_), 0);
  ResetQuitSignal();
  EXPECT_FALSE(fs::exists(dir_ / "TALVO.DAT"));
  EXPECT_EQ(CountLines("wait 5000"), 0) << "the first blocking call ended the run";
}

// The real window sleeps on the quit signal's pipe beside its events: a signal that came before the
// sleep began must still be there, one during the sleep must end it, and each of the three signals
// counts.
TEST(QuitSignalTest, ThePipeWakesASleeperAndKeepsASignalThatCameBefore) {
  InstallQuitSignals();
  const int fd = QuitSignalFd();
  ASSERT_GE(fd, 0);
  auto readable = [fd](int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN) != 0;
  };
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    ResetQuitSignal();
    EXPECT_FALSE(readable(0));
    EXPECT_FALSE(QuitSignalled());

    // Before the sleep: the pipe keeps it, however often it comes.
    std::raise(sig);
    std::raise(sig);
    EXPECT_TRUE(QuitSignalled());
    EXPECT_TRUE(readable(0));
    EXPECT_TRUE(readable(0)) << "looking does not use it up";

    // During a sleep with no end of its own (10 s here only so that a fault fails instead of
    // hanging): the sleeper wakes.
    ResetQuitSignal();
    bool woke = false;
    std::thread sleeper([&] { woke = readable(10000); });
    usleep(20000);
    kill(getpid(), sig);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(QuitSignalled());
  }
  ResetQuitSignal();
  EXPECT_FALSE(readable(0));
}

}  // namespace
}  // namespace talvo
