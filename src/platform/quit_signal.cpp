#include "platform/quit_signal.h"

#include <csignal>
#include <initializer_list>

namespace talvo {
namespace {

volatile std::sig_atomic_t g_quit = 0;

extern "C" void OnQuitSignal(int) {
  g_quit = 1;
}

}  // namespace

void InstallQuitSignals() {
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
}

}  // namespace talvo
