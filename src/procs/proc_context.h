// What the procedures that keep memory or ask the runtime work in: the screen, the runtime and the
// procedures' own memory. None of the procedures sees the game state; those that need only the
// screen take a Screen&.
#pragma once

#include <cstdint>

#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"

namespace talvo {

// What the game's own small procedures keep between calls.
struct ProcMemory {
  // The random number generator: its current value and the draws since it was last seeded.
  uint16_t random_state = 0;
  uint8_t random_draws = 0;
  // The draw's own generator (DrawUniformUpTo): its 64-bit state, seeded from the clock at the
  // first draw of the run.
  uint64_t draw_state = 0;
  bool draw_seeded = false;
  // The button grid: the cell to which the next Tab moves the pointer (0 before the first Tab).
  int16_t grid_tab_position = 0;
};

// The screen they draw on and whose clock they read, the runtime they wait on and whose folder
// holds the game's files, and their memory. A context is a handful of references, passed by value.
struct ProcContext {
  Screen& screen;
  Runtime& rt;
  ProcMemory& memory;
};

}  // namespace talvo
