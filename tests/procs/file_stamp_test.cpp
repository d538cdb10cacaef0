/*
 * Runs the DOS-style open, stamp and close procedures on real files in a temporary directory and
 * checks the status, the handle and the file times they leave. A handle passes by reference from
 * Open through SetStamp to Close, and a failed open has to overwrite it. Stamps are local wall
 * time while expected results are UTC, so the tests that check a stamped time fix TZ before they
 * stamp. Permission failures need a child process under another user or the immutable attribute,
 * because root passes ordinary permission checks.
 */
#include "procs/file_stamp.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_game.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// Sets TZ for the life of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The value is copied into a string because the setenv below may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // localtime_r need not look at TZ itself, so the C library is told here to read the new value.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // A TZ that was not set before is removed again, which gives later tests the system's own
      // zone.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// timegm reads the fields as UTC whatever TZ says, so expected values do not move with
// ScopedTimeZone. std::tm counts years from 1900 and months from 0: August 1993 goes in as 93 and
// 7.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

// A local date and time as DOS keeps it. Seconds are counted in pairs, so two_seconds runs from 0
// to 29 and 29 stands for second 58.
struct Stamp {
  int16_t year;
  uint8_t month, day, hour, minute, two_seconds;
};

// Wall time with no zone: 8:00 UTC under UTC0, but 5:00 UTC under kEastern.
constexpr Stamp kQuitStamp{1993, 8, 1, 8, 0, 0};

class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override { t_.emplace(HeadlessBackend::Options{}, dir_); }
  void TearDown() override {
    // The game goes first, then the immutable flags. The flags must be cleared before dir_ is
    // destroyed, since an immutable file cannot be deleted. TearDown also runs after a failed
    // ASSERT.
    t_.reset();
    for (const fs::path& p : immutable_) SetImmutable(p, false);
  }

  Game& g() { return t_->g; }

  // The default time lies in 2001, a year that no stamp here uses, so an untouched file can be
  // told from a stamped one.
  fs::path MakeFile(const std::string& name, std::time_t mtime = Utc(2001, 1, 1, 12, 0, 0)) {
    const fs::path p = dir_ / name;
    // The unnamed stream is closed at the end of this statement. Were it still open, its late
    // write would change the time that SetTimes sets next.
    std::ofstream(p) << "data";
    SetTimes(p, mtime);
    return p;
  }
  // Returns void because ASSERT_EQ needs that. Access and modification time get the same whole
  // second.
  static void SetTimes(const fs::path& p, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
  static std::time_t ModTime(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return st.st_mtime;
  }
  static std::time_t AccessTime(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return st.st_atime;
  }

  uint8_t Open(const char* name, int16_t& handle, int16_t mode) {
    // No test expects 0, so a call that leaves the status unset is noticed.
    uint8_t status = 0;
    FileOpenDos(g().ForProcs(), Text(name), handle, mode, status);
    return status;
  }
  uint8_t SetStamp(int16_t& handle, Stamp s) {
    uint8_t status = 0;
    // The procedure takes the stamp from the smallest unit to the largest, the reverse of the
    // order in Stamp.
    FileSetStamp(g().ForProcs(), handle, s.two_seconds, s.minute, s.hour, s.day, s.month, s.year,
                 status);
    return status;
  }
  uint8_t Close(int16_t& handle) {
    uint8_t status = 0;
    FileCloseDos(g().ForProcs(), handle, status);
    return status;
  }

  // The immutable attribute: even root may not open such a file for writing. false when this file
  // system or these privileges do not allow it.
  bool SetImmutable(const fs::path& p, bool on) {
    // Reading is enough for these ioctls, and an immutable file could not be opened for writing to
    // clear the flag.
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      // One bit changes in the flags just read; the file's other attributes are written back as
      // they were.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // Recorded when the flag is really set. TearDown calls this with `on` false while it loops
    // over immutable_, so the vector must not grow on that path.
    if (ok && on) immutable_.push_back(p);
    return ok;
  }

  TempDir dir_{"procs"};  // others may look in (the read-only case)
  // Optional, so that SetUp can build it on dir_ and TearDown can drop it before the directory
  // goes.
  std::optional<TestGame> t_;
  std::vector<fs::path> immutable_;
};

// --- Stamping ------------------------------------------------------------------------------------

struct StampCase {
  const char* name;
  const char* tz;
  Stamp stamp;
  // The moment at which clocks in tz show the stamp.
  std::time_t expected_utc;
};

// Cases print by name in test listings.
void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.name;
}

class FileStampCases : public FileStampTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(FileStampCases, TheFileListsWithThatLocalDateAndTime) {
  const StampCase& c = GetParam();
  ScopedTimeZone tz(c.tz);
  const fs::path file = MakeFile("TALVO.DAT");
  int16_t handle = 0;
  ASSERT_EQ(Open("TALVO.DAT", handle, 1), 1);
  // DOS gives handles 0 to 4 to the standard devices, so a file's handle starts at 5.
  EXPECT_GE(handle, 5);
  EXPECT_EQ(SetStamp(handle, c.stamp), 1);
  EXPECT_EQ(Close(handle), 1);

  // Read after the close, so a close that changed the times would show up too.
  EXPECT_EQ(ModTime(file), c.expected_utc);
  EXPECT_EQ(AccessTime(file), c.expected_utc);
  // As a directory listing shows it, in local time.
  const std::time_t mtime = ModTime(file);
  std::tm local{};
  ASSERT_NE(localtime_r(&mtime, &local), nullptr);
  EXPECT_EQ(local.tm_year + 1900, c.stamp.year);
  EXPECT_EQ(local.tm_mon + 1, c.stamp.month);
  EXPECT_EQ(local.tm_mday, c.stamp.day);
  EXPECT_EQ(local.tm_hour, c.stamp.hour);
  EXPECT_EQ(local.tm_min, c.stamp.minute);
  EXPECT_EQ(local.tm_sec, 2 * c.stamp.two_seconds);
}

// A zone with summer time, written out so that no zone database is needed.
constexpr const char* kEastern = "EET-2EEST,M3.5.0/3,M10.5.0/4";

// Winter time is two hours ahead, so 8:00 becomes 6:00 UTC. The last two cases are the ends of the
// DOS range: the year is held in seven bits from 1980, which reach 1980 + 127 = 2107.
INSTANTIATE_TEST_SUITE_P(
    Moments, FileStampCases,
    ::testing::Values(
        StampCase{"QuitStampUtc", "UTC0", kQuitStamp, Utc(1993, 8, 1, 8, 0, 0)},
        // 1 August is summer time there: three hours ahead of UTC.
        StampCase{"QuitStampSummerTime", kEastern, kQuitStamp, Utc(1993, 8, 1, 5, 0, 0)},
        StampCase{"WinterTime", kEastern, Stamp{1993, 1, 15, 8, 0, 0}, Utc(1993, 1, 15, 6, 0, 0)},
        StampCase{"TwoSecondCount", "UTC0", Stamp{2000, 2, 29, 23, 59, 29},
                  Utc(2000, 2, 29, 23, 59, 58)},
        StampCase{"FirstDosYear", "UTC0", Stamp{1980, 1, 1, 0, 0, 0}, Utc(1980, 1, 1, 0, 0, 0)},
        StampCase{"LastDosYear", "UTC0", Stamp{2107, 12, 31, 23, 59, 29},
                  Utc(2107, 12, 31, 23, 59, 58)}),
    [](const auto& info) { return std::string(info.param.name); });

// 1979 would need a year count of -1 and 2108 a count of 128, which seven bits cannot hold. A
// refusal leaves both the file time and the handle alone: the close still succeeds.
TEST_F(FileStampTest, YearsOutsideTheDosRangeAreRefused) {
  const fs::path file = MakeFile("TALVO.SNG");
  const std::time_t before = ModTime(file);
  int16_t handle = 0;
  ASSERT_EQ(Open("TALVO.SNG", handle, 1), 1);
  for (int16_t year : {int16_t{1979}, int16_t{2108}, int16_t{-1}}) {
    EXPECT_EQ(SetStamp(handle, Stamp{year, 8, 1, 8, 0, 0}), 2) << year;
  }
  EXPECT_EQ(Close(handle), 1);
  EXPECT_EQ(ModTime(file), before);
}

TEST_F(FileStampTest, WritableModesOpenAndStampToo) {
  ScopedTimeZone tz("UTC0");
  for (int16_t mode : {int16_t{2}, int16_t{3}}) {
    // Made anew in each round, which puts the time back to 2001; otherwise the second mode could
    // pass on the first one's stamp.
    const fs::path file = MakeFile("TALVO.DAT");
    int16_t handle = 0;
    ASSERT_EQ(Open("TALVO.DAT", handle, mode), 1) << mode;
    EXPECT_EQ(SetStamp(handle, kQuitStamp), 1);
    EXPECT_EQ(Close(handle), 1);
    EXPECT_EQ(ModTime(file), Utc(1993, 8, 1, 8, 0, 0));
  }
}

// --- Failed opens and stale handles --------------------------------------------------------------

TEST_F(FileStampTest, MissingFileGivesTwoAndMarksTheHandleInvalid) {
  int16_t handle = 7;  // left over from before
  EXPECT_EQ(Open("NOSUCH.DAT", handle, 1), 2);
  EXPECT_EQ(handle, kNoDosHandle);
}

// If the failed open left its handle variable alone, the stamp and close meant for the missing
// file would hit the song file.
TEST_F(FileStampTest, QuitSequenceWithAMissingFileTouchesNoOtherFile) {
  ScopedTimeZone tz("UTC0");
  const fs::path song = MakeFile("TALVO.SNG");
  const std::time_t song_before = ModTime(song);

  int16_t sng = 0, dat = 0;
  ASSERT_EQ(Open("TALVO.SNG", sng, 1), 1);
  dat = sng;  // the variable still holds a handle that names the open song file
  EXPECT_EQ(Open("TALVO.DAT", dat, 1), 2);
  EXPECT_NE(dat, sng);

  // Stamping and closing with what the failed open left must fail and leave the song file alone.
  EXPECT_EQ(SetStamp(dat, Stamp{2005, 5, 5, 5, 5, 5}), 2);
  EXPECT_EQ(ModTime(song), song_before);
  EXPECT_EQ(Close(dat), 3);

  // The song file is still open under its own handle.
  EXPECT_EQ(SetStamp(sng, kQuitStamp), 1);
  EXPECT_EQ(Close(sng), 1);
  EXPECT_EQ(ModTime(song), Utc(1993, 8, 1, 8, 0, 0));
}

TEST_F(FileStampTest, HandlesThatNameNoOpenFileFail) {
  const fs::path file = MakeFile("TALVO.SNG");
  const std::time_t before = ModTime(file);
  int16_t open_handle = 0;
  ASSERT_EQ(Open("TALVO.SNG", open_handle, 1), 1);
  for (int16_t h : {int16_t{-1}, int16_t{0}, int16_t{4}, int16_t(open_handle + 1), int16_t{13},
                    int16_t{99}, int16_t{-32768}}) {
    // A copy, so that the message names the handle tried, whatever the calls leave in the
    // variable.
    int16_t handle = h;
    EXPECT_EQ(SetStamp(handle, kQuitStamp), 2) << h;
    EXPECT_EQ(Close(handle), 3) << h;
  }
  EXPECT_EQ(ModTime(file), before);
  EXPECT_EQ(Close(open_handle), 1);
  // For a handle that names no open file, closing gives 3 where stamping gives 2.
  EXPECT_EQ(Close(open_handle), 3);  // closed already
  EXPECT_EQ(SetStamp(open_handle, kQuitStamp), 2);
  EXPECT_EQ(ModTime(file), before);
}

TEST_F(FileStampTest, OtherFailuresOfOpen) {
  MakeFile("TALVO.DAT");
  fs::create_directory(dir_ / "SYSTEM");
  const struct {
    const char* name;
    int16_t mode;
    uint8_t status;
  } cases[] = {
      {"TALVO.DAT", 0, 2},  // access codes DOS does not know
      {"TALVO.DAT", 4, 2}, {"", 1, 2},
      {"SYSTEM", 1, 3},  // a directory
      {"SYSTEM", 3, 3},    {"NODIR/TALVO.DAT", 1, 2},
  };
  for (const auto& c : cases) {
    // Starts as a plausible file handle, to show that each failure overwrites it.
    int16_t handle = 5;
    EXPECT_EQ(Open(c.name, handle, c.mode), c.status) << c.name << " mode " << c.mode;
    EXPECT_EQ(handle, kNoDosHandle) << c.name;
  }
}

TEST_F(FileStampTest, TooManyOpenFilesGivesFour) {
  MakeFile("TALVO.DAT");
  std::vector<int16_t> handles;
  for (;;) {
    int16_t h = 0;
    const uint8_t status = Open("TALVO.DAT", h, 1);
    if (status != 1) {
      EXPECT_EQ(status, 4);
      EXPECT_EQ(h, kNoDosHandle);
      break;
    }
    // The same file may be open many times, but each open must get a handle of its own.
    for (int16_t other : handles) ASSERT_NE(h, other);
    handles.push_back(h);
    // Ends the test if opens never run out.
    ASSERT_LE(handles.size(), 64u);
  }
  EXPECT_EQ(handles.size(), g().procs.dos_files.size());

  // A closed handle makes room again.
  int16_t freed = handles[2];
  EXPECT_EQ(Close(freed), 1);
  int16_t again = 0;
  EXPECT_EQ(Open("TALVO.DAT", again, 1), 1);
  for (size_t i = 0; i < handles.size(); ++i) {
    // Entry 2 is closed already; the handle from the reopening takes its place, whether or not the
    // number is the same.
    int16_t h = i == 2 ? again : handles[i];
    EXPECT_EQ(Close(h), 1);
  }
}

// --- Read-only files -----------------------------------------------------------------------------

// Opens the file in a child process that runs as an ordinary user (root passes every permission
// check); gives the status, or nullopt when the child could not become that user.
std::optional<uint8_t> OpenAsOrdinaryUser(const fs::path& dir, const char* name, int16_t mode) {
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // The group changes first, because a process that has given up root may no longer change it.
    // Exit code 100 is none of the statuses expected here and reports a failed switch.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    TestGame t(HeadlessBackend::Options{}, dir);
    int16_t handle = 0;
    uint8_t status = 0;
    FileOpenDos(t.g.ForProcs(), Text(name), handle, mode, status);
    if (status == 1) {
      uint8_t closed = 0;
      FileCloseDos(t.g.ForProcs(), handle, closed);
    }
    // Leaves at once with the status as exit code. Returning would carry on the test run in a
    // second process.
    _exit(status);
  }
  int wstatus = 0;
  // A failed wait, a child killed by a signal and a failed switch all count as no answer, not as a
  // status.
  if (waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) == 100) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(WEXITSTATUS(wstatus));
}

TEST_F(FileStampTest, ReadOnlyFileOpenedForWritingGivesThree) {
  const fs::path file = MakeFile("TALVO.SNG");
  fs::permissions(file, fs::perms(0444));
  // The file may be read but not written: mode 1 opens it, while modes 2 and 3 ask for write
  // access and get 3.
  const struct {
    int16_t mode;
    uint8_t status;
  } cases[] = {{1, 1}, {2, 3}, {3, 3}};
  for (const auto& c : cases) {
    const std::optional<uint8_t> status = OpenAsOrdinaryUser(dir_, "TALVO.SNG", c.mode);
    ASSERT_TRUE(status.has_value()) << "could not run the open as an ordinary user";
    EXPECT_EQ(*status, c.status) << "mode " << c.mode;
  }
  // Not found stays not found for that user too.
  EXPECT_EQ(OpenAsOrdinaryUser(dir_, "NOSUCH.SNG", 3), std::optional<uint8_t>(2));
}

TEST_F(FileStampTest, ImmutableFileOpenedForWritingGivesThreeEvenForRoot) {
  const fs::path file = MakeFile("TALVO.SNG");
  if (!SetImmutable(file, true)) {
    GTEST_SKIP() << "this file system or these privileges do not allow the immutable attribute";
  }
  int16_t handle = 0;
  EXPECT_EQ(Open("TALVO.SNG", handle, 3), 3);
  EXPECT_EQ(handle, kNoDosHandle);
  EXPECT_EQ(Open("TALVO.SNG", handle, 2), 3);
  // Immutable stops writing, not reading, so mode 1 succeeds and replaces the invalid handle that
  // the failures left.
  EXPECT_EQ(Open("TALVO.SNG", handle, 1), 1);
  EXPECT_EQ(Close(handle), 1);
}

}  // namespace
}  // namespace talvo
