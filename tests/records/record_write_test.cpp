// Writing: every write replaces the whole file atomically and keeps its permission bits; a write
// the disk refuses leaves the file on disk whole and the records in memory as they are on disk.
//
// The tests run as root, where permission bits do not stop a write. The failures are therefore
// made in ways that stop root too: a folder in the temporary file's place, and a file size limit
// (RLIMIT_FSIZE) below the new file's size. The read-only cases (folder, file) run in a child
// process that gives up root first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

constexpr int kSkipExit = 77;  // the child could not set up its conditions

// Runs `body` in a child process; gives its exit code (0 = all its checks passed).
int RunInChild(const std::function<int()>& body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child's way to drop root: become "nobody" so that permission bits count.
bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_);
    chmod(folder_.c_str(), 0777);
    ASSERT_EQ(RecordFile::Create(path_, SettingsLayout(), FiveSchemes()), kRecordDone);
    chmod(path_.c_str(), 0666);
    on_disk_ = ReadBytes(path_);
    ASSERT_EQ(file_.Open(path_, SettingsLayout()), kRecordDone);
  }

  // The Quit change: a new bankroll into record 1.
  uint8_t ChangeRecordOne() {
    file_.MoveFirst();
    file_.Reload();
    file_.SetReal(kFieldSre, 12.5);
    return file_.Write();
  }
  // The Save change: a new scheme appended.
  uint8_t AppendScheme() {
    file_.MoveEnd();
    file_.SetText(kFieldCName, "Saved");
    return file_.Append();
  }

  // After a refused write: what must hold in memory. Gives "" or what went wrong.
  std::string MemoryAsOnDisk(int32_t position) {
    std::ostringstream wrong;
    if (file_.Count() != 5) wrong << "count " << file_.Count() << "; ";
    if (file_.Position() != position) wrong << "position " << file_.Position() << "; ";
    for (int n = 1; n <= 5; ++n)
      if (file_.RecordBytes(n) != FiveSchemes()[n - 1]) wrong << "record " << n << " changed; ";
    return wrong.str();
  }

  // Both kinds of write are refused, memory stays as on disk, and the caller's buffer is kept.
  std::string BothWritesRefused() {
    std::ostringstream wrong;
    if (const uint8_t s = ChangeRecordOne(); s != kRecordIoError)
      wrong << "write gave " << +s << "; ";
    if (file_.GetReal(kFieldSre) != 12.5) wrong << "buffer lost; ";
    wrong << MemoryAsOnDisk(1);
    file_.MoveFirst();
    if (file_.Reload() != kRecordDone || file_.GetReal(kFieldSre) != 100.0)
      wrong << "record 1 reads back changed; ";
    if (const uint8_t s = AppendScheme(); s != kRecordIoError)
      wrong << "append gave " << +s << "; ";
    if (file_.GetText(kFieldCName) != "Saved") wrong << "buffer lost; ";
    wrong << MemoryAsOnDisk(6);
    if (const uint8_t s = file_.Write(); s != kRecordIoError)  // at the end: an append
      wrong << "write at the end gave " << +s << "; ";
    wrong << MemoryAsOnDisk(6);
    return wrong.str();
  }

  void ExpectDiskUnchanged() {
    EXPECT_EQ(ReadBytes(path_), on_disk_);
    RecordFile check;
    EXPECT_EQ(check.Open(path_, SettingsLayout()), kRecordDone);
  }

  // Once the obstacle is gone the same file writes again, and disk and memory agree.
  void ExpectWritesWorkAgain() {
    ASSERT_EQ(ChangeRecordOne(), kRecordDone);
    ASSERT_EQ(AppendScheme(), kRecordDone);
    RecordFile check;
    ASSERT_EQ(check.Open(path_, SettingsLayout()), kRecordDone);
    ASSERT_EQ(check.Count(), 6);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(check.RecordBytes(n), file_.RecordBytes(n));
    EXPECT_FALSE(fs::exists(TempPathFor(path_)));
  }

  TempDir dir_;
  fs::path folder_ = dir_ / "game";
  fs::path path_ = folder_ / "TALVO.DAT";
  std::string on_disk_;
  RecordFile file_;
};

TEST_F(WriteTest, AWriteReplacesTheFileAndLeavesNoTemporary) {
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  ASSERT_EQ(ChangeRecordOne(), kRecordDone);
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
  EXPECT_FALSE(fs::exists(TempPathFor(path_)));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  RecordFile check;
  ASSERT_EQ(check.Open(path_, SettingsLayout()), kRecordDone);
  check.MoveFirst();
  ASSERT_EQ(check.Reload(), kRecordDone);
  EXPECT_EQ(check.GetReal(kFieldSre), 12.5);
}

TEST_F(WriteTest, PermissionBitsAreKept) {
  for (mode_t mode : {0600, 0640, 0604, 0660, 0755}) {
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    ASSERT_EQ(AppendScheme(), kRecordDone);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// A link to the file: the file it names is replaced, the link stays a link.
TEST_F(WriteTest, ALinkIsFollowed) {
  const fs::path link = dir_ / "LINK.DAT";
  fs::create_symlink(path_, link);
  RecordFile f;
  ASSERT_EQ(f.Open(link, SettingsLayout()), kRecordDone);
  f.SetText(kFieldCName, "Via link");
  ASSERT_EQ(f.Append(), kRecordDone);
  EXPECT_TRUE(fs::is_symlink(link));
  RecordFile check;
  ASSERT_EQ(check.Open(path_, SettingsLayout()), kRecordDone);
  EXPECT_EQ(check.Count(), 6);
}

// A folder where the temporary file must go: creating it fails, for root as for anyone.
TEST_F(WriteTest, RefusedWhenTheTemporaryCannotBeCreated) {
  fs::create_directory(TempPathFor(path_));
  EXPECT_EQ(BothWritesRefused(), "");
  ExpectDiskUnchanged();
  EXPECT_TRUE(fs::is_directory(TempPathFor(path_)));  // not ours to remove
  fs::remove(TempPathFor(path_));
  ExpectWritesWorkAgain();
}

// The disk takes only part of the new file (a file size limit, like a full disk): the partial
// temporary is removed and the old file stays.
TEST_F(WriteTest, RefusedWhenTheDiskTakesOnlyPartOfTheFile) {
  const std::string path = path_.string();
  const int code = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = on_disk_.size() - 10;
    struct rlimit rl {
      limit, limit
    };
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return kSkipExit;
    const std::string wrong = BothWritesRefused();
    if (!wrong.empty()) {
      fprintf(stderr, "%s\n", wrong.c_str());
      return 1;
    }
    return fs::exists(TempPathFor(path)) ? 2 : 0;
  });
  if (code == kSkipExit) GTEST_SKIP() << "cannot set a file size limit here";
  EXPECT_EQ(code, 0) << "1: a write was not refused or memory changed; 2: temporary left behind";
  ExpectDiskUnchanged();
  EXPECT_FALSE(fs::exists(TempPathFor(path_)));
  ExpectWritesWorkAgain();
}

TEST_F(WriteTest, RefusedInAReadOnlyFolder) {
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  const int code = RunInChild([&] {
    if (!BecomeUnprivileged()) return kSkipExit;
    const std::string wrong = BothWritesRefused();
    if (!wrong.empty()) fprintf(stderr, "%s\n", wrong.c_str());
    return wrong.empty() ? 0 : 1;
  });
  chmod(folder_.c_str(), 0777);
  if (code == kSkipExit) GTEST_SKIP() << "cannot give up root here, so the folder stays writable";
  EXPECT_EQ(code, 0);
  ExpectDiskUnchanged();
  EXPECT_FALSE(fs::exists(TempPathFor(path_)));
  ExpectWritesWorkAgain();
}

// A file its owner made read-only is not replaced, although the folder would allow it.
TEST_F(WriteTest, RefusedForAReadOnlyFile) {
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  const int code = RunInChild([&] {
    if (!BecomeUnprivileged()) return kSkipExit;
    const std::string wrong = BothWritesRefused();
    if (!wrong.empty()) fprintf(stderr, "%s\n", wrong.c_str());
    return wrong.empty() ? 0 : 1;
  });
  if (code == kSkipExit) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 0);
  ExpectDiskUnchanged();
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// The folder is gone (a removed game folder): nothing to write into, nothing created anywhere.
TEST_F(WriteTest, RefusedWhenTheFolderIsGone) {
  fs::remove_all(folder_);
  EXPECT_EQ(ChangeRecordOne(), kRecordIoError);
  EXPECT_EQ(MemoryAsOnDisk(1), "");
  EXPECT_FALSE(fs::exists(folder_));
}

TEST(WriteFileAtomicallyTest, CreatesANewFileAndReplacesAnOldOne) {
  TempDir dir;
  const auto path = dir / "NEW.BIN";
  std::string why;
  ASSERT_EQ(WriteFileAtomically(path, "first", &why), kRecordDone) << why;
  EXPECT_EQ(ReadBytes(path), "first");
  ASSERT_EQ(WriteFileAtomically(path, "second, longer", &why), kRecordDone) << why;
  EXPECT_EQ(ReadBytes(path), "second, longer");
  ASSERT_EQ(WriteFileAtomically(path, "", &why), kRecordDone) << why;
  EXPECT_EQ(ReadBytes(path), "");
  fs::create_directory(dir / "A.DIR");
  EXPECT_EQ(WriteFileAtomically(dir / "A.DIR", "x", &why), kRecordIoError);
  EXPECT_TRUE(fs::is_directory(dir / "A.DIR"));
}

}  // namespace
}  // namespace talvo
