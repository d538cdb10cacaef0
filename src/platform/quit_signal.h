// The operating system asking the program to end (SIGTERM, SIGINT, SIGHUP) is treated like the
// player closing the window: the next blocking call of a backend throws PlayerQuit, and the program
// saves what the player has and exits 0.
#pragma once

namespace talvo {

// Installs the handlers (once per process).
void InstallQuitSignals();
// True once one of the signals has arrived.
bool QuitSignalled();
// For tests: forget that a signal arrived.
void ResetQuitSignal();

}  // namespace talvo
