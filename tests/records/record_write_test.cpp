// Writing: every write replaces the whole file atomically and keeps its permission bits; a write
// the disk refuses leaves the file on disk whole and the records in memory as they are on disk.
// Removing a record is such a write too: the records after it move up, the position follows its
// record, and a refused removal changes nothing.
//
// The tests run as root, where permission bits do not stop a write. The failures are therefore
// made in ways that stop root too: a folder in the temporary file's place, and a file size limit
// (RLIMIT_FSIZE) below the new file's size. The read-only cases (folder, file) run in a child
// process that gives up root first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <sstream>

#include "child_process.h"
#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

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
    EXPECT_FALSE(HasTemporaries(path_));
  }

  TempDir dir_;
  fs::path folder_ = dir_ / "game";
  fs::path path_ = folder_ / "TALVO.DAT";
  std::string on_disk_;
  RecordFile file_;
};

// A dead copy's temporaries found at any write of a run, not only at its first: the folder is
// listed afresh at every write (its listing kept open from one write to the next and read again),
// so what appeared since the last write is seen, and the temporaries of another file are left.
TEST_F(WriteTest, EveryWriteRemovesTheTemporariesLeftSinceTheLast) {
  const fs::path other = folder_ / "TALVO.SNG.tmp.abcdef";
  WriteBytes(other, "another file's");
  for (const char* left :
       {"TALVO.DAT.tmp.abcdef", "TALVO.DAT.tmp.zz9zz9", "TALVO.DAT.tmp.000000"}) {
    SCOPED_TRACE(left);
    WriteBytes(folder_ / left, "left by a copy that died");
    ASSERT_TRUE(HasTemporaries(path_));
    ASSERT_EQ(ChangeRecordOne(), kRecordDone);
    EXPECT_FALSE(HasTemporaries(path_));
    EXPECT_TRUE(fs::exists(other));
  }
}

TEST_F(WriteTest, AWriteReplacesTheFileAndLeavesNoTemporary) {
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  ASSERT_EQ(ChangeRecordOne(), kRecordDone);
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
  EXPECT_FALSE(HasTemporaries(path_));
  // The file and the lock file its writes take, nothing else.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TALVO.DAT", "TALVO.DAT.lock"}));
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

// A folder where the lock file must go: the lock cannot be taken, for root as for anyone, and
// nothing is written without it.
TEST_F(WriteTest, RefusedWhenTheLockCannotBeTaken) {
  BlockWrites(path_);
  EXPECT_EQ(BothWritesRefused(), "");
  ExpectDiskUnchanged();
  EXPECT_TRUE(fs::is_directory(LockPathFor(path_)));  // not ours to remove
  fs::remove(LockPathFor(path_));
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
    return HasTemporaries(path) ? 2 : 0;
  });
  if (code == kSkipExit) GTEST_SKIP() << "cannot set a file size limit here";
  EXPECT_EQ(code, 0) << "1: a write was not refused or memory changed; 2: temporary left behind";
  ExpectDiskUnchanged();
  EXPECT_FALSE(HasTemporaries(path_));
  ExpectWritesWorkAgain();
}

// Whose the lock file is, is asked of the player the process is when it saves: a child that gives
// up root after its parent saved (and so asked once) makes its own lock file and saves again beside
// it, as the player it now is.
TEST_F(WriteTest, AChildThatBecomesAnotherUserSavesAsThatUser) {
  ASSERT_EQ(ChangeRecordOne(), kRecordDone);  // the parent's own save first
  const fs::path lock = folder_ / "TALVO.DAT.lock";
  ASSERT_TRUE(fs::remove(lock));
  const int code = RunInChild([&] {
    if (geteuid() != 0 || !BecomeUnprivileged()) return kSkipExit;
    if (ChangeRecordOne() != kRecordDone) return 1;  // makes the lock file, the child's own
    if (ChangeRecordOne() != kRecordDone) return 2;  // and takes it again
    return 0;
  });
  fs::remove(lock);
  if (code == kSkipExit) GTEST_SKIP() << "not root here: there is no other user to become";
  EXPECT_EQ(code, 0) << "1: the first save refused; 2: the child's own lock file refused";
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
  EXPECT_FALSE(HasTemporaries(path_));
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

// --- Removing a record ------------------------------------------------------------------------

// The shipped five records without record n.
std::vector<std::vector<uint8_t>> FiveWithout(int32_t n) {
  std::vector<std::vector<uint8_t>> records = FiveSchemes();
  records.erase(records.begin() + (n - 1));
  return records;
}

// A buffer that none of the records holds, so a test sees whether anything touched it.
void FillBufferWithMarker(RecordFile& file) {
  file.SetText(kFieldCName, "Marker");
  for (int i = 0; i < 5; ++i) file.SetInt(kFieldCNum, static_cast<int16_t>(60 - i), i);
  file.SetReal(kFieldSre, -3.75);
  file.SetInt(kFieldSound, 7);
  file.SetInt(kFieldHelp, 9);
}

TEST_F(WriteTest, RemovingMovesTheLaterRecordsUpAndThePositionWithItsRecord) {
  struct Case {
    int32_t remove, position, position_after;
  } cases[] = {
      // The first record.
      {1, 1, 1},
      {1, 3, 2},
      {1, 6, 5},
      // One in the middle: a position before it stays, on it names the next record, after it
      // follows its record.
      {3, 2, 2},
      {3, 3, 3},
      {3, 4, 3},
      {3, 6, 5},
      // The last one: a position on it becomes the end position.
      {5, 4, 4},
      {5, 5, 5},
      {5, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("remove " + std::to_string(c.remove) + " at position " +
                 std::to_string(c.position));
    ASSERT_EQ(RecordFile::Create(path_, SettingsLayout(), FiveSchemes()), kRecordDone);
    RecordFile file;
    ASSERT_EQ(file.Open(path_, SettingsLayout()), kRecordDone);
    file.MoveTo(c.position);
    FillBufferWithMarker(file);
    const std::vector<uint8_t> buffer = file.Buffer();

    ASSERT_EQ(file.Remove(c.remove), kRecordDone);
    const auto expected = FiveWithout(c.remove);
    ASSERT_EQ(file.Count(), 4);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(file.RecordBytes(n), expected[n - 1]) << "record " << n;
    EXPECT_EQ(file.Position(), c.position_after);
    EXPECT_EQ(file.Buffer(), buffer) << "the buffer is not the removal's business";

    // What the position names now: the record that followed the removed one, or the end.
    if (c.position_after <= 4) {
      ASSERT_EQ(file.Reload(), kRecordDone);
      EXPECT_EQ(file.Buffer(), expected[c.position_after - 1]);
    } else {
      EXPECT_EQ(file.Reload(), kRecordNoRecord);
    }

    // The file on the disk holds the same four records, and nothing else is left in the folder.
    RecordLayout layout;
    std::vector<std::vector<uint8_t>> on_disk;
    std::string why;
    ASSERT_EQ(ReadRecordFile(path_, layout, on_disk, &why, &SettingsLayout()), kRecordDone) << why;
    EXPECT_EQ(on_disk, expected);
    EXPECT_FALSE(HasTemporaries(path_));
  }
}

TEST_F(WriteTest, RemovingEveryRecordLeavesAnEmptyFileThatStillOpens) {
  file_.MoveTo(3);
  for (int left = 4; left >= 0; --left) {
    ASSERT_EQ(file_.Remove(1), kRecordDone);
    EXPECT_EQ(file_.Count(), left);
  }
  EXPECT_EQ(file_.Position(), 1);  // the end position of a file without records
  EXPECT_EQ(file_.Reload(), kRecordNoRecord);
  RecordFile check;
  ASSERT_EQ(check.Open(path_, SettingsLayout()), kRecordDone);
  EXPECT_EQ(check.Count(), 0);
  // The emptied file takes records again.
  file_.SetText(kFieldCName, "New");
  ASSERT_EQ(file_.Append(), kRecordDone);
  EXPECT_EQ(file_.Count(), 1);
}

TEST_F(WriteTest, RemovingARecordThatIsNotThereChangesNothing) {
  file_.MoveTo(4);
  FillBufferWithMarker(file_);
  const std::vector<uint8_t> buffer = file_.Buffer();
  for (int32_t n : {0, -1, 6, 7, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(file_.Remove(n), kRecordNoRecord);
    EXPECT_EQ(MemoryAsOnDisk(4), "");
    EXPECT_EQ(file_.Buffer(), buffer);
  }
  ExpectDiskUnchanged();
  RecordFile closed;
  EXPECT_EQ(closed.Remove(1), kRecordNotOpen);
}

TEST_F(WriteTest, ARefusedRemovalChangesNothing) {
  enum class How { TemporaryBlocked, ReadOnlyFolder, DiskFull };
  for (How how : {How::TemporaryBlocked, How::ReadOnlyFolder, How::DiskFull}) {
    SCOPED_TRACE(static_cast<int>(how));
    ASSERT_EQ(RecordFile::Create(path_, SettingsLayout(), FiveSchemes()), kRecordDone);
    on_disk_ = ReadBytes(path_);
    ASSERT_EQ(file_.Open(path_, SettingsLayout()), kRecordDone);
    file_.MoveTo(4);
    FillBufferWithMarker(file_);
    const std::vector<uint8_t> buffer = file_.Buffer();
    // Every kind of removal (before the position, on it, after it, the last record) gives an I/O
    // error, and the records in memory, the position and the buffer stay as they were.
    auto try_all = [&]() -> std::string {
      std::ostringstream wrong;
      for (int32_t n : {2, 4, 5}) {
        if (const uint8_t s = file_.Remove(n); s != kRecordIoError)
          wrong << "remove " << n << " gave " << +s << "; ";
        wrong << MemoryAsOnDisk(4);
        if (file_.Buffer() != buffer) wrong << "buffer changed; ";
      }
      return wrong.str();
    };

    if (how == How::TemporaryBlocked) {
      BlockWrites(path_);
      EXPECT_EQ(try_all(), "");
      fs::remove(LockPathFor(path_));
    } else {
      if (how == How::ReadOnlyFolder) {
        ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
      }
      const int code = RunInChild([&] {
        if (how == How::ReadOnlyFolder && !BecomeUnprivileged()) return kSkipExit;
        if (how == How::DiskFull) {
          // Smaller than the file without one record, so even the shorter file does not fit.
          signal(SIGXFSZ, SIG_IGN);
          const rlim_t limit = on_disk_.size() - SettingsLayout().record_size - 10;
          struct rlimit rl {
            limit, limit
          };
          if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return kSkipExit;
        }
        const std::string wrong = try_all();
        if (!wrong.empty()) fprintf(stderr, "%s\n", wrong.c_str());
        return wrong.empty() ? 0 : 1;
      });
      chmod(folder_.c_str(), 0777);
      if (code == kSkipExit) {
        ADD_FAILURE() << "could not make the write fail here";
        continue;
      }
      EXPECT_EQ(code, 0);
    }
    ExpectDiskUnchanged();
    EXPECT_FALSE(HasTemporaries(path_));

    // Once the obstacle is gone the same removal goes through.
    ASSERT_EQ(file_.Remove(2), kRecordDone);
    EXPECT_EQ(file_.Position(), 3);
    RecordLayout layout;
    std::vector<std::vector<uint8_t>> on_disk;
    ASSERT_EQ(ReadRecordFile(path_, layout, on_disk, nullptr, &SettingsLayout()), kRecordDone);
    EXPECT_EQ(on_disk, FiveWithout(2));
  }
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
