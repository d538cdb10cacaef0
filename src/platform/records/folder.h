// The folder that holds a game's data files, opened once, and whether it is the player's own.
//
// The game finds its folder when it starts: the links in its path are followed then, once, and the
// folder found is opened (a directory descriptor). From then on every file of it is read, locked,
// written and renamed through that descriptor (openat, renameat, fsync of the descriptor), never by
// the folder's name again, so that a folder renamed or swapped for a link while the game runs
// changes nothing: the saves go on into the folder the game opened.
//
// A folder another user owns, or one that others may write in (without the sticky bit, which keeps
// them from renaming or removing what is not theirs), is not the player's: whoever else may write
// there may plant links, FIFOs or a lock that makes every save fail. The game refuses such a
// folder, as ssh refuses such files (CheckFolderIsPlayers).
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace talvo {

class Folder {
 public:
  Folder() = default;

  // Opens the folder at `path`: the links in the path are followed now (the path made canonical),
  // and the folder found is opened with O_DIRECTORY and O_NOFOLLOW (so that a link put in its place
  // meanwhile is not followed either). kRecordDone, kRecordNotFound when there is no such folder,
  // kRecordIoError otherwise (the reason in `why`); on failure `folder` is closed.
  static uint8_t Open(const std::filesystem::path& path, Folder& folder,
                      std::string* why = nullptr);

  bool IsOpen() const { return fd_ != nullptr; }
  // The descriptor, shared by every copy of this Folder and closed with the last; -1 when closed.
  int Fd() const { return fd_ ? fd_->fd : -1; }
  // Where the folder was when it was opened, links resolved: for telling the player, never for
  // finding a file.
  const std::filesystem::path& Path() const { return path_; }
  void Close() {
    fd_.reset();
    path_.clear();
  }
  // A listing of the folder as it is now, from its first entry: a stream opened once on the folder
  // (a descriptor of its own, so that reading it moves no offset the folder's descriptor has) and
  // rewound at every call, which reads the folder afresh. Shared by every copy of this Folder;
  // nullptr when closed or when the folder cannot be listed. One reader at a time: the game lists
  // its folder only under a data file's lock.
  DIR* Listing() const;

 private:
  struct Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int fd;
    mutable DIR* listing = nullptr;
  };
  std::shared_ptr<const Descriptor> fd_;
  std::filesystem::path path_;
};

// Whether a folder may keep the player's data: it and the lock file of `data_file` in it (when
// there) belong to the player (the effective user) or to root, and the folder is not writable by
// others unless it has the sticky bit. Writable by its group counts as writable by others unless
// no one but the player is in that group (a group of the player's own, as most systems give each
// user). True, or false with the reason in `why`: "it belongs to another user (NAME)", "other users
// may write in it", "its lock file NAME.lock belongs to another user (NAME)". In a web page the
// folder is the page's own storage, which no other user reaches, and this is always true.
bool CheckFolderIsPlayers(const Folder& folder, std::string_view data_file,
                          std::string* why = nullptr);

// The same rule for one file's or folder's owner: the player or root.
bool OwnedByThePlayer(uid_t owner);
// "nobody", or the number when the account has no name.
std::string UserName(uid_t uid);

}  // namespace talvo
