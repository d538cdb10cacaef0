// The backend of the game in a web page: the EGA screen on a 2D canvas at 4:3, the browser's
// keyboard and mouse as the PC reported them, the speaker's tones as a square wave in Web Audio.
//
// The program is built with ASYNCIFY: a waiting call (NextInput, Tone, Wait) hands control back to
// the browser on an awaited promise, which an input or the deadline resolves, so a game waiting
// for the player does no work at all, and the game's code stays as blocking as on the desktop.
//
// The page (shell.html) lays the canvas out at 4:3 in the window, sharp (pixelated), and hides the
// system cursor over it: the pointer is ours, drawn over the frame at present time. Alt+Enter and
// the page's button toggle the browser's full screen; a tap on a touch screen is a left click.
//
// The data files: the game's folder is kept in the browser's storage (IndexedDB, through
// Emscripten's IDBFS). On the first visit the files shipped with the page are copied in. Every
// change the game makes is stored before the game goes on, under a lock that keeps other tabs of the
// game out, after the folder was brought up to date with what they stored. When the page is hidden
// or goes away (a tab closed, the page reloaded, a phone putting the browser away) the game writes
// record 1 as quitting would, and it is stored at once, so that closing the tab loses no more than
// closing the desktop's window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/file_storage.h"
#include "platform/input_queue.h"

namespace talvo {

class WebBackend final : public Backend, public FileStorage {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  uint64_t NowMs() override;
  uint32_t Ticks() override;
  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
               std::span<const Rect> changed) override;
  void ScreenClosed(const Framebuffer& fb, const EgaPalette& palette) override;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override;
  void Tone(int freq_hz, int ms) override;
  void Wait(int ms) override;
  bool HasMouse() override { return true; }
  void Console(std::string_view text) override;
  // The folder's files are copies of those in the browser's storage.
  FileStorage* Storage() override { return this; }
  void FilesBegin() override;
  bool FilesEnd(bool changed) override;
  void SetKeepOnSuddenEnd(std::function<void()> keep) override { keep_ = std::move(keep); }

  // Mounts the browser's storage at `folder` and brings its files in; on the first visit (nothing
  // stored yet) the files of `shipped` are copied in and stored. False when the browser keeps no
  // storage for the page: the game then plays from the shipped files, and every change it makes is
  // reported as a failed write.
  bool OpenStorage(const std::string& folder, const std::string& shipped);
  // The game has ended: the page says so. (Every change was stored as it was made.)
  void Ended();
  // The page is being hidden or closed: what quitting keeps is written and stored now.
  void KeepNow();

  // What the page's event handlers hand over (in screen pixels for the mouse), each with the
  // browser's time of the event (performance.now() terms): the handlers run only once the game
  // waits, so an input made while it was drawing keeps the moment it was made.
  void QueueKey(const Key& key, double event_ms);
  void QueuePress(int buttons, int x, int y, double event_ms);
  void QueueMotion(int x, int y, double event_ms);

 private:
  // Sleeps for that long; inputs that come meanwhile stay queued.
  void Sleep(int ms);
  // How long to sleep for a tone or a rest of `ms` that is over in `sounding_ms` on the audio clock.
  static int LeadOf(double sounding_ms, int ms);
  void Queue(const InputEvent& event);
  uint64_t EventTime(double event_ms) const;  // in NowMs() terms
  // Colours the screen rectangle into the picture and sends it to the canvas.
  void Draw(const Rect& r);

  double start_ms_ = 0;
  const Framebuffer* shown_ = nullptr;
  std::array<uint32_t, 18> colours_{};  // the 16 palette colours, then the pointer's two (RGBA)
  std::unique_ptr<std::array<uint32_t, kScreenWidth * kScreenHeight>> picture_;
  PointerView shown_pointer_;
  bool first_present_ = true;
  InputQueue inputs_;
  bool storage_ = false;     // the browser keeps the folder
  bool files_busy_ = false;  // between FilesBegin and FilesEnd
  bool keeping_ = false;     // inside KeepNow: nothing may wait
  std::function<void()> keep_;
};

}  // namespace talvo
