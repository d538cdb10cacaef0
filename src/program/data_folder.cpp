#include "program/data_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

namespace talvo {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Whether anything at all has the name (a file, a folder, a link, even a broken one).
bool Present(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool HoldsADataFile(const fs::path& folder) {
  for (const char* name : kDataFileNames) {
    if (Present(folder / name)) return true;
  }
  return false;
}

bool HoldsBothDataFiles(const fs::path& folder) {
  for (const char* name : kDataFileNames) {
    if (!Present(folder / name)) return false;
  }
  return true;
}

// The data folder held open, to be locked while a fill is under way: a first start fills the
// folder holding flock on the folder itself, and a start that finds the folder half filled takes
// the same lock before it looks again, so that it never comes between the fill's two renames; a
// fill's temporary found while the lock is held is nobody's in flight. (The saves have a lock of
// their own, TALVO.DAT.lock, which a folder holding neither file does not need yet.)
class HeldFolder {
 public:
  explicit HeldFolder(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Takes the lock, waiting at most `wait_ms` for another start that holds it. False with the
  // reason when it cannot be had. A file system without locks for folders is taken as locked:
  // there is nothing better to do there.
  bool Lock(int wait_ms, std::string* why) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        *why = "cannot lock it: " + ErrnoText(errno);
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        *why = "another copy of the game is filling it";
        return false;
      }
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
  }

 private:
  int fd_;
};

// Whether a name is one a fill gives the temporary of TALVO.SNG: "TALVO.SNG.tmp." and six letters
// or digits, as mkostemp makes them. (TALVO.DAT's temporaries, a fill's and the saves', are the
// saves' to clear, under their own lock.)
bool IsSongTemporaryName(std::string_view name) {
  constexpr std::string_view kPrefix = "TALVO.SNG.tmp.";
  if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix)) return false;
  for (const char c : name.substr(kPrefix.size())) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The names in the folder open as `dir` that are the song's temporaries' and regular files (a
// link of that name is not looked through).
std::vector<std::string> SongTemporariesIn(int dir) {
  std::vector<std::string> found;
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return found;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return found;
  }
  while (const dirent* entry = ::readdir(d)) {
    if (!IsSongTemporaryName(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      found.emplace_back(entry->d_name);
  }
  ::closedir(d);
  return found;
}

// mkdir -p: the missing parents with the usual bits (the umask applies), the folder itself 0700.
bool MakeFolders(const fs::path& folder, std::string* why) {
  fs::path made;
  for (auto it = folder.begin(); it != folder.end(); ++it) {
    made /= *it;
    const bool last = std::next(it) == folder.end();
    struct stat st {};
    if (::stat(made.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      *why = "cannot make the data folder '" + folder.string() + "': '" + made.string() +
             "' is not a folder";
      return false;
    }
    if (::mkdir(made.c_str(), last ? 0700 : 0777) != 0 && errno != EEXIST) {
      *why = "cannot make the data folder '" + folder.string() + "': " + ErrnoText(errno);
      return false;
    }
    // Whatever the umask: the player's own folder, for the player alone.
    if (last && ::chmod(made.c_str(), 0700) != 0) {
      *why = "cannot make the data folder '" + folder.string() + "' private: " + ErrnoText(errno);
      return false;
    }
  }
  return true;
}

// Copies one shipped file into a temporary of its own in the folder, flushed to the disk; the
// temporary's name goes to `temp`.
bool CopyToTemporary(const fs::path& from, const fs::path& folder, const std::string& name,
                     std::string* temp, std::string* why) {
  auto fail = [&](const std::string& what, int err) {
    *why = "cannot copy '" + from.string() + "' into '" + folder.string() + "': " + what +
           (err != 0 ? ": " + ErrnoText(err) : "");
    return false;
  };
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return fail("cannot open it", errno);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return fail("not a regular file", 0);
  }
  *temp = (folder / (name + ".tmp.XXXXXX")).string();
  const int out = ::mkostemp(temp->data(), O_CLOEXEC);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    temp->clear();
    return fail("cannot make a temporary file", err);
  }
  auto give_up = [&](const std::string& what, int err) {
    ::close(in);
    ::close(out);
    ::unlink(temp->c_str());
    temp->clear();
    return fail(what, err);
  };
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return give_up("cannot read it", errno);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return give_up("cannot write", errno);
      done += w;
    }
  }
  if (::fsync(out) != 0) return give_up("cannot flush", errno);
  ::close(in);
  if (::close(out) != 0) {
    const int err = errno;
    ::unlink(temp->c_str());
    temp->clear();
    return fail("cannot close", err);
  }
  return true;
}

// The temporary under the data file's name, unless something has that name meanwhile (another
// copy of the game starting at the same moment): what is there is left as it is.
bool PutInPlace(const std::string& temp, const fs::path& to, std::string* why) {
  int placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  bool linked = false;
  if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    placed = ::link(temp.c_str(), to.c_str());  // a file system without the no-replace rename
    linked = true;
  }
  const int err = errno;
  // (A renamed temporary is gone already: nothing more comes between one file and the next.)
  if (placed != 0 || linked) ::unlink(temp.c_str());
  if (placed != 0 && err != EEXIST) {
    *why = "cannot put '" + to.string() + "' in place: " + ErrnoText(err);
    return false;
  }
  return true;
}

void FlushFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// The first of the folders that holds one of the shipped files, or nullopt.
std::optional<fs::path> FindShipped(const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    for (const char* name : kDataFileNames) {
      struct stat st {};
      if (::stat((folder / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return folder;
    }
  }
  return std::nullopt;
}

std::string ListOfFolders(const std::vector<fs::path>& folders) {
  std::string list;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) list += i + 1 == folders.size() ? " or " : ", ";
    list += folders[i].string();
  }
  return list.empty() ? "no share folder" : list;
}

}  // namespace

fs::path ProgramDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) exe = fs::absolute(argv0, ec);
  return exe.parent_path();
}

std::vector<fs::path> ShippedFolders(const fs::path& program_dir) {
  std::vector<fs::path> folders{
      (program_dir / ".." / "share" / "games" / "talvo").lexically_normal()};
#ifdef TALVO_INSTALL_SHARE_DIR
  const fs::path configured = fs::path(TALVO_INSTALL_SHARE_DIR).lexically_normal();
  if (configured.is_absolute() && configured != folders.front()) folders.push_back(configured);
#endif
  return folders;
}

DataFolderInputs ProcessDataFolderInputs(std::optional<fs::path> chosen, const char* argv0) {
  DataFolderInputs inputs;
  inputs.chosen = std::move(chosen);
  inputs.program_dir = ProgramDir(argv0);
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdg_data_home = xdg;
  if (const char* home = std::getenv("HOME")) inputs.home = home;
  if (inputs.home.empty()) {
    // No HOME in the environment: the account's own home, as the shell would have set it.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
      inputs.home = account->pw_dir;
  }
  inputs.shipped = ShippedFolders(inputs.program_dir);
  return inputs;
}

DataFolder ChooseDataFolder(const DataFolderInputs& inputs) {
  DataFolder folder;
  if (inputs.chosen) {
    folder.kind = DataFolder::Kind::kChosen;
    std::error_code ec;
    folder.path = fs::absolute(*inputs.chosen, ec);
    if (ec) folder.path = *inputs.chosen;
    return folder;
  }
  const fs::path beside = inputs.program_dir / kDataFileNames[0];
  auto writable = [&inputs](const fs::path& path) {
    return inputs.writable ? inputs.writable(path) : ::access(path.c_str(), W_OK) == 0;
  };
  if (Present(beside) && writable(inputs.program_dir) && writable(beside)) {
    folder.kind = DataFolder::Kind::kPortable;
    folder.path = inputs.program_dir;
    return folder;
  }
  // XDG: a relative XDG_DATA_HOME is to be ignored, and so is an empty one.
  fs::path base;
  if (fs::path xdg(inputs.xdg_data_home); xdg.is_absolute()) {
    base = xdg;
  } else if (fs::path home(inputs.home); home.is_absolute()) {
    base = home / ".local" / "share";
  } else {
    folder.why_none = "neither XDG_DATA_HOME nor HOME names a folder";
    return folder;
  }
  folder.kind = DataFolder::Kind::kInstalled;
  folder.path = (base / "talvo").lexically_normal();
  folder.shipped = inputs.shipped;
  return folder;
}

std::string DescribeDataFolder(const DataFolder& folder) {
  switch (folder.kind) {
    case DataFolder::Kind::kChosen:
      return folder.path.string() + " (chosen with --data-dir)";
    case DataFolder::Kind::kPortable:
      return folder.path.string() + " (portable: the program's own folder)";
    case DataFolder::Kind::kInstalled: {
      const std::string path = folder.path.string();
      if (Present(folder.path) && HoldsADataFile(folder.path)) return path + " (installed)";
      const std::string when =
          Present(folder.path) ? "filled at the next start" : "made at the first start";
      if (const auto from = FindShipped(folder.shipped))
        return path + " (installed; " + when + ", with the files of " + from->string() + ")";
      return path + " (installed; " + when + ", but no shipped files are in " +
             ListOfFolders(folder.shipped) + ")";
    }
    case DataFolder::Kind::kNone:
      break;
  }
  return "none (" + folder.why_none + "; choose one with --data-dir)";
}

bool PrepareDataFolder(const DataFolder& folder, std::string* why, std::string* note) {
  if (folder.kind == DataFolder::Kind::kNone) {
    *why = "no data folder: " + folder.why_none + " (choose one with --data-dir)";
    return false;
  }
  if (folder.kind != DataFolder::Kind::kInstalled) return true;
  if (!Present(folder.path)) {
    if (!MakeFolders(folder.path, why)) return false;
  } else if (struct stat st{}; ::stat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = "cannot use the data folder '" + folder.path.string() + "': not a folder";
    return false;
  }
  // A fill never takes a file away: once both are there, no start has anything to wait for.
  if (HoldsBothDataFiles(folder.path)) return true;
  // Otherwise another start may be filling the folder at this moment, between its two renames:
  // its lock is waited for, and the folder looked at again once it is ours.
  HeldFolder held(folder.path);
  if (!held.IsOpen()) {
    *why = "cannot open the data folder '" + folder.path.string() + "': " + ErrnoText(errno);
    return false;
  }
  if (std::string reason; !held.Lock(kFillLockWaitMs, &reason)) {
    *why = "cannot fill the data folder '" + folder.path.string() + "': " + reason;
    return false;
  }
  // Only a folder that holds neither file is filled: one the player (or the game) has used keeps
  // what it holds, a missing file included.
  if (HoldsADataFile(folder.path)) return true;
  const auto from = FindShipped(folder.shipped);
  if (!from) {
    *note = "talvo: no TALVO.DAT or TALVO.SNG to copy into " + folder.path.string() + " from " +
            ListOfFolders(folder.shipped);
    return true;
  }
  // Both copied first, then both put in place: a copy that fails leaves the folder holding
  // neither, so the next start tries again, and a copy cut short never stands there as a damaged
  // data file.
  std::vector<std::pair<std::string, fs::path>> copies;  // temporary, data file
  for (const char* name : kDataFileNames) {
    const fs::path shipped = *from / name;
    if (!Present(shipped)) continue;  // the game tells the player which one is missing
    std::string temp;
    if (!CopyToTemporary(shipped, folder.path, name, &temp, why)) {
      for (const auto& copy : copies) ::unlink(copy.first.c_str());
      return false;
    }
    copies.emplace_back(temp, folder.path / name);
  }
  if (FillHookForTests) FillHookForTests();
  bool placed = true;
  for (const auto& [temp, to] : copies) {
    if (placed) {
      placed = PutInPlace(temp, to, why);
    } else {
      ::unlink(temp.c_str());
    }
  }
  FlushFolder(folder.path);
  return placed;
}

void (*FillHookForTests)() = nullptr;

void RemoveLeftFillTemporaries(const fs::path& folder) {
  HeldFolder held(folder);
  if (!held.IsOpen() || SongTemporariesIn(held.fd()).empty()) return;
  // Under the lock no fill is under way, so what is there now was left by one that died; when
  // another start holds the lock, a later start sees to them.
  if (std::string why; !held.Lock(0, &why)) return;
  for (const std::string& name : SongTemporariesIn(held.fd()))
    ::unlinkat(held.fd(), name.c_str(), 0);
}

}  // namespace talvo
