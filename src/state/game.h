// The context every screen of the game works in: the game state, the runtime and the screen driver
// it calls, and the memory of the reusable procedures. Several Game objects can live side by side
// (tests run many in one process).
#pragma once

#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "procs/proc_context.h"
#include "state/game_state.h"

namespace talvo {

struct Game {
  Game(Runtime& runtime) : rt(runtime), screen(runtime.screen()) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameState s{};
  Runtime& rt;
  Screen& screen;
  ProcMemory procs;

  // What the procedures that keep memory or ask the runtime are given.
  ProcContext ForProcs() { return ProcContext{screen, rt, procs}; }
};

}  // namespace talvo
