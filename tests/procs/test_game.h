// A whole game context on the headless screen, for the procedures' tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

#include "platform/headless/headless_backend.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "state/game.h"

namespace talvo {

// Backend options by name (designated initializers would leave the other members unnamed).
inline HeadlessBackend::Options WithoutMouse() {
  HeadlessBackend::Options o;
  o.mouse = false;
  return o;
}
inline HeadlessBackend::Options StartingAtTick(uint32_t ticks) {
  HeadlessBackend::Options o;
  o.start_ticks = ticks;
  return o;
}

struct TestGame {
  explicit TestGame(HeadlessBackend::Options options = {},
                    std::filesystem::path dir = std::filesystem::temp_directory_path())
      : backend({}, std::move(options)), screen(backend), rt(screen, std::move(dir)), g(rt) {}

  uint8_t Pixel(int x, int y) const { return screen.PixelAt(x, y); }
  // The whole screen in one colour.
  void Clear(int color) { screen.FillRect(color, 0, 0, kScreenWidth, kScreenHeight); }

  HeadlessBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
};

}  // namespace talvo
