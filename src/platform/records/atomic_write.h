// Whole files replaced atomically, and the lock that the game's writes of a data file hold.
//
// A file is replaced by a temporary file of its own in the same folder, flushed, renamed over the
// old one, folder flushed: a crash at any moment leaves either the old file or the new one on disk,
// whole. Several copies of the game may write one data file: each write holds an exclusive lock
// (flock on "NAME.lock" beside the file, which the renames leave alone) while it reads the file
// again, changes it and renames the result into place (see RecordFile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/records/folder.h"

namespace talvo {

// How long a write waits for another copy's write to finish (LockWait).
inline constexpr int kLockWaitMs = 10'000;

// Replaces the file at `path` with `bytes` atomically: writes a temporary file of its own (named
// TempPrefixFor(path) and six more characters, made with O_EXCL), flushes it, renames it over the
// file and flushes the folder. A link at `path` is followed, now, and the file it names replaced.
// An existing file keeps its permission bits; one that we may not write is refused. On failure the
// old file is untouched and the temporary removed. Gives kRecordDone or kRecordIoError (reason in
// `why`). It takes no lock: it makes a file whole, as talvo-data and the build do.
uint8_t WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                            std::string* why = nullptr);
// How the names of the temporaries of a file begin: the same folder, the name with ".tmp." added.
std::filesystem::path TempPrefixFor(const std::filesystem::path& path);
// The lock file the game's writes take beside a data file: the name with ".lock" added. Made at
// the first write, with the data file's permission bits, and left in place.
std::filesystem::path LockPathFor(const std::filesystem::path& path);

// What follows works in a folder opened once (Folder): `name` is a plain file name in it, and
// nothing is looked up by the folder's own name again.

// Replaces whatever is called `name` in the folder (a regular file, a link, a FIFO, nothing) by a
// new regular file of `bytes`, by renaming a temporary of its own over it; a link there is
// replaced, not followed. A regular file there keeps its permission bits and is refused when we
// may not write it; any other takes `mode` (when >= 0; else the new file gets 0666 less the
// umask). The folder's descriptor is flushed after the rename. Gives kRecordDone or
// kRecordIoError (reason in `why`).
uint8_t ReplaceFile(const Folder& folder, std::string_view name, std::string_view bytes, int mode,
                    std::string* why);

// How a write waits for the lock while another copy of the game holds it: for at most `limit_ms`,
// trying again and again; `waiting` (when set) is called between the tries with how long the write
// has waited so far, and may throw to end the wait (the player quitting): then nothing is written.
struct LockWait {
  int limit_ms = kLockWaitMs;
  std::function<void(int waited_ms)> waiting;
};

// The exclusive lock of a data file's writes, held while the object lives. flock on a lock file
// beside the data file: the data file itself is replaced by every write (a new inode), so a lock
// on it would not be the lock the next copy takes; and the folder cannot be opened for writing,
// which a network file system wants for an exclusive lock.
class WriteLock {
 public:
  WriteLock() = default;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  ~WriteLock();

  // Takes the lock of the data file `name` in the folder, waiting for another copy as `wait` says.
  // Done (held, or the file system has no locks: then the write goes ahead as before locks were
  // taken), busy, or an I/O error (a lock file that is not a regular file, or that belongs to
  // another user, is one).
  uint8_t Take(const Folder& folder, std::string_view name, unsigned mode, std::string* why,
               const LockWait& wait = {});

  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Tries, without changing the data file `name` in the folder, what its next write will need, so
// that the player can be told at the start rather than at Quit: the lock file opened as a write
// opens it (made when missing, with `mode`, and left, as the first write leaves it), the file
// itself writable, and a temporary beside it named as a write names it, with `bytes` (what a write
// would write) and `mode`, closed and removed again. Not flushed: the start would wait for the disk's
// journal before its first picture, and a disk that refuses only at a flush is told by the first
// save that meets it. kRecordDone, or kRecordIoError with the
// reason in `why`: the system's words for what stopped it ("Read-only file system", "Permission
// denied", "No space left on device"), or that the lock file is not a regular file.
uint8_t TryWriting(const Folder& folder, std::string_view name, std::string_view bytes,
                   unsigned mode, std::string* why);

// Under the lock no other copy is between making its temporary and renaming it, so a temporary of
// the file `name` that is still there was left by a copy that died in a write. Removed when we
// may; one we may not remove harms nothing, as every write makes a name of its own.
void RemoveLeftTemporaries(const Folder& folder, std::string_view name);

// For tests only: when set, every write calls it after its temporary is written and flushed and
// before it is renamed into place (a test stops the process there).
extern void (*WriteHookForTests)();

}  // namespace talvo
