// What the screen layer did that the machine has no use for, told to whoever watches the game
// from outside: the headless backend's event log, which the tests read. A backend that has such a
// watcher gives it from Backend::Observer(); the others give none, and implement nothing here.
#pragma once

#include "platform/backend.h"

namespace talvo {

class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;

  // The palette registers were loaded, before the next Present().
  virtual void PaletteLoaded(const EgaPalette& palette) = 0;

  // The screen layer read this input and did not act on it: the player did not aim it at the
  // screen that read it (see Screen::NewScreen).
  virtual void InputIgnored(const InputEvent& event) = 0;
};

}  // namespace talvo
