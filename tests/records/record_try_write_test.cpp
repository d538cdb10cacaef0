// Trying a write without making it (RecordFile::TryWrite): what the game does at the start, so that
// a folder that will take no save is told then and not at Quit. The try must say a write will fail
// exactly when the write does, give the system's reason, and leave the file, its time and the
// folder as they were (the lock file aside, which the first write makes and leaves).
//
// The tests run as root, where permission bits do not stop a write: each case is made in a child
// process, which gives up root where the bits are to count, sets a file size limit, or mounts a
// small file system of its own (read-only, or full) where the machine lets it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

struct Case {
  const char* what;
  // Makes the game's folder (and TALVO.DAT in it, with FiveSchemes) and the condition, in the
  // child; false when the condition cannot be made here.
  std::function<bool(const fs::path& folder)> make;
  const char* why;  // what the try says; "" when the write works
};

// The data file made in `folder`, both open to everyone, as the tests of writes have them.
bool MakeDataFile(const fs::path& folder) {
  fs::create_directories(folder);
  chmod(folder.c_str(), 0777);
  const fs::path dat = folder / "TALVO.DAT";
  if (RecordFile::Create(dat, SettingsLayout(), FiveSchemes()) != kRecordDone) return false;
  return chmod(dat.c_str(), 0666) == 0;
}

// In the child: the try, then the write it speaks for. Gives "" or what went wrong.
std::string TryThenWrite(const fs::path& folder, const char* expected) {
  const fs::path dat = folder / "TALVO.DAT";
  std::ostringstream wrong;
  RecordFile file;
  if (file.Open(dat, SettingsLayout()) != kRecordDone) return "the file does not open";
  const std::string bytes = ReadBytes(dat);
  struct stat before {};
  stat(dat.c_str(), &before);

  std::string why = "(not set)";
  const auto started = std::chrono::steady_clock::now();
  const uint8_t tried = file.TryWrite(&why);
  if (std::chrono::steady_clock::now() - started > std::chrono::seconds(2))
    wrong << "the try waited; ";
  const bool works = *expected == '\0';
  if (tried != (works ? kRecordDone : kRecordIoError)) wrong << "the try gave " << +tried << "; ";
  if (!works && why != expected) wrong << "the reason is \"" << why << "\"; ";
  struct stat after {};
  stat(dat.c_str(), &after);
  if (ReadBytes(dat) != bytes) wrong << "the try changed the file; ";
  if (after.st_ino != before.st_ino || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
      after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
    wrong << "the try replaced or touched the file; ";
  if (HasTemporaries(dat)) wrong << "the try left a temporary; ";
  if (works) {
    struct stat lock {};
    if (lstat(LockPathFor(dat).c_str(), &lock) != 0 || !S_ISREG(lock.st_mode))
      wrong << "no lock file after the try; ";
  }

  // The write the try spoke for: record 1 with a new bankroll.
  file.MoveFirst();
  file.Reload();
  file.SetReal(kFieldSre, 12.5);
  const uint8_t written = file.Write();
  if ((written == kRecordDone) != works) wrong << "the write gave " << +written << "; ";
  if (!works && ReadBytes(dat) != bytes) wrong << "the refused write changed the file; ";
  return wrong.str();
}

// Each case in a child of its own: 0 when all held, kSkipExit when it could not be made.
int RunCase(const fs::path& folder, const Case& c) {
  return RunInChild([&] {
    if (!c.make(folder)) return kSkipExit;
    const std::string wrong = TryThenWrite(folder, c.why);
    if (!wrong.empty()) std::fprintf(stderr, "%s: %s\n", c.what, wrong.c_str());
    return wrong.empty() ? 0 : 1;
  });
}

TEST(TryWrite, SaysAWriteWillFailExactlyWhenItDoesAndWhy) {
  const Case cases[] = {
      {"a folder that takes writes", MakeDataFile, ""},
      {"a lock file another player made, read-only to us, in a folder we may write",
       [](const fs::path& folder) {
         if (!MakeDataFile(folder)) return false;
         const fs::path lock = LockPathFor(folder / "TALVO.DAT");
         WriteBytes(lock, "");
         return chmod(lock.c_str(), 0444) == 0 && BecomeUnprivileged();
       },
       ""},
      {"a folder in the lock file's place (even root is stopped)",
       [](const fs::path& folder) {
         if (!MakeDataFile(folder)) return false;
         BlockWrites(folder / "TALVO.DAT");
         return true;
       },
       "TALVO.DAT.lock is not a regular file"},
      {"a FIFO in the lock file's place, never waited on",
       [](const fs::path& folder) {
         return MakeDataFile(folder) &&
                mkfifo(LockPathFor(folder / "TALVO.DAT").c_str(), 0666) == 0;
       },
       "TALVO.DAT.lock is not a regular file"},
      {"a file size limit below the file's size (as a disk that takes only part of it)",
       [](const fs::path& folder) {
         if (!MakeDataFile(folder)) return false;
         signal(SIGXFSZ, SIG_IGN);
         const rlim_t limit = ReadBytes(folder / "TALVO.DAT").size() - 10;
         const struct rlimit rl { limit, limit };
         return setrlimit(RLIMIT_FSIZE, &rl) == 0;
       },
       "File too large"},
      {"a folder we may not write, no lock file yet",
       [](const fs::path& folder) {
         return MakeDataFile(folder) && chmod(folder.c_str(), 0555) == 0 && BecomeUnprivileged();
       },
       "Permission denied"},
      {"a folder we may not write, the lock file there and ours to write: the temporary stops it",
       [](const fs::path& folder) {
         if (!MakeDataFile(folder)) return false;
         const fs::path lock = LockPathFor(folder / "TALVO.DAT");
         WriteBytes(lock, "");
         return chmod(lock.c_str(), 0666) == 0 && chmod(folder.c_str(), 0555) == 0 &&
                BecomeUnprivileged();
       },
       "Permission denied"},
      {"a file its owner made read-only, in a folder we may write",
       [](const fs::path& folder) {
         return MakeDataFile(folder) && chmod((folder / "TALVO.DAT").c_str(), 0444) == 0 &&
                BecomeUnprivileged();
       },
       "Permission denied"},
  };
  TempDir dir("try-write");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = RunCase(dir / std::to_string(++n), c);
    if (code == kSkipExit) ADD_FAILURE() << "the condition could not be made here";
    EXPECT_EQ(code, 0) << "(what went wrong is on standard error)";
  }
}

// A read-only file system and a full disk, each a small tmpfs of the child's own; skipped where
// the machine lets no one mount.
TEST(TryWrite, SaysSoOnAReadOnlyFileSystemAndAFullDisk) {
  const Case cases[] = {
      {"a read-only file system",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         return MountScratchDisk(folder, "size=256k") && MakeDataFile(folder) &&
                MakeScratchDiskReadOnly(folder);
       },
       "Read-only file system"},
      {"a full disk",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         if (!MountScratchDisk(folder, "size=64k") || !MakeDataFile(folder)) return false;
         // The rest of the disk filled: the file stays, a copy of it finds no room.
         const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
         const std::string block(4096, 'x');
         while (write(fd, block.data(), block.size()) > 0) {
         }
         while (write(fd, block.data(), 1) > 0) {
         }
         close(fd);
         return true;
       },
       "No space left on device"},
  };
  TempDir dir("try-write-disk");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = RunCase(dir / std::to_string(++n), c);
    if (code == kSkipExit) GTEST_SKIP() << "no file system can be mounted here (" << c.what << ")";
    EXPECT_EQ(code, 0) << "(what went wrong is on standard error)";
  }
}

}  // namespace
}  // namespace talvo
