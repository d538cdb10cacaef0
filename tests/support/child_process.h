// Running checks in a child process: for the writes the disk must refuse, set up in ways (a file
// size limit, giving up root, a file system of its own) that would stay with the test program if it
// made them itself.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace talvo {

// The exit code of a child that could not set up its conditions.
inline constexpr int kSkipExit = 77;

// Runs `body` in a child process; gives its exit code (0 = all its checks passed), 128 + the
// signal's number when a signal ended it, -1 when there was no child.
inline int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child's way to drop root: become "nobody", so that permission bits count. True when the
// process runs unprivileged afterwards (or did already).
inline bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

// The child's way to a small disk of its own: a tmpfs with those options ("size=64k") mounted on
// the folder `dir`, in a mount namespace of the child's own, so that no one outside sees it and it
// goes with the child. True when mounted: it takes the right to mount (root, where the machine
// allows it).
inline bool MountScratchDisk(const std::filesystem::path& dir, const std::string& options) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// That disk made read-only, with what it holds.
inline bool MakeScratchDiskReadOnly(const std::filesystem::path& dir) {
  return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace talvo
