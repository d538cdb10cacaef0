#include "platform/quit_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace talvo {
namespace {

volatile std::sig_atomic_t g_quit = 0;
// The self-pipe: the handler writes a byte to [1], waiters poll [0].
int g_pipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  const int saved = errno;  // the interrupted code may be looking at errno
  g_quit = 1;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    // Non-blocking: a full pipe is readable already.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void InstallQuitSignals() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up early and sees the flag
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool QuitSignalled() {
  return g_quit != 0;
}

void ResetQuitSignal() {
  g_quit = 0;
  if (g_pipe[0] < 0) return;
  char bytes[64];
  while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

int QuitSignalFd() {
  return g_pipe[0];
}

}  // namespace talvo
