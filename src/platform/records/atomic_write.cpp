// Whole files replaced atomically, and the write lock of a data file. See atomic_write.h.
#include "platform/records/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/records/failure_reason.h"
#include "platform/records/record_format.h"

namespace talvo {
namespace {

using record_detail::ErrnoText;
using record_detail::Fail;

// The names a data file's write uses beside it: its temporaries' beginning and its lock file.
std::string TempPrefix(std::string_view name) {
  return std::string(name) + ".tmp.";
}
std::string LockName(std::string_view name) {
  return std::string(name) + ".lock";
}

// Makes what was written through the descriptor durable. In a web page the folder lives in memory,
// and the backend stores it in the browser once the whole change is made (FilesEnd); Emscripten's
// own fsync would store the whole folder at every call, waiting on the browser in the middle of it.
int Flush(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  return 0;
#else
  return ::fsync(fd);
#endif
}

// The process's id, asked once and again in a child made by fork: it only makes the names of two
// copies' temporaries less likely to meet (O_EXCL is what keeps them apart), and it cannot change
// while the process lives.
std::atomic<pid_t> g_process_id{0};
pid_t ProcessId() {
  static const bool asked_again_after_fork =
      ::pthread_atfork(nullptr, nullptr, [] { g_process_id.store(0); }) == 0;
  (void)asked_again_after_fork;
  pid_t pid = g_process_id.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = ::getpid();
    g_process_id.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

// A name for a temporary of the file `name` in the folder that no file has yet, created with
// O_EXCL (so never a link followed and never another copy's temporary): gives its descriptor, or -1
// with errno set.
int CreateTemporary(const Folder& folder, std::string_view name, std::string& temp) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    uint64_t x = static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(ProcessId()) << 40) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    std::string suffix(6, 'a');
    for (char& c : suffix) {
      c = kLetters[x % 36];
      x /= 36;
    }
    temp = TempPrefix(name) + suffix;
    const int fd = ::openat(folder.Fd(), temp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

uint8_t IoError(std::string* why, std::string reason) {
  Fail(why, std::move(reason));
  return kRecordIoError;
}

// What failed in writing a temporary, in two words, and errno then.
struct WriteFailure {
  const char* what = nullptr;
  int error = 0;
};

// A temporary of the file `name` made (O_EXCL) in the folder with `mode` (when >= 0) and `bytes`
// written to it and flushed (unless told not to), as every write makes one: its descriptor, still open, and its name in
// `temp`; or -1 with what failed in `failure` and nothing left behind.
int WriteTemporary(const Folder& folder, std::string_view name, std::string_view bytes, int mode,
                   std::string& temp, WriteFailure& failure, bool flush = true) {
  const int fd = CreateTemporary(folder, name, temp);
  if (fd < 0) {
    failure = {"cannot create the temporary file", errno};
    return -1;
  }
  auto give_up = [&](const char* what) {
    failure = {what, errno};
    ::close(fd);
    ::unlinkat(folder.Fd(), temp.c_str(), 0);
    return -1;
  };
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
    return give_up("cannot set the permissions");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up("cannot write");  // EFBIG past a file size limit, ENOSPC, ...
    }
    done += static_cast<size_t>(n);
  }
  if (flush && Flush(fd) != 0) return give_up("cannot flush");
  return fd;
}

std::string FailureText(const WriteFailure& failure) {
  return std::string(failure.what) + ": " + std::strerror(failure.error);
}

// Opens the lock file of a data file as every write opens it, made with the data file's bits when
// it is missing: its descriptor, or -1 with errno set. Never a link followed, never a wait on a
// FIFO; whoever may write the data file may open its lock for writing too, and one who may only
// read it (a lock file another player made) may still lock it.
int OpenLockFile(const Folder& folder, const std::string& lock, unsigned mode) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::openat(folder.Fd(), lock.c_str(), O_RDWR | O_CREAT | flags, mode & 0666);
  if (fd < 0 && errno == EACCES) {
    fd = ::openat(folder.Fd(), lock.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) errno = EACCES;  // not there, and we may not make it
  }
  return fd;
}

// What is wrong with an open lock file: "" when it may be locked; else that it is not a regular
// file, or that it belongs to another user (who could hold it for ever, and make every save fail).
std::string LockFileProblem(int fd, const std::string& lock) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return lock + " is not a regular file";
  if (!OwnedByThePlayer(st.st_uid))
    return lock + " belongs to another user (" + UserName(st.st_uid) + ")";
  return "";
}

}  // namespace

void (*WriteHookForTests)() = nullptr;

uint8_t ReplaceFile(const Folder& folder, std::string_view name_view, std::string_view bytes,
                    int mode, std::string* why) {
  const std::string name(name_view);
  const int dir = folder.Fd();
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) return IoError(why, "a folder is in the file's place");
    if (S_ISREG(st.st_mode)) {
      mode = static_cast<int>(st.st_mode & 07777);
      // Renaming would replace a file that its owner made read-only; refuse as writing in place
      // would.
      if (::faccessat(dir, name.c_str(), W_OK, 0) != 0)
        return IoError(why, ErrnoText("file not writable"));
    }
  } else if (errno != ENOENT) {
    return IoError(why, ErrnoText("cannot stat"));
  }

  std::string temp;
  WriteFailure failure;
  const int fd = WriteTemporary(folder, name, bytes, mode, temp, failure);
  if (fd < 0) return IoError(why, FailureText(failure));
  if (WriteHookForTests) WriteHookForTests();
  if (::close(fd) != 0) {
    const std::string reason = ErrnoText("cannot close");
    ::unlinkat(dir, temp.c_str(), 0);
    return IoError(why, reason);
  }
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    const std::string reason = ErrnoText("cannot rename the temporary file");
    ::unlinkat(dir, temp.c_str(), 0);
    return IoError(why, reason);
  }
  // The new file is in place; flushing the folder makes the rename itself durable. Some file
  // systems cannot flush a folder; the file is replaced all the same, so that is not a failure.
  Flush(dir);
  return kRecordDone;
}

WriteLock::~WriteLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

uint8_t WriteLock::Take(const Folder& folder, std::string_view name, unsigned mode,
                        std::string* why, const LockWait& wait) {
  const std::string lock = LockName(name);
  fd_ = OpenLockFile(folder, lock, mode);
  if (fd_ < 0) return IoError(why, ErrnoText("cannot open the lock file"));
  if (std::string problem = LockFileProblem(fd_, lock); !problem.empty())
    return IoError(why, std::move(problem));
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::milliseconds(wait.limit_ms);
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return kRecordDone;
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return kRecordDone;
    if (errno != EWOULDBLOCK && errno != EINTR) return IoError(why, ErrnoText("cannot lock"));
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      Fail(why, "another copy of the game holds the lock");
      return kRecordBusy;
    }
    if (wait.waiting) {
      wait.waiting(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count()));
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
}

uint8_t TryWriting(const Folder& folder, std::string_view name, std::string_view bytes,
                   unsigned mode, std::string* why) {
  const std::string lock_name = LockName(name);
  const int lock = OpenLockFile(folder, lock_name, mode);
  if (lock < 0 && errno == EISDIR) return IoError(why, lock_name + " is not a regular file");
  if (lock < 0) return IoError(why, std::strerror(errno));
  const std::string problem = LockFileProblem(lock, lock_name);
  ::close(lock);
  if (!problem.empty()) return IoError(why, problem);
  // A write renames over the file; one its owner made read-only is refused all the same.
  const std::string file(name);
  if (::faccessat(folder.Fd(), file.c_str(), W_OK, 0) != 0 && errno != ENOENT)
    return IoError(why, std::strerror(errno));
  std::string temp;
  WriteFailure failure;
  // Not flushed: the flush would hold the first picture back (a journal commit, ten milliseconds
  // and more), and a disk that refuses only at the flush is told by the first save that meets it.
  const int fd = WriteTemporary(folder, name, bytes, static_cast<int>(mode & 07777), temp, failure,
                                /*flush=*/false);
  if (fd < 0) return IoError(why, std::strerror(failure.error));
  const int closed = ::close(fd);
  const int error = errno;
  ::unlinkat(folder.Fd(), temp.c_str(), 0);
  if (closed != 0) return IoError(why, std::strerror(error));
  return kRecordDone;
}

void RemoveLeftTemporaries(const Folder& folder, std::string_view name) {
  const std::string prefix = TempPrefix(name);
  DIR* entries = folder.Listing();
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view found = entry->d_name;
    if (found.size() != prefix.size() + 6 || !found.starts_with(prefix)) continue;
    struct stat st {};
    if (::fstatat(folder.Fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder.Fd(), entry->d_name, 0);
  }
}

std::filesystem::path TempPrefixFor(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp.";
  return temp;
}

std::filesystem::path LockPathFor(const std::filesystem::path& path) {
  std::filesystem::path lock = path;
  lock += ".lock";
  return lock;
}

uint8_t WriteFileAtomically(const std::filesystem::path& path_in, std::string_view bytes,
                            std::string* why) {
  // A link is followed, so the file it names is replaced and the link stays.
  std::filesystem::path path = path_in;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    auto target = std::filesystem::canonical(path, ec);
    if (ec) return IoError(why, "cannot follow the link: " + ec.message());
    path = target;
  }
  Folder folder;
  std::filesystem::path parent = path.parent_path();
  if (Folder::Open(parent.empty() ? "." : parent, folder, why) != kRecordDone)
    return kRecordIoError;
  const std::string name = path.filename().string();
  struct stat st {};
  if (::fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    return IoError(why, "not a regular file");
  return ReplaceFile(folder, name, bytes, -1, why);
}

}  // namespace talvo
