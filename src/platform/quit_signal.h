// The operating system asking the program to end (SIGTERM, SIGINT, SIGHUP) is treated like the
// player closing the window: the next blocking call of a backend throws PlayerQuit, and the program
// saves what the player has and exits 0.
//
// A backend that sleeps on something of its own (the real window's event wait) is woken by the
// signal through QuitSignalFd(): the handler writes to a pipe, so a signal that came just before
// the sleep began is not missed either.
#pragma once

namespace talvo {

// Installs the handlers (once per process).
void InstallQuitSignals();
// True once one of the signals has arrived.
bool QuitSignalled();
// For tests: forget that a signal arrived.
void ResetQuitSignal();
// A file descriptor that becomes readable when one of the signals arrives and stays readable from
// then on (until ResetQuitSignal); -1 before InstallQuitSignals(). Only to wait on (poll), never to
// read from.
int QuitSignalFd();

}  // namespace talvo
