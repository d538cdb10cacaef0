// The context every procedure of the game works in: the game state, and the runtime and the screen
// driver it calls. Several Game objects can live side by side (tests run many in one process).
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "state/game_state.h"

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
  // Open operating-system files of the date stamping, by handle number (-1 = free).
  std::array<int, 8> dos_files{-1, -1, -1, -1, -1, -1, -1, -1};
  // The button grid: the cell to which the next Tab moves the pointer (0 before the first Tab).
  int16_t grid_tab_position = 0;
};

struct Game {
  Game(Runtime& runtime) : rt(runtime), screen(runtime.screen()) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameState s{};
  Runtime& rt;
  Screen& screen;
  ProcMemory procs;
};

}  // namespace talvo
