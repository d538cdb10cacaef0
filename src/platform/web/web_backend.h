// The backend of the game in a web page: the EGA screen on a 2D canvas at 4:3, the browser's
// keyboard and mouse as the PC reported them, the speaker's tones as a square wave in Web Audio.
//
// The program is built with ASYNCIFY: a waiting call (NextInput, Tone, Wait) hands control back to
// the browser on an awaited promise, which an input or the deadline resolves, so a game waiting
// for the player does no work at all, and the game's code stays as blocking as on the desktop.
//
// The page (shell.html) lays the canvas out at 4:3 in the window, sharp (pixelated), and hides the
// system cursor over it: the pointer is ours, drawn over the frame at present time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace talvo {

class WebBackend final : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  uint64_t NowMs() override;
  uint32_t Ticks() override;
  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
               std::span<const Rect> changed) override;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override;
  void Tone(int freq_hz, int ms) override;
  void Wait(int ms) override;
  bool HasMouse() override { return true; }
  void Console(std::string_view text) override;

  // What the page's event handlers hand over (in screen pixels for the mouse).
  void QueueKey(const Key& key);
  void QueuePress(int buttons, int x, int y);
  void QueueMotion(int x, int y);

 private:
  void Queue(const InputEvent& event);
  std::optional<InputEvent> Take(InputFilter filter);
  // Colours the screen rectangle into the picture and sends it to the canvas.
  void Draw(const Rect& r);

  double start_ms_ = 0;
  const Framebuffer* shown_ = nullptr;
  std::array<uint32_t, 18> colours_{};  // the 16 palette colours, then the pointer's two (RGBA)
  std::unique_ptr<std::array<uint32_t, kScreenWidth * kScreenHeight>> picture_;
  PointerView shown_pointer_;
  bool first_present_ = true;
  std::deque<InputEvent> inputs_;
};

}  // namespace talvo
