// The real program's backend: an SDL2 window showing the EGA screen at 4:3, keyboard and mouse
// input as the PC reported them, and the speaker's tones through the sound card.
//
// All the waiting calls (NextInput, Tone, Wait) sleep in SDL's event wait until their deadline (or
// for as long as it takes), and keep the window alive meanwhile: an exposed or resized window is
// drawn again, keys and presses are kept as type-ahead, closing the window throws PlayerQuit. The
// program calls InstallQuitSignals() (platform/quit_signal.h) for SIGTERM, SIGINT and SIGHUP to end
// the game the same way: a small thread sleeps on the signal's pipe and wakes the event wait with
// SDL's quit event. SDL's own signal handlers are left out. At rest the process does not wake up
// at all: the sound card is let go while the game waits for the player with nothing sounding.
//
// The picture is drawn by our own scaler (sdl_scaler.h) into the window's surface, which SDL hands
// to the window system as it is, or under X into shared memory of our own that is handed to the X
// server without waiting for its answer (x11_present.h): no GPU renderer, no GL libraries, no
// textures. A player who wants the surface shown through a GPU renderer can still ask for one with
// SDL_FRAMEBUFFER_ACCELERATION=1 (or a renderer's name), or SDL_RENDER_DRIVER=opengl.
//
// Two keys are the window's own and never reach the game: Alt+Enter switches full screen, Ctrl+F5
// writes a screen shot (screenshot.h) into SdlOptions::screenshot_dir and says in the title bar
// where it went, or why it failed, for two seconds; the wait under way then wakes once, when the
// note is to go.
//
// One SdlBackend at a time per process (SDL is initialised and shut down with it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/backend.h"
#include "platform/file_storage.h"
#include "platform/input_queue.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_scaler.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseButtonEvent;

namespace talvo {

class SdlAudio;
class X11Present;

// How the window starts, from the command line; the defaults are a plain `talvo`.
struct SdlOptions {
  bool fullscreen = false;  // --fullscreen
  int window_width = 0;     // --window WxH; 0: the default size for the desktop
  int window_height = 0;
  std::filesystem::path screenshot_dir;  // where Ctrl+F5 writes; empty: no screenshots
};

// Opens the window and the sound card. nullptr with the reason when no display a player could see
// can be opened (no DISPLAY, or SDL could only offer its offscreen or dummy video). Having no sound
// card is no reason: tones are then silent waits of the same length.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string* why_not);

class SdlBackend final : public Backend, public FileStorage {
 public:
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  uint64_t NowMs() override;
  uint32_t Ticks() override;
  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
               std::span<const Rect> changed) override;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override;
  void Tone(int freq_hz, int ms) override;
  void Wait(int ms) override;
  DoubleClick DoubleClickRule() override;
  uint64_t ShownNow() override;
  bool HasMouse() override { return true; }
  void WarpPointer(int x, int y) override;
  void Console(std::string_view text) override;
  // Kept for the display going away: under X the program ends inside the X call that finds the
  // connection broken, with no blocking call of the game's to throw PlayerQuit from; `keep` saves
  // what quitting saves, then the program ends with exit code 0, as at SIGTERM. (A Wayland
  // compositor that goes away is SDL's quit event, which the next wait turns into PlayerQuit.)
  // The files are the folder's own.
  FileStorage* Storage() override { return this; }
  void SetKeepOnSuddenEnd(std::function<void()> keep) override;

  // The SDL drivers in use, for the program's log.
  std::string VideoDriver() const;
  std::string AudioDriver() const;  // empty without sound, and until the card first opens
  // How the picture reaches the screen: "X11 shared memory" (x11_present.h), "window surface", or
  // the GPU renderer SDL shows the surface through when the player asked for one.
  std::string RendererName() const;

 private:
  friend std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string* why_not);

  explicit SdlBackend(SdlOptions options);
  bool Open(std::string* why_not);
  SdlOptions options_;

  // Waits up to wait_ms for an event (0: only looks, below 0: for as long as it takes), handles
  // everything pending, draws the window again if it needs it, then throws PlayerQuit if the
  // player or the system asked to quit.
  void Pump(int64_t wait_ms);
  void Handle(const SDL_Event& event);
  // The kinds of event Handle passes on: the window's own, and the player's keys, text, pointer
  // moves and presses, queued as inputs.
  void HandleWindowEvent(uint8_t event);
  void HandleKeyDown(const SDL_KeyboardEvent& event);
  void HandleTextInput(const SDL_TextInputEvent& event);
  void HandleMotion(const SDL_MouseMotionEvent& event);
  void HandlePress(const SDL_MouseButtonEvent& event);
  bool AwaitSoundCard();                              // false without one
  void QueueKey(const Key& key, uint32_t timestamp);  // with the time of SDL's stamp
  void CheckQuit();
  uint64_t EventTime(uint32_t timestamp);  // an event's SDL timestamp in NowMs() terms
  // Draws the picture into the window's surface and sends the window system the parts of it that
  // show the screen rectangles given, or all of it when none are.
  void Redraw(std::span<const Rect> only = {});
  // What Redraw draws into: the shared memory of x11_ when there is one, else SDL's window surface
  // (nullptr when there is none: SDL says why).
  SDL_Surface* DrawingSurface();
  // Hands the window system these boxes of what was drawn, or all of it when none are given.
  void SendToWindow(std::span<const OutputRect> boxes);
  void ToggleFullscreen();
  // Ctrl+F5: the frame last presented into options_.screenshot_dir (screenshot.h), and the title
  // bar says where for a moment, or why it failed.
  void TakeScreenshot();
  void SetTitle(const std::string& title);  // UTF-8
  // Where the picture is in the window and how mouse positions map to the screen, made again from
  // the window's real size after any change of size and every full-screen request.
  const WindowLayout& Layout();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Present> x11_;  // under X, the picture's own way to the server
  PictureScaler scaler_;
  uint64_t start_ms_ = 0;

  // What was presented last, kept to draw the window again when it is exposed or resized.
  bool have_frame_ = false;
  std::unique_ptr<Framebuffer> shown_;
  EgaPalette shown_palette_{};
  PointerView shown_pointer_;
  bool dirty_ = true;
  bool server_black_ = false;  // the X server paints the window black: no frame has been shown yet
  WindowLayout layout_;
  bool layout_stale_ = true;
  int layout_pixels_w_ = 0, layout_pixels_h_ = 0;  // SDL's size in pixels the layout was made for

  // Keys and presses in arrival order, and the latest motion among them.
  InputQueue inputs_;
  int text_scan_ = 0;       // scan code for the text of the key that just went down
  bool drop_text_ = false;  // the text of the key that just went down is not for the game
  bool warped_ = false;     // a warp's own motion event is still to come
  int warp_wx_ = 0, warp_wy_ = 0;
  bool quit_ = false;
  uint64_t title_note_until_ = 0;  // when the title bar's note on a screen shot goes; 0: none

  std::unique_ptr<SdlAudio> audio_;  // the sound card (sdl_audio.h)
  uint32_t wake_event_ = 0;          // pushed by the audio callback when a tone has nearly played
  bool tone_behind_ = false;         // the last tone ended on our clock, the card still playing it

  // Turns a quit signal into SDL's quit event; told to end through stop_pipe_.
  std::thread quit_watcher_;
  int stop_pipe_[2] = {-1, -1};
};

}  // namespace talvo
