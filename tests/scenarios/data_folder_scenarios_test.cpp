// The game's folder while the game plays, with talvo-headless: the folder swapped for a link in
// the middle of a session (the script's `stop` holds the game while the test swaps it) keeps every
// later save in the folder the game opened; a folder that is not the player's is refused at the
// start; Quit waits for another copy stopped in its save, and gives up when the program is ended;
// and the saves along the way give way to such a copy.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "child_process.h"
#include "platform/records/layouts.h"
#include "platform/records/record_file.h"
#include "scenario_util.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// Another copy of the game, stopped (as Ctrl+Z or a debugger stops it) in the middle of its Quit:
// its record 1, with a bankroll of $555, is written but not yet in place, and it holds TALVO.DAT's
// lock until it is let go on. Gives its process id.
pid_t StopACopyInItsSave(const fs::path& dat) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    RecordFile f;
    if (f.Open(dat, SettingsLayout()) != kRecordDone) _exit(2);
    WriteHookForTests = [] { raise(SIGSTOP); };
    f.MoveFirst();
    f.Reload();
    f.SetReal(kFieldSre, 555.0);
    _exit(f.Write() == kRecordDone ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return -1;
  return pid;
}

class DataFolderTest : public ScenarioTest {
 protected:
  // talvo-headless started on `folder` with the script, beside the test; its log in run.log.
  pid_t Start(const fs::path& folder, const std::string& script) {
    std::ofstream(dir_ / "run.script") << script;
    return StartProgram(
        {(kBin / "talvo-headless").string(), "--log", (dir_ / "run.log").string(), "--shots",
         (dir_ / "shots").string(), folder.string(), (dir_ / "run.script").string()},
        dir_ / "run.err");
  }
  std::string RunErrors() const { return ReadAll(dir_ / "run.err"); }
  // The game on the first betting menu (the script's first `stop`), and another copy stopped in
  // its Quit, holding the lock (StopACopyInItsSave); then the game goes on to its Quit. Gives both,
  // or -1s.
  struct TwoCopies {
    pid_t game = -1, stopped = -1;
  };
  TwoCopies QuitBesideAStoppedCopy(const std::string& script) {
    TwoCopies copies;
    copies.game = Start(GameDir(), script);
    int code = -1;
    if (copies.game < 0 || !WaitUntilStopped(copies.game, 60, &code)) {
      ADD_FAILURE() << "the game did not reach its `stop`: it ended with " << code;
      return {};
    }
    copies.stopped = StopACopyInItsSave(Dat());
    kill(copies.game, SIGCONT);
    return copies;
  }
  // A folder with the shipped files, as a player's other folder would hold them.
  fs::path ShippedFolder(const std::string& name) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    for (const char* file : {"TALVO.DAT", "TALVO.SNG"}) fs::copy_file(kBin / file, folder / file);
    return folder;
  }
};

// What the folder holds: its records, and whether any of the game's own files other than the two
// data files are in it (the lock file, a temporary).
struct Held {
  std::vector<std::vector<uint8_t>> records;
  bool game_files = false;
};
Held WhatIsIn(const fs::path& folder) {
  Held held;
  RecordLayout layout;
  EXPECT_EQ(ReadRecordFile(folder / "TALVO.DAT", layout, held.records), kRecordDone) << folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    held.game_files = held.game_files || (name != "TALVO.DAT" && name != "TALVO.SNG");
  }
  return held;
}

std::string SchemeName(const std::vector<uint8_t>& record) {
  return std::string(reinterpret_cast<const char*>(record.data()));
}

// The betting menu with help switched off (so that record 1 changes), then `stop`; then, once the
// test has swapped the folder, "Options", "Random", "Save Color" as "Evening", "Play Game" and
// Quit: two saves, the new scheme appended and record 1 at Quit.
constexpr const char* kSwapScript =
    "wait 1000\nclick 322 229\nclick 322 253\nkey Esc\n"
    "stop\n"
    "wait 1000\nclick 203 182\nwait 1000\nclick 453 300\nclick 547 300\ntype Evening\nkey Enter\n"
    "wait 1000\nclick 359 300\nwait 1000\nclick 305 182\n";

// While the game plays, the folder it was given is swapped for a link to another folder that holds
// data files of its own (what any program, or another user with the right to, could do). The saves
// after the swap go into the folder the game opened, now under another name; the other folder is
// left exactly as it was, no lock file or temporary made in it. So too when the folder the player
// named was reached through a link of the player's own (a linked parent, or the folder itself a
// link): such links are followed once, at the start.
TEST_F(DataFolderTest, AFolderSwappedForALinkDuringPlayKeepsEverySave) {
  struct Case {
    const char* what;
    // Makes what the game is given, from the game's folder; gives the path to give it.
    std::function<fs::path(const fs::path& game)> give;
    // The swap, while the game is stopped: what is at the path given now leads to `other`. Gives
    // where the folder the game opened is now.
    std::function<fs::path(const fs::path& given, const fs::path& other)> swap;
  };
  // The folder moved away under another name and a link to `other` put in its place.
  const auto move_away = [](const fs::path& given, const fs::path& other) {
    const fs::path was = fs::canonical(given).string() + "-was";
    fs::rename(fs::canonical(given), was);
    fs::create_directory_symlink(other, given);
    return was;
  };
  const Case cases[] = {
      {"the folder itself swapped", [](const fs::path& game) { return game; }, move_away},
      {"a folder reached through a linked parent, swapped",
       [this](const fs::path& game) {
         fs::create_directory_symlink(game.parent_path(), dir_ / "via");
         return dir_ / "via" / game.filename();
       },
       move_away},
      {"the player's link to the folder pointed elsewhere",
       [this](const fs::path& game) {
         fs::create_directory_symlink(game, dir_ / "mine");
         return dir_ / "mine";
       },
       [](const fs::path& given, const fs::path& other) {
         const fs::path game = fs::canonical(given);
         fs::remove(given);
         fs::create_directory_symlink(other, given);
         return game;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshGame();  // the test's folder emptied, the game's folder as shipped
    const fs::path other = ShippedFolder("other");
    const std::string other_dat = ReadAll(other / "TALVO.DAT");

    const fs::path given = c.give(GameDir());
    const pid_t pid = Start(given, kSwapScript);
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(WaitUntilStopped(pid, 60, &code)) << "ended with " << code << ": " << RunErrors();
    // The game opened its folder; where it is now, under whatever name, is where its saves go.
    const fs::path now_at = c.swap(given, other);
    ASSERT_EQ(fs::canonical(given), fs::canonical(other));
    kill(pid, SIGCONT);
    ASSERT_EQ(WaitForExit(pid, 60), 0) << RunErrors();

    const Held kept = WhatIsIn(now_at);
    EXPECT_EQ(kept.records.size(), 6u) << "the scheme saved after the swap is not in its file";
    EXPECT_EQ(SchemeName(kept.records.back()), "Evening");
    RecordFile first;
    ASSERT_EQ(first.Open(now_at / "TALVO.DAT", SettingsLayout()), kRecordDone);
    first.Reload();
    EXPECT_EQ(first.GetInt(kFieldHelp), 1) << "Quit's record 1 did not reach the player's file";
    EXPECT_TRUE(ReadAll(other / "TALVO.DAT") == other_dat) << "the other folder's file was written";
    EXPECT_FALSE(WhatIsIn(other).game_files) << "a lock file or a temporary in the other folder";
  }
}

// The whole program on a folder that is not the player's own. Run as a player who is not root
// ("nobody", when the test runs as root): a folder of root's that everyone may write in is refused,
// the "Sorry" window shown until a key, and the game ends there, the data files as they were and no
// lock file made; a folder of root's that the player may not write in is root's, whom every player
// trusts, and only gets the start's "cannot save" window, the game playing on. Run as root: a folder
// that belongs to another user is refused too.
TEST_F(DataFolderTest, AFolderThatIsNotThePlayersIsRefusedAtTheStart) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    mode_t mode;
    bool as_nobody;  // the game run as "nobody" when the test is root (else as the test's user)
    bool give_away;  // the folder given to "nobody"
    bool refused;    // else the game plays on, unable to save
    bool needs_root;
  };
  const Case cases[] = {
      {"a folder of root's that everyone may write in, for another player", 0777, true, false, true,
       false},
      {"a folder of root's that the player may not write in", 0755, true, false, false, true},
      {"a folder of another user's, for root", 0755, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !root) {
      std::printf("skipped, the test not being root: %s\n", c.what);
      continue;
    }
    FreshGame();
    // What the game writes besides its data files, where any player may write it.
    TempDir outputs("not-players-out");
    chmod(outputs.path.c_str(), 0777);
    ASSERT_EQ(chmod(GameDir().c_str(), c.mode), 0);
    if (c.give_away) {
      ASSERT_EQ(chown(GameDir().c_str(), 65534, 65534), 0);
    }

    std::ofstream(outputs / "run.script")
        << (c.refused ? "wait 1000\nshot refused\nkey Enter\n"
                      : "wait 1000\nkey Enter\n" + ReadAll(kScripts / "quit_first_menu.script") +
                            "wait 1000\nkey Enter\n");
    chmod((outputs / "run.script").c_str(), 0644);
    std::vector<std::string> argv{(kBin / "talvo-headless").string(), "--log",
                                  (outputs / "run.log").string(),     "--shots",
                                  (outputs / "shots").string(),       GameDir().string(),
                                  (outputs / "run.script").string()};
    if (root && c.as_nobody) {
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const pid_t pid = StartProgram(argv, outputs / "run.err");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, 60), 0) << ReadAll(outputs / "run.err");

    const std::vector<LogLine> log = ReadLog(outputs / "run.log");
    int warnings = 0, scheme_palettes = 0;
    for (const LogLine& line : log) {
      warnings += line.event == "tone 200 200";
      scheme_palettes += line.event == "palette 0 42 14 14 4 0 63 63 27 63 0 63 42 14 62 63";
    }
    if (!c.refused) {
      EXPECT_EQ(scheme_palettes, 1) << "the game did not go on to its screens";
      EXPECT_EQ(warnings, 2) << "the start's \"cannot save\" window and Quit's";
      continue;
    }
    EXPECT_EQ(scheme_palettes, 0) << "the game went on to its screens";
    EXPECT_EQ(warnings, 1) << "the window's warning";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().event, "exit 0");
    EXPECT_EQ(log[log.size() - 3].event, "input key 28 13") << "the window waited for the key";
    const Shot shot = ReadShot(outputs / "shots" / "refused.png");
    ASSERT_TRUE(shot.ok);
    EXPECT_TRUE(SameColor(shot.at(276, 76), EgaToRgb(14))) << "the window's heading band";
    EXPECT_EQ(ReadAll(Dat()), dat_before_) << "TALVO.DAT as it was";
    EXPECT_FALSE(fs::exists(LockPathFor(Dat()))) << "a lock file made";
  }
}

// Help switched off on the welcome screen (which the game saves at once), "Play Game", Esc at once
// on the first card back; `stop` on the first betting menu, while the test stops another copy in
// its save; then Quit. The shot is taken when the game next looks for input, which the waiting
// window does.
constexpr const char* kQuitScript =
    "wait 1000\nclick 322 229\nclick 322 253\nkey Esc\nstop\n"
    "wait 1000\nclick 305 182\nshot waiting\n";

// The waiting window in a shot, over the card table as Quit left it: its white inside, the text in
// it, and the table's upper panel around it (where a "Sorry" window would have its frame).
void ExpectTheWaitingWindow(const Shot& shot) {
  ASSERT_TRUE(shot.ok);
  int white = 0, ink = 0;
  for (int y = 98; y <= 133; ++y) {
    for (int x = 116; x <= 363; ++x) {
      const Rgb c = shot.at(x, y);
      white += c.r == 255 && c.g == 255 && c.b == 255;
      ink += c.r == 0 && c.g == 0 && c.b == 0;
    }
  }
  EXPECT_GT(white, 5000) << "no window's inside";
  EXPECT_GT(ink, 150) << "no text in it";
  EXPECT_TRUE(SameColor(shot.at(60, 60), EgaToRgb(14))) << "the upper panel around it";
  EXPECT_TRUE(SameColor(shot.at(120, 100), Rgb{255, 255, 255})) << "the window's inside";
}

double BankrollIn(const fs::path& dat) {
  RecordFile f;
  EXPECT_EQ(f.Open(dat, SettingsLayout()), kRecordDone);
  f.Reload();
  return f.GetReal(kFieldSre);
}

// Quit while another copy is stopped in its Quit, holding the lock longer than any save waits
// during play (10 s): Quit waits, with its window, and once that copy goes on and lets the lock go
// its own save goes through, after the other's (the game's $100.00 in record 1, not the $555).
TEST_F(DataFolderTest, QuitWaitsForACopyStoppedInItsSaveAndSavesOnceItGoesOn) {
  const TwoCopies copies = QuitBesideAStoppedCopy(kQuitScript);
  ASSERT_GT(copies.stopped, 0);
  // Past the wait of a save during play, and still waiting.
  std::this_thread::sleep_for(std::chrono::seconds(11));
  int ended = 0;
  EXPECT_EQ(waitpid(copies.game, &ended, WNOHANG), 0)
      << "the game ended before the other copy went on";
  kill(copies.stopped, SIGCONT);
  int status = 0;
  ASSERT_EQ(waitpid(copies.stopped, &status, 0), copies.stopped);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's save failed";
  EXPECT_EQ(WaitForExit(copies.game, 60), 0) << RunErrors();

  EXPECT_EQ(BankrollIn(Dat()), 100.0) << "Quit's record 1 is not the last one saved";
  int warnings = 0;
  for (const LogLine& line : ReadLog(dir_ / "run.log")) warnings += line.event == "tone 200 200";
  EXPECT_EQ(warnings, 0) << "a save refused and told";
  ExpectTheWaitingWindow(ReadShot(dir_ / "shots" / "waiting.png"));
}

// The game's window closed, or the system ending the program, while Quit waits: the wait ends
// there, long before its minute is out and while the other copy still holds the lock; the game
// exits 0, its Quit not saved (the file holds what the other copy saves once it goes on). The
// script's second `stop` holds the game in the wait, its window up, while the signal is sent.
TEST_F(DataFolderTest, TheSystemEndingTheProgramEndsQuitsWait) {
  const TwoCopies copies = QuitBesideAStoppedCopy(std::string(kQuitScript) + "stop\n");
  ASSERT_GT(copies.stopped, 0);
  int code = -1;
  ASSERT_TRUE(WaitUntilStopped(copies.game, 60, &code)) << "ended with " << code << RunErrors();
  ExpectTheWaitingWindow(ReadShot(dir_ / "shots" / "waiting.png"));
  kill(copies.game, SIGTERM);
  kill(copies.game, SIGCONT);
  EXPECT_EQ(WaitForExit(copies.game, 30), 0) << "the wait did not end on SIGTERM";
  kill(copies.stopped, SIGCONT);
  int status = 0;
  ASSERT_EQ(waitpid(copies.stopped, &status, 0), copies.stopped);
  EXPECT_EQ(BankrollIn(Dat()), 555.0) << "the game wrote record 1 without the lock, or after it";
  EXPECT_FALSE(HasTemporaries(Dat()));
}

// Three deals of "$.25" and "1 Ticket", a card of each suit, the results' banner once the fanfare
// is over. The clock seeds the draws, so the same deals win the same in every run.
std::string ThreeDeals() {
  std::string s;
  for (int d = 0; d < 3; ++d) {
    s += "wait 1000\nclick 203 62\nclick 305 62\nwait 1000\n";
    for (int x : {80, 161, 242, 323})
      s += "click " + std::to_string(x) + " " + std::to_string(25 + 14 * d) + "\n";
    s += "key Ctrl+T\nwait 20000\nkey Enter\n";
  }
  return s;
}

// Deals played while another copy is stopped in its save, holding the lock: each deal's save gives
// way at once rather than freezing the game for the write's whole wait, and says nothing (no copy
// refused anything); once the other copy goes on, Quit saves what the deals left, the same
// bankroll as the same deals played alone.
TEST_F(DataFolderTest, DealsBesideACopyStoppedInItsSaveNeitherWaitNorTell) {
  const std::string start = "clock 1234\nwait 1000\nclick 322 229\nclick 322 253\nkey Esc\n";
  const std::string quit = "wait 1000\nclick 305 182\n";

  const fs::path alone = ShippedFolder("alone");
  const pid_t reference = Start(alone, start + ThreeDeals() + quit);
  ASSERT_EQ(WaitForExit(reference, 60), 0) << RunErrors();
  const double expected = BankrollIn(alone / "TALVO.DAT");
  // A losing ticket's sound begins with the warning's tone: what the deals sound alone.
  const auto warnings = [this] {
    int n = 0;
    for (const LogLine& line : ReadLog(dir_ / "run.log")) n += line.event == "tone 200 200";
    return n;
  };
  const int warnings_alone = warnings();
  ASSERT_NE(expected, 100.0) << "the deals changed nothing: the test shows nothing";

  const TwoCopies copies =
      QuitBesideAStoppedCopy(start + "stop\n" + ThreeDeals() + "stop\n" + quit);
  ASSERT_GT(copies.stopped, 0);
  const auto went_on = std::chrono::steady_clock::now();
  int code = -1;
  ASSERT_TRUE(WaitUntilStopped(copies.game, 60, &code)) << "ended with " << code << RunErrors();
  // Each save waiting out the write's own wait would take three times that.
  EXPECT_LT(std::chrono::steady_clock::now() - went_on, std::chrono::milliseconds(kLockWaitMs))
      << "the deals waited for the other copy's lock";
  EXPECT_EQ(BankrollIn(Dat()), 100.0) << "a deal's save written under the other copy's lock";

  kill(copies.stopped, SIGCONT);
  int status = 0;
  ASSERT_EQ(waitpid(copies.stopped, &status, 0), copies.stopped);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's save failed";
  kill(copies.game, SIGCONT);
  EXPECT_EQ(WaitForExit(copies.game, 60), 0) << RunErrors();
  EXPECT_EQ(BankrollIn(Dat()), expected) << "Quit did not save what the deals left";
  EXPECT_EQ(warnings(), warnings_alone) << "a save that gave way was told as refused";
}

}  // namespace
}  // namespace talvo
