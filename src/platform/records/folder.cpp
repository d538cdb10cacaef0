// The data folder opened once, and the rule of whose it is. See folder.h.
#include "platform/records/folder.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "platform/records/atomic_write.h"
#include "platform/records/failure_reason.h"
#include "platform/records/record_format.h"

namespace talvo {

using record_detail::Fail;

Folder::Descriptor::~Descriptor() {
  if (listing) ::closedir(listing);
  if (fd >= 0) ::close(fd);
}

DIR* Folder::Listing() const {
  if (!fd_) return nullptr;
  if (!fd_->listing) {
    // Opened as the folder's own "." once, not at every listing: a stream rewound reads the
    // directory as it is then, the same entries a stream opened then would read.
    const int listing = ::openat(fd_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return nullptr;
    fd_->listing = ::fdopendir(listing);
    if (!fd_->listing) {
      ::close(listing);
      return nullptr;
    }
    return fd_->listing;
  }
  ::rewinddir(fd_->listing);
  return fd_->listing;
}

uint8_t Folder::Open(const std::filesystem::path& path, Folder& folder, std::string* why) {
  folder.Close();
  std::error_code ec;
  // The links the player made in the path (the folder itself a link, or one of its parents) are
  // followed here, once; what the folder is found to be then is the game's folder.
  std::filesystem::path found = std::filesystem::canonical(path.empty() ? "." : path, ec);
  if (ec) {
    Fail(why, "cannot find the folder: " + ec.message());
    return ec == std::errc::no_such_file_or_directory ? kRecordNotFound : kRecordIoError;
  }
  const int fd = ::open(found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    Fail(why, record_detail::ErrnoText("cannot open the folder"));
    return error == ENOENT ? kRecordNotFound : kRecordIoError;
  }
  folder.fd_ = std::make_shared<const Descriptor>(fd);
  folder.path_ = std::move(found);
  return kRecordDone;
}

std::string UserName(uid_t uid) {
  if (const passwd* account = ::getpwuid(uid); account && account->pw_name) return account->pw_name;
  return std::to_string(uid);
}

namespace {

// The effective user, asked once: every save checks its lock file's owner against it, and the game
// never changes its user. Asked again in a child made by fork, which may change its own before it
// saves (as the tests' children that give up root do).
constexpr uid_t kNotAsked = static_cast<uid_t>(-1);
std::atomic<uid_t> g_player{kNotAsked};
uid_t Player() {
  static const bool asked_again_after_fork =
      ::pthread_atfork(nullptr, nullptr, [] { g_player.store(kNotAsked); }) == 0;
  (void)asked_again_after_fork;
  uid_t player = g_player.load(std::memory_order_relaxed);
  if (player == kNotAsked) {
    player = ::geteuid();
    g_player.store(player, std::memory_order_relaxed);
  }
  return player;
}

}  // namespace

bool OwnedByThePlayer(uid_t owner) {
  return owner == Player() || owner == 0;
}

#ifndef __EMSCRIPTEN__
namespace {

// Whether no one but the player is in the group: the player is in it (as the account's own group
// or listed as a member), no other account has it as its own, and it lists no one else. A group of
// no one at all is not the player's (such groups are kept for programs that run with them).
bool OnlyThePlayerIn(gid_t gid) {
  const uid_t player = ::geteuid();
  const passwd* me = ::getpwuid(player);
  const group* members = ::getgrgid(gid);
  if (!me || !members) return false;
  const std::string my_name = me->pw_name ? me->pw_name : "";
  bool in = me->pw_gid == gid;
  for (char** name = members->gr_mem; name && *name; ++name) {
    if (my_name != *name) return false;
    in = true;
  }
  bool alone = true;
  ::setpwent();
  while (const passwd* account = ::getpwent()) {
    if (account->pw_gid == gid && account->pw_uid != player) {
      alone = false;
      break;
    }
  }
  ::endpwent();
  return in && alone;
}

}  // namespace
#endif

bool CheckFolderIsPlayers(const Folder& folder, std::string_view data_file, std::string* why) {
#ifdef __EMSCRIPTEN__
  // The page's storage: one player, whatever modes the browser's file system shows.
  (void)folder;
  (void)data_file;
  (void)why;
  return true;
#else
  struct stat st {};
  if (::fstat(folder.Fd(), &st) != 0) return Fail(why, record_detail::ErrnoText("cannot stat"));
  if (!OwnedByThePlayer(st.st_uid))
    return Fail(why, "it belongs to another user (" + UserName(st.st_uid) + ")");
  const bool sticky = (st.st_mode & S_ISVTX) != 0;
  const bool others_write =
      (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !OnlyThePlayerIn(st.st_gid));
  if (others_write && !sticky) return Fail(why, "other users may write in it");
  const std::string lock =
      LockPathFor(std::filesystem::path(std::string(data_file))).filename().string();
  struct stat lock_st {};
  if (::fstatat(folder.Fd(), lock.c_str(), &lock_st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !OwnedByThePlayer(lock_st.st_uid))
    return Fail(why, "its lock file " + lock + " belongs to another user (" +
                         UserName(lock_st.st_uid) + ")");
  return true;
#endif
}

}  // namespace talvo
