// A whole game context on the headless screen, for the procedures' tests, and a way to keep the
// screen as it was whenever the game took an input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// --- The inputs the game took
// ---------------------------------------------------------------------

// A log line's event: the line without its time.
inline std::string EventOf(const std::string& line) {
  return line.substr(line.find(' ') + 1);
}

// Whether a log event is a key or a (left-button) click that the game took.
inline bool IsKeyOrClick(std::string_view event) {
  return event.starts_with("input key") || event.starts_with("input click");
}

// The screen as it was whenever the game took a key or a click. It hooks the backend's log;
// `also`, when given, sees every event after that.
struct ScreenAtEachInput {
  ScreenAtEachInput(HeadlessBackend& backend, const Screen& screen,
                    std::function<void(const std::string& event)> also = nullptr) {
    backend.on_log = [this, &screen, also = std::move(also)](const std::string& line) {
      const std::string event = EventOf(line);
      if (IsKeyOrClick(event)) frames.push_back(screen.Pixels());
      if (also) also(event);
    };
  }
  ScreenAtEachInput(const ScreenAtEachInput&) = delete;
  ScreenAtEachInput& operator=(const ScreenAtEachInput&) = delete;

  std::vector<Framebuffer> frames;
};

}  // namespace talvo
