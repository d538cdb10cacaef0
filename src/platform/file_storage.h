// Where the data files really live, and how what the game keeps survives a program that ends
// without warning. A backend that has anything to do for either gives this from
// Backend::Storage(), overriding only what it needs; with none, the files in the game's folder are
// the files themselves and the program ends only through a blocking call.
#pragma once

#include <functional>

namespace talvo {

class FileStorage {
 public:
  virtual ~FileStorage() = default;

  // A web page's folder holds copies of files kept in the browser's storage, where another tab of
  // the game may change them too. Before the game reads its files again from the folder or changes
  // them, FilesBegin brings the copies up to date and keeps other tabs out; FilesEnd lets them in
  // again, and after a change (`changed`) makes it last first: the game goes on only then. FilesEnd
  // returns false when the change could not be kept, and the game reports the write as failed.
  virtual void FilesBegin() {}
  virtual bool FilesEnd(bool /*changed*/) { return true; }

  // Some programs are ended without any blocking call seeing it coming: a web page is closed or
  // reloaded, or hidden, where the browser may drop it; the X server of a window goes away. A
  // backend that knows the signs calls `keep` when one comes; `keep` writes what quitting keeps
  // (the bankroll and the settings), and the game goes on as before. The program sets it once its
  // files are open, and clears it (an empty function) before they close.
  virtual void SetKeepOnSuddenEnd(std::function<void()> /*keep*/) {}
};

}  // namespace talvo
