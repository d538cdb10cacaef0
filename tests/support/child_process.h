// Running checks in a child process: for the writes the disk must refuse, set up in ways (a file
// size limit, giving up root, a file system of its own) that would stay with the test program if it
// made them itself; and programs run beside the test, stopped and let go on.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// A program run by the test beside it, as a player's other program would run: started with its
// arguments (argv[0] the program's path), standard output and standard error into `output`; its
// process id, or -1.
inline pid_t StartProgram(const std::vector<std::string>& argv,
                          const std::filesystem::path& output) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Waits until the program stops itself (SIGSTOP, as talvo-headless's `stop` does) or ends, for at
// most `seconds`: true when it is stopped. A program that ends is reaped: `code` gets its exit
// code (128 + the signal's number when a signal ended it).
inline bool WaitUntilStopped(pid_t pid, int seconds, int* code = nullptr) {
  for (int step = 0; step < seconds * 100; ++step) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (got == pid && WIFSTOPPED(status)) return true;
    if (got == pid || got < 0) {
      if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    usleep(10'000);
  }
  return false;
}

// Waits for the program to end, for at most `seconds`; its exit code (128 + the signal's number
// when a signal ended it), or -1 when it had to be killed.
inline int WaitForExit(pid_t pid, int seconds) {
  for (int step = 0; step < seconds * 100; ++step) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got < 0) return -1;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  kill(pid, SIGCONT);
  waitpid(pid, nullptr, 0);
  return -1;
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
