// Two copies of the game on one folder, and what else may happen to a data file while the game
// runs: copies that save at the same moment keep each other's saves, a copy stopped in the middle
// of its write harms neither the other's save nor the next start, a link put in the file's place
// is replaced and never followed, the folder swapped for a link keeps the saves, a FIFO is refused
// without waiting on it, and a temporary file left behind that nobody may remove blocks nothing.
//
// The copies are child processes that open the file first (so each holds the file as it was) and
// then make their change at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

// The changes a copy makes: what the game does at Quit, at "Save Color" and in the colour editor.
enum class Change { Quit, Save, Remove };

// Record 6, a saved scheme that a copy may remove.
std::vector<uint8_t> Victim() {
  return SettingsRecord("Victim", {9, 19, 29, 39, 49}, 0, 0, 0);
}
std::vector<std::vector<uint8_t>> SixRecords() {
  auto records = FiveSchemes();
  records.push_back(Victim());
  return records;
}

// Makes the change on an open file; gives its status.
uint8_t Make(RecordFile& f, Change change, const std::string& name, double bankroll) {
  switch (change) {
    case Change::Quit:
      f.MoveFirst();
      f.Reload();
      f.SetReal(kFieldSre, bankroll);
      return f.Write();
    case Change::Save:
      f.MoveEnd();
      f.SetText(kFieldCName, name);
      return f.Append();
    case Change::Remove:
      return f.Remove(6);
  }
  return 0;
}

// A copy of the game: opens the file, waits for the start signal on `go`, makes its change and
// exits with 0, or 1 when the change was refused.
pid_t StartCopy(const fs::path& path, int go, Change change, const std::string& name,
                double bankroll) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  RecordFile f;
  if (f.Open(path, SettingsLayout()) != kRecordDone) _exit(2);
  char byte;
  if (read(go, &byte, 1) != 1) _exit(3);
  _exit(Make(f, change, name, bankroll) == kRecordDone ? 0 : 1);
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool HasScheme(const std::vector<std::vector<uint8_t>>& records, const std::string& name) {
  return std::any_of(records.begin(), records.end(), [&](const std::vector<uint8_t>& r) {
    return std::string(reinterpret_cast<const char*>(r.data())) == name;
  });
}

double BankrollOf(const std::vector<uint8_t>& record) {
  double v;
  std::memcpy(&v, record.data() + 32, 8);
  return v;
}

// Pairs of copies racing, each pair on a fresh file, while a third process keeps reading it as a
// starting copy would. Counts what was lost: a save missing afterwards, a change refused, a read
// that found no whole file.
TEST(TwoCopies, RacingSavesAreAllKept) {
  struct Pair {
    Change a, b;
  };
  const Pair kinds[] = {{Change::Save, Change::Save},
                        {Change::Save, Change::Quit},
                        {Change::Remove, Change::Save},
                        {Change::Remove, Change::Quit}};
  constexpr int kPairs = 300;
  int lost = 0, refused = 0, torn = 0;
  TempDir dir;
  const fs::path path = dir / "TALVO.DAT";
  for (int i = 0; i < kPairs; ++i) {
    const Pair& kind = kinds[i % 4];
    ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), SixRecords()), kRecordDone);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const std::string name_a = "A" + std::to_string(i), name_b = "B" + std::to_string(i);
    const double bankroll = 1000.0 + i;
    const pid_t a = StartCopy(path, go[0], kind.a, name_a, bankroll);
    const pid_t b = StartCopy(path, go[0], kind.b, name_b, bankroll);
    // The reader: a start of the game while the two write, again and again.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    std::fflush(nullptr);
    const pid_t reader = fork();
    if (reader == 0) {
      close(stop[1]);
      fcntl(stop[0], F_SETFL, O_NONBLOCK);
      int bad = 0;
      char byte;
      int reads = 0;
      do {
        RecordLayout layout;
        std::vector<std::vector<uint8_t>> records;
        if (ReadRecordFile(path, layout, records, nullptr, &SettingsLayout()) != kRecordDone) ++bad;
      } while (read(stop[0], &byte, 1) != 0 && ++reads < 100000);
      _exit(std::min(bad, 100));
    }
    close(stop[0]);
    ASSERT_EQ(write(go[1], "ab", 2), 2);
    close(go[0]);
    close(go[1]);
    const int code_a = ExitCode(a), code_b = ExitCode(b);
    close(stop[1]);  // the reader sees the end of the pipe and stops
    torn += ExitCode(reader);
    ASSERT_TRUE(code_a <= 1 && code_b <= 1) << "a copy failed to start: " << code_a << code_b;
    refused += (code_a != 0) + (code_b != 0);

    RecordLayout layout;
    std::vector<std::vector<uint8_t>> records;
    if (ReadRecordFile(path, layout, records, nullptr, &SettingsLayout()) != kRecordDone) {
      ++torn;
      continue;
    }
    bool kept = true;
    for (const auto& [change, name] : {std::pair{kind.a, name_a}, std::pair{kind.b, name_b}}) {
      if (change == Change::Save) kept = kept && HasScheme(records, name);
      if (change == Change::Quit) kept = kept && BankrollOf(records[0]) == bankroll;
      if (change == Change::Remove) kept = kept && !HasScheme(records, "Victim");
    }
    lost += !kept;
    EXPECT_FALSE(HasTemporaries(path)) << "pair " << i;
  }
  std::printf("%d racing pairs: %d lost, %d refused, %d torn reads\n", kPairs, lost, refused, torn);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(torn, 0);
}

// A copy stopped between making its temporary and renaming it (a test hook stops it there): a
// start meanwhile reads the file whole, as it was; the other copy's save waits for it and goes
// through when it goes on, or at once when it dies there; nothing is left behind.
TEST(TwoCopies, ACopyStoppedInItsWriteHarmsNeither) {
  for (const bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "the stopped copy is killed" : "the stopped copy goes on");
    TempDir dir;
    const fs::path path = dir / "TALVO.DAT";
    ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
    std::fflush(nullptr);
    const pid_t stopped = fork();
    if (stopped == 0) {
      RecordFile f;
      if (f.Open(path, SettingsLayout()) != kRecordDone) _exit(2);
      WriteHookForTests = [] { raise(SIGSTOP); };
      _exit(Make(f, Change::Save, "Stopped", 0) == kRecordDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status));

    RecordFile start;  // the next start, while it is stopped
    ASSERT_EQ(start.Open(path, SettingsLayout()), kRecordDone);
    EXPECT_EQ(start.Count(), 5);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = StartCopy(path, go[0], Change::Save, "Other", 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (dies) {
      kill(stopped, SIGKILL);
      EXPECT_EQ(ExitCode(stopped), 128 + SIGKILL);
    } else {
      kill(stopped, SIGCONT);
      EXPECT_EQ(ExitCode(stopped), 0) << "the stopped copy's save was refused";
    }
    EXPECT_EQ(ExitCode(other), 0) << "the other copy's save was refused";
    close(go[0]);
    close(go[1]);

    RecordFile next;
    ASSERT_EQ(next.Open(path, SettingsLayout()), kRecordDone) << "the next start finds damage";
    std::vector<std::vector<uint8_t>> records;
    for (int n = 1; n <= next.Count(); ++n) records.push_back(next.RecordBytes(n));
    EXPECT_TRUE(HasScheme(records, "Other"));
    EXPECT_EQ(HasScheme(records, "Stopped"), !dies);
    EXPECT_EQ(next.Count(), dies ? 6 : 7);
    EXPECT_FALSE(HasTemporaries(path)) << "the dead copy's temporary is removed by the next write";
  }
}

// A write told how to wait for the lock (as Quit's is) while another copy is stopped in its write:
// it waits as long as it is told, calling `waiting` between its tries with the time waited so
// far; it is refused as busy at the end, ends at once with nothing written when `waiting` throws
// (the player quitting), and goes through as soon as the other copy goes on and lets the lock go.
TEST(TwoCopies, AWriteWaitsForTheLockAsItIsToldAndCanBeEnded) {
  enum class Then { RunsOut, Thrown, OtherGoesOn };
  for (const Then then : {Then::RunsOut, Then::Thrown, Then::OtherGoesOn}) {
    SCOPED_TRACE(static_cast<int>(then));
    TempDir dir;
    const fs::path path = dir / "TALVO.DAT";
    ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
    RecordFile f;
    ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
    std::fflush(nullptr);
    const pid_t stopped = fork();
    if (stopped == 0) {
      RecordFile copy;
      if (copy.Open(path, SettingsLayout()) != kRecordDone) _exit(2);
      WriteHookForTests = [] { raise(SIGSTOP); };
      _exit(Make(copy, Change::Save, "Stopped", 0) == kRecordDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::string before = ReadBytes(path);

    struct Thrown {};
    int calls = 0, last = -1;
    bool in_order = true, let_go = false;
    LockWait wait;
    wait.limit_ms = 400;
    wait.waiting = [&](int waited_ms) {
      ++calls;
      in_order = in_order && waited_ms >= last && waited_ms <= 400;
      last = waited_ms;
      if (waited_ms < 100) return;
      if (then == Then::Thrown) throw Thrown{};
      if (then == Then::OtherGoesOn && !let_go) {
        let_go = true;
        kill(stopped, SIGCONT);
      }
    };
    f.MoveFirst();
    f.Reload();
    f.SetReal(kFieldSre, 77.0);
    uint8_t written = 0;
    bool threw = false;
    try {
      written = f.Write(wait);
    } catch (const Thrown&) {
      threw = true;
    }
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(in_order) << "the time waited went back, or past the limit";
    if (then != Then::OtherGoesOn) {
      EXPECT_EQ(ReadBytes(path), before) << "written without the lock";
      kill(stopped, SIGCONT);
    }
    EXPECT_EQ(ExitCode(stopped), 0) << "the other copy's save";
    RecordFile check;
    ASSERT_EQ(check.Open(path, SettingsLayout()), kRecordDone);
    EXPECT_EQ(check.Count(), 6) << "the other copy's scheme";
    switch (then) {
      case Then::RunsOut:
        EXPECT_EQ(written, kRecordBusy);
        EXPECT_GE(last, 300) << "it gave up early";
        EXPECT_EQ(BankrollOf(check.RecordBytes(1)), 100.0);
        break;
      case Then::Thrown:
        EXPECT_TRUE(threw);
        EXPECT_EQ(BankrollOf(check.RecordBytes(1)), 100.0);
        break;
      case Then::OtherGoesOn:
        EXPECT_EQ(written, kRecordDone);
        EXPECT_EQ(BankrollOf(check.RecordBytes(1)), 77.0);
        break;
    }
    // Whatever way it ended, the lock is not held: the next write takes it at once.
    LockWait no_wait;
    no_wait.limit_ms = 0;
    f.MoveFirst();
    f.Reload();
    EXPECT_EQ(f.Write(no_wait), kRecordDone);
  }
}

// While the game runs, TALVO.DAT is replaced by a link to another file: every kind of write
// replaces the link with the data file and leaves the link's target as it was.
TEST(FileSwapped, ALinkPutInThePlaceOfTheFileIsReplacedNotFollowed) {
  for (Change change : {Change::Quit, Change::Save, Change::Remove}) {
    SCOPED_TRACE(static_cast<int>(change));
    TempDir dir;
    const fs::path path = dir / "TALVO.DAT", target = dir / "precious.txt";
    ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), SixRecords()), kRecordDone);
    WriteBytes(target, "not the game's\n");
    chmod(target.c_str(), 0600);
    RecordFile f;
    ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
    fs::remove(path);
    fs::create_symlink(target, path);

    ASSERT_EQ(Make(f, change, "Saved", 55.5), kRecordDone);
    EXPECT_EQ(ReadBytes(target), "not the game's\n") << "the link's target was written";
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is still there";
    RecordFile check;
    ASSERT_EQ(check.Open(path, SettingsLayout()), kRecordDone);
    EXPECT_EQ(check.Count(), change == Change::Save ? 7 : change == Change::Remove ? 5 : 6);
    EXPECT_FALSE(HasTemporaries(path));
  }
}

// While the game runs, the folder it opened is renamed and a link to another folder, with a data
// file of its own, put in its place: every kind of write, and the read again of the file, still
// find the file in the folder the game opened; the other folder gets nothing, not even a lock file.
TEST(FolderSwapped, EveryWriteGoesToTheFolderTheGameOpened) {
  for (Change change : {Change::Quit, Change::Save, Change::Remove}) {
    SCOPED_TRACE(static_cast<int>(change));
    TempDir dir;
    const fs::path game = dir / "game", moved = dir / "moved", other = dir / "other";
    fs::create_directories(game);
    fs::create_directories(other);
    ASSERT_EQ(RecordFile::Create(game / "TALVO.DAT", SettingsLayout(), SixRecords()), kRecordDone);
    ASSERT_EQ(RecordFile::Create(other / "TALVO.DAT", SettingsLayout(), FiveSchemes()),
              kRecordDone);
    const std::string other_bytes = ReadBytes(other / "TALVO.DAT");
    RecordFile f;
    ASSERT_EQ(f.Open(game / "TALVO.DAT", SettingsLayout()), kRecordDone);
    fs::rename(game, moved);
    fs::create_directory_symlink(other, game);

    ASSERT_EQ(f.Refresh(), kRecordDone);
    EXPECT_EQ(f.Count(), 6) << "read again from the other folder";
    ASSERT_EQ(Make(f, change, "Saved", 55.5), kRecordDone);
    EXPECT_EQ(ReadBytes(other / "TALVO.DAT"), other_bytes) << "the other folder's file was written";
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1)
        << "the lock file or a temporary made in the other folder";
    RecordFile check;
    ASSERT_EQ(check.Open(moved / "TALVO.DAT", SettingsLayout()), kRecordDone);
    EXPECT_EQ(check.Count(), change == Change::Save ? 7 : change == Change::Remove ? 5 : 6);
    if (change == Change::Quit) {
      EXPECT_EQ(BankrollOf(check.RecordBytes(1)), 55.5);
    }
    EXPECT_TRUE(fs::exists(LockPathFor(moved / "TALVO.DAT")));
    EXPECT_FALSE(HasTemporaries(moved / "TALVO.DAT"));
  }
}

// A file that is not a regular file is refused at once, as damaged, and left alone: a FIFO (which
// a plain open would wait on for a writer), a folder, a device.
TEST(FileSwapped, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  const fs::path fifo = dir / "FIFO.DAT", folder = dir / "FOLDER.DAT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(folder);
  for (const fs::path& path : {fifo, folder, fs::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    const int code = RunInChild([&] {
      alarm(5);  // a wait on the FIFO ends the child, not the test
      RecordFile f;
      const uint8_t opened = f.Open(path, SettingsLayout());
      RecordLayout layout;
      std::vector<std::vector<uint8_t>> records;
      const uint8_t read = ReadRecordFile(path, layout, records);
      return opened == kRecordDamaged && read == kRecordDamaged ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << (code == 128 + SIGALRM ? "hung on the open" : "not refused as damaged");
  }
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A temporary file left by an earlier crash that the player may not remove: a folder of that
// name (which not even root can unlink), and a file owned by someone else in a sticky folder.
// Every save goes through all the same, and what cannot be removed is left where it is.
TEST(FileSwapped, AStaleTemporaryThatCannotBeRemovedBlocksNoSave) {
  for (const bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "another user's file in a sticky folder" : "a folder");
    TempDir dir;
    const fs::path game = dir / "game", path = game / "TALVO.DAT";
    fs::create_directory(game);
    ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), SixRecords()), kRecordDone);
    chmod(path.c_str(), 0666);
    const fs::path stale = game / "TALVO.DAT.tmp";
    if (sticky) {
      // The player's own TALVO.DAT (in a sticky folder only its owner may rename over it).
      if (geteuid() == 0 && chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP();
      chmod(game.c_str(), 01777);
      WriteBytes(stale, "left by a crash");
      chmod(stale.c_str(), 0644);
    } else {
      fs::create_directories(stale / "inside");
    }
    const int code = RunInChild([&] {
      if (sticky && !BecomeUnprivileged()) return kSkipExit;
      RecordFile f;
      if (f.Open(path, SettingsLayout()) != kRecordDone) return 2;
      for (Change change : {Change::Quit, Change::Save, Change::Remove}) {
        if (Make(f, change, "Saved", 12.0) != kRecordDone) return 3 + static_cast<int>(change);
      }
      return 0;
    });
    if (code == kSkipExit) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(code, 0) << "3: Quit refused, 4: Save refused, 5: Remove refused";
    EXPECT_TRUE(fs::exists(stale));
    RecordFile check;
    ASSERT_EQ(check.Open(path, SettingsLayout()), kRecordDone);
    EXPECT_EQ(check.Count(), 6);  // one saved, one removed
  }
}

}  // namespace
}  // namespace talvo
