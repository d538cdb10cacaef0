#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/local_ticks.h"
#include "platform/quit_signal.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/x11_present.h"
#include "platform/sdl/x11_window.h"

namespace talvo {

namespace {

constexpr int kToneSlackMs = 20;    // how much longer than asked a tone may take on a slow card
constexpr int kTitleNoteMs = 2000;  // how long the title bar tells where a screen shot went

constexpr const char* kTitle = "Talvo";

// Video drivers that put nothing in front of the player.
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

// The window's first size: the largest of a few 4:3 sizes that fits the desktop with its frame.
void DefaultWindowSize(int* w, int* h) {
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  static constexpr int kSizes[][2] = {{1280, 960}, {1120, 840}, {960, 720}, {800, 600}};
  for (const auto& s : kSizes) {
    if (s[0] + 16 <= usable.w && s[1] + 48 <= usable.h) {
      *w = s[0];
      *h = s[1];
      return;
    }
  }
  *w = 640;
  *h = 480;
}

// Sleeps until the quit signal's pipe (quit_signal.h) becomes readable, then wakes the game's event
// wait with SDL's own quit event (SDL_PushEvent may be called from any thread); or until `stop` is
// readable: the backend is going away.
void WatchQuitSignal(int quit_fd, int stop_fd) {
  pollfd fds[2] = {{quit_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;  // one of the signals may land on this thread
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents != 0) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      return;
    }
  }
}

// --- The display going away -------------------------------------------------------------------
// The game's thread (the one that opened the window) and what it keeps when the display goes
// away. Set and read on the game's thread only.
std::thread::id g_game_thread;
std::function<void()> g_keep;

// Where Xlib's fatal I/O error handler leads (x11_window.h): inside the X call that found the
// connection broken, which may not be returned to. The game is single-threaded, and its thread
// is in a backend call now (every X call of ours is made from one: a present, an event wait), with
// its state whole between two of its own steps, as when a web page is hidden: record 1 is saved
// there and then, as SIGTERM's PlayerQuit would save it, and the program ends with 0, never
// running the rest of an X call on a dead connection.
[[noreturn]] void OnDisplayLost(const char* display_name) {
  if (std::this_thread::get_id() != g_game_thread) {
    // Another thread's X call found it first: SDL wakes the game's event wait through X when the
    // quit watcher or the sound card's callback pushes an event, and only while the game's thread
    // sleeps in that wait. The wait reads the same connection, so the game's thread finds the break
    // too, at once, and saves; this thread never touches the game, and waits for the end. Should
    // the game's thread never come (stuck on a lock this thread holds), the program still ends,
    // long after any save it could be making (a lock held by another copy is waited for 10 s).
    const struct timespec wait = {30, 0};
    for (struct timespec left = wait; nanosleep(&left, &left) != 0;) {
    }
    _exit(0);
  }
  static bool ending = false;
  if (ending) _exit(0);  // the save itself cannot come back here (it makes no X call), but be sure
  ending = true;
  char line[256];
  const int n = std::snprintf(line, sizeof line,
                              "talvo: the display %s went away; the game ends as at Quit\n",
                              display_name != nullptr ? display_name : "");
  if (g_keep) g_keep();
  if (n > 0) {
    [[maybe_unused]] ssize_t w =
        write(STDERR_FILENO, line, std::min(static_cast<size_t>(n), sizeof line - 1));
  }
  _exit(0);
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string* why_not) {
  std::unique_ptr<SdlBackend> backend(new SdlBackend(options));
  std::string reason;
  if (!backend->Open(&reason)) {
    if (why_not != nullptr) *why_not = reason;
    return nullptr;
  }
  return backend;
}

SdlBackend::SdlBackend(SdlOptions options)
    : options_(std::move(options)), shown_(std::make_unique<Framebuffer>()) {}

SdlBackend::~SdlBackend() {
  g_keep = nullptr;  // a display lost from here on has nothing of the game's to save
  if (quit_watcher_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(stop_pipe_[1], &byte, 1);
    quit_watcher_.join();
  }
  for (int fd : stop_pipe_) {
    if (fd >= 0) close(fd);
  }
  audio_.reset();  // the sound card is let go before SDL shuts down
  x11_.reset();    // and the window's shared memory before the window
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::Open(std::string* why_not) {
  // The program's own handlers turn SIGINT and SIGTERM into PlayerQuit (quit_signal.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Talvo");
  // A card game waits for the player for as long as it takes: let the screen saver come meanwhile.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window's surface goes to the window system as it is, unless the player chose a GPU renderer
  // to show it through (SDL_FRAMEBUFFER_ACCELERATION wins over this, and SDL_RENDER_DRIVER names
  // one): without one, no GL library is loaded at all, and those take far more memory than the
  // game.
  const char* render_driver = SDL_getenv("SDL_RENDER_DRIVER");
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION,
                          render_driver != nullptr && *render_driver != '\0' ? render_driver : "0",
                          SDL_HINT_DEFAULT);

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why_not = std::string("no display: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (ShowsNothing(driver)) {
    *why_not = std::string("no display (SDL offers only its \"") + (driver ? driver : "?") +
               "\" video driver)";
    return false;
  }
  // The size asked for, else the default one; a window started full screen comes back to it when
  // Alt+Enter leaves full screen.
  int w = options_.window_width, h = options_.window_height;
  if (w <= 0 || h <= 0) DefaultWindowSize(&w, &h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // as Alt+Enter makes it
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window_ == nullptr) {
    *why_not = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // From the window on, the X server going away ends the game as SIGTERM does (x11_window.h).
  g_game_thread = std::this_thread::get_id();
  X11OnConnectionLost(window_, OnDisplayLost);
  // Under X the picture goes to the server through shared memory of our own, without waiting for
  // an answer (x11_present.h), unless the player asked for a GPU renderer; anywhere else, or when
  // the server takes no segment from us, through SDL's window surface.
  const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (acceleration != nullptr &&
      (SDL_strcmp(acceleration, "0") == 0 || SDL_strcasecmp(acceleration, "false") == 0))
    x11_ = X11Present::Open(window_);
  if (x11_ == nullptr && SDL_GetWindowSurface(window_) == nullptr) {
    *why_not = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the pointer is ours, drawn with the frame
  SDL_StartTextInput();
  wake_event_ = SDL_RegisterEvents(1);
  start_ms_ = SDL_GetTicks64();
  // Black until the first frame: under X the server paints it, else it is drawn and sent.
  server_black_ = X11BlackBackground(window_, true);
  if (server_black_) {
    dirty_ = false;
  } else {
    Redraw();
  }

  // A quit signal wakes the event wait at once, however long it was to sleep.
  if (QuitSignalFd() >= 0 && pipe2(stop_pipe_, O_CLOEXEC) == 0)
    quit_watcher_ = std::thread(WatchQuitSignal, QuitSignalFd(), stop_pipe_[0]);

  // The sound card is opened off the game's thread, once the first picture is on its way (Present):
  // the first picture neither waits for it nor shares the machine with SDL's search for one.
  audio_ = std::make_unique<SdlAudio>(wake_event_);
  return true;
}

std::string SdlBackend::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

std::string SdlBackend::AudioDriver() const {
  return audio_->DriverName();
}

std::string SdlBackend::RendererName() const {
  if (x11_ != nullptr) return "X11 shared memory";
  // SDL keeps the renderer it shows a surface through as the window's renderer.
  SDL_Renderer* renderer = SDL_GetRenderer(window_);
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr)
    return "window surface";
  return info.name;
}

// --- Time --------------------------------------------------------------------------------------

uint64_t SdlBackend::NowMs() {
  return SDL_GetTicks64() - start_ms_;
}

uint32_t SdlBackend::Ticks() {
  return LocalTimeTicks();
}

// --- Drawing -----------------------------------------------------------------------------------

void SdlBackend::Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
                         std::span<const Rect> changed) {
  const bool pointer_moved =
      pointer.visible != shown_pointer_.visible ||
      (pointer.visible && (pointer.x != shown_pointer_.x || pointer.y != shown_pointer_.y));
  // The whole window is sent again for a first frame, a window that needs it, or a palette load
  // alone (every pixel shows another colour); otherwise only what shows differently: the screen's
  // changed rectangles and the pointer's old and new places.
  const bool whole = !have_frame_ || dirty_ || palette != shown_palette_;
  if (!whole && !pointer_moved && changed.empty()) return;
  std::vector<Rect> parts;
  if (!whole) {
    parts.assign(changed.begin(), changed.end());
    auto pointer_box = [](PointerView p) {
      return Rect{p.x, p.y, p.x + kArrowWidth - 1, p.y + kArrowHeight - 1};
    };
    if (pointer_moved && shown_pointer_.visible) parts.push_back(pointer_box(shown_pointer_));
    if (pointer_moved && pointer.visible) parts.push_back(pointer_box(pointer));
  }
  if (whole) {
    *shown_ = fb;
  } else {
    // Only the rows that changed are copied; a pointer that moved alone changes none.
    for (const Rect& r : changed) {
      const int top = std::max(r.top, 0), bottom = std::min(r.bottom, kScreenHeight - 1);
      if (top > bottom) continue;
      std::memcpy(shown_->data() + static_cast<ptrdiff_t>(top) * kScreenWidth,
                  fb.data() + static_cast<ptrdiff_t>(top) * kScreenWidth,
                  static_cast<size_t>(bottom - top + 1) * kScreenWidth);
    }
  }
  shown_palette_ = palette;
  shown_pointer_ = pointer;
  const bool first = !have_frame_;
  have_frame_ = true;
  Redraw(parts);
  // The card is sought as soon as the first picture is sent, long before the player can ask for a
  // tone (a tone asked for sooner waits for it): one that is slow to open, or to be found missing,
  // is ready by then.
  if (first) audio_->Open();
}

const WindowLayout& SdlBackend::Layout() {
  if (!layout_stale_) return layout_;
  layout_stale_ = false;
  WindowSizes sizes;
  SDL_GetWindowSize(window_, &sizes.coords_w, &sizes.coords_h);
  SDL_GetWindowSizeInPixels(window_, &sizes.pixels_w, &sizes.pixels_h);
  if (!X11WindowSize(window_, &sizes.real_w, &sizes.real_h)) {
    sizes.real_w = sizes.pixels_w;  // other video drivers: SDL's word for it
    sizes.real_h = sizes.pixels_h;
  }
  layout_ = LayoutWindow(sizes);
  layout_pixels_w_ = sizes.pixels_w;
  layout_pixels_h_ = sizes.pixels_h;
  return layout_;
}

void SdlBackend::Redraw(std::span<const Rect> only) {
  dirty_ = false;
  if (server_black_ && !have_frame_) return;  // the X server paints it black, exposures and all
  // A new surface after every change of size (the old one is gone then).
  SDL_Surface* surface = DrawingSurface();
  if (surface == nullptr) {
    dirty_ = true;  // no room to draw in (SDL says why): the next present sends everything
    return;
  }
  if (server_black_) {
    // The first frame goes in: from here on the window is ours to draw, and the server paints no
    // black over it again.
    X11BlackBackground(window_, false);
    server_black_ = false;
  }
  if (surface->w != layout_pixels_w_ || surface->h != layout_pixels_h_) {
    layout_stale_ = true;
    only = {};  // a new size: everything is sent
  }
  const OutputRect picture = Layout().picture;
  const SDL_PixelFormat* format = surface->format;
  const Uint32 black = SDL_MapRGB(format, 0, 0, 0);
  // The layout was made for this surface's size; never drawn outside it whatever happens.
  const bool fits = picture.x + picture.w <= surface->w && picture.y + picture.h <= surface->h;
  if (!have_frame_ || picture.w <= 0 || picture.h <= 0 || !fits) {
    SDL_FillRect(surface, nullptr, black);  // black until the first frame, or till it fits again
    SendToWindow({});
    return;
  }
  // The black bars round the 4:3 picture, and whatever of the surface the window does not show.
  SDL_Rect bars[4];
  int n = 0;
  if (picture.y > 0) bars[n++] = SDL_Rect{0, 0, surface->w, picture.y};
  if (picture.y + picture.h < surface->h)
    bars[n++] = SDL_Rect{0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h};
  if (picture.x > 0) bars[n++] = SDL_Rect{0, picture.y, picture.x, picture.h};
  if (picture.x + picture.w < surface->w)
    bars[n++] =
        SDL_Rect{picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h};
  if (n > 0) SDL_FillRects(surface, bars, n, black);

  // The palette is applied here, so a palette load alone recolours the whole picture.
  auto colours_for = [this](const SDL_PixelFormat* f) {
    PictureColours colours{};
    for (int i = 0; i < 16; ++i) {
      Rgb c = EgaToRgb(shown_palette_[i] & 63);
      colours[i] = SDL_MapRGB(f, c.r, c.g, c.b);
    }
    colours[kPointerBlack] = SDL_MapRGB(f, 0, 0, 0);
    colours[kPointerWhite] = SDL_MapRGB(f, 255, 255, 255);
    return colours;
  };
  // The scaler blends four 8-bit channels in any order, as nearly every display keeps its pixels.
  bool direct = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
                format->Bloss == 0 && format->Rshift % 8 == 0 && format->Gshift % 8 == 0 &&
                format->Bshift % 8 == 0;
  // The parts of the picture to draw again and send: one box for rows that overlap (the pointer's
  // old and new places, a move apart, are one).
  const std::vector<OutputRect> boxes = DrawingBoxes(picture, only);
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* origin = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(picture.y) * surface->pitch + picture.x * 4;
    const PictureColours colours = colours_for(format);
    if (only.empty()) {
      scaler_.Draw(*shown_, colours, shown_pointer_, picture.w, picture.h,
                   reinterpret_cast<uint32_t*>(origin), surface->pitch / 4);
    }
    for (const OutputRect& b : boxes) {
      scaler_.Draw(*shown_, colours, shown_pointer_, picture.w, picture.h,
                   reinterpret_cast<uint32_t*>(origin), surface->pitch / 4, b.y - picture.y,
                   b.y - picture.y + b.h - 1, b.x - picture.x, b.x - picture.x + b.w - 1);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Any other display: drawn in 32 bits, then converted by SDL on the way into the surface.
    SDL_Surface* rgb =
        SDL_CreateRGBSurfaceWithFormat(0, picture.w, picture.h, 32, SDL_PIXELFORMAT_RGB888);
    if (rgb == nullptr) return;
    scaler_.Draw(*shown_, colours_for(rgb->format), shown_pointer_, picture.w, picture.h,
                 static_cast<uint32_t*>(rgb->pixels), rgb->pitch / 4);
    SDL_Rect dst{picture.x, picture.y, picture.w, picture.h};
    SDL_BlitSurface(rgb, nullptr, surface, &dst);
    SDL_FreeSurface(rgb);
  }
  // The window system is sent only the parts that changed.
  if (!only.empty()) {
    if (!boxes.empty()) SendToWindow(boxes);
    return;
  }
  SendToWindow({});
}

SDL_Surface* SdlBackend::DrawingSurface() {
  if (x11_ != nullptr) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;  // nothing to draw in for now
    if (SDL_Surface* surface = x11_->Surface(w, h)) return surface;
    x11_.reset();  // no segment of this size to be had: SDL's window surface from now on
  }
  return SDL_GetWindowSurface(window_);
}

void SdlBackend::SendToWindow(std::span<const OutputRect> boxes) {
  if (x11_ != nullptr) {
    x11_->Send(boxes);
    return;
  }
  if (boxes.empty()) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> rects;
  for (const OutputRect& b : boxes) rects.push_back(SDL_Rect{b.x, b.y, b.w, b.h});
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlBackend::ToggleFullscreen() {
  // SDL asks the window manager and waits a moment for its answer. A request that fails leaves the
  // window as it was; one that is refused, or that nobody answers (an X server with no window
  // manager), leaves the window at its size while SDL believes it took the desktop's. Either way
  // the picture is laid out again for the window as it really is.
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  layout_stale_ = true;
  dirty_ = true;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  // In a window again: SDL may still believe the desktop's size. Told the window's real one, it
  // makes its surface fit the window again (under X, SDL's window coordinates are pixels).
  int real_w = 0, real_h = 0, w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (X11WindowSize(window_, &real_w, &real_h) && real_w > 0 && real_h > 0 &&
      (real_w != w || real_h != h))
    SDL_SetWindowSize(window_, real_w, real_h);
}

void SdlBackend::TakeScreenshot() {
  if (options_.screenshot_dir.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SavedScreenshot saved;
  std::string why;
  // The frame as last presented, in the palette it was shown in; our pointer is not part of it.
  const std::string note =
      SaveScreenshot(options_.screenshot_dir, *shown_, shown_palette_, local, &saved, &why)
          ? "screenshot saved to " + saved.screen.string()
          : "screenshot failed: " + why;
  SetTitle(std::string(kTitle) + " \u2014 " + note);
  title_note_until_ = NowMs() + kTitleNoteMs;
}

void SdlBackend::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
  X11SetTitle(window_, title.c_str());  // under X, what SDL could not say in the "C" locale
}

// --- Events ------------------------------------------------------------------------------------

void SdlBackend::CheckQuit() {
  if (QuitSignalled()) quit_ = true;
  if (quit_) throw PlayerQuit{};
}

void SdlBackend::Pump(int64_t wait_ms) {
  CheckQuit();
  // A note in the title bar ends the wait when it is to go, and only then: no other wake-up.
  if (title_note_until_ != 0 && wait_ms != 0) {
    const uint64_t now = NowMs();
    const int64_t left =
        title_note_until_ > now ? static_cast<int64_t>(title_note_until_ - now) : 0;
    wait_ms = wait_ms < 0 ? left : std::min(wait_ms, left);
  }
  // Each look at the X connection costs several system calls, so the window system is asked once
  // per pump: SDL's wait takes in all that came before it returns, and a pump with no wait takes it
  // in itself; what SDL then holds is handled without asking again (all the motion waiting among
  // it, so a present shows the latest place).
  SDL_Event event;
  if (wait_ms < 0) {
    if (SDL_WaitEvent(&event) == 1) Handle(event);
  } else if (wait_ms > 0) {
    const int timeout = static_cast<int>(std::min<int64_t>(wait_ms, INT_MAX));
    if (SDL_WaitEventTimeout(&event, timeout) == 1) Handle(event);
  } else {
    SDL_PumpEvents();
  }
  for (int n = 0;
       n < 1000 && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1; ++n)
    Handle(event);
  if (title_note_until_ != 0 && NowMs() >= title_note_until_) {
    title_note_until_ = 0;
    SetTitle(kTitle);
  }
  if (dirty_) Redraw();
  CheckQuit();
}

uint64_t SdlBackend::EventTime(uint32_t timestamp) {
  // SDL stamps its events in milliseconds of SDL_GetTicks() (32 bits): how long ago that was.
  const uint32_t age = static_cast<uint32_t>(SDL_GetTicks()) - timestamp;
  const uint64_t now = NowMs();
  return age < now ? now - age : 0;
}

void SdlBackend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window.event);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;  // a GPU renderer showing the surface lost what it showed
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(e.key);
      break;
    case SDL_TEXTINPUT:
      HandleTextInput(e.text);
      break;
    case SDL_MOUSEMOTION:
      HandleMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
      HandlePress(e.button);
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (e.adevice.iscapture == 0 && audio_ != nullptr) audio_->DeviceRemoved(e.adevice.which);
      break;
    default:
      break;  // the audio callback's wake-up among them: it only ends the wait
  }
}

void SdlBackend::HandleWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      layout_stale_ = true;  // the picture is laid out again for the window's real size
      dirty_ = true;
      break;
    default:
      break;
  }
}

void SdlBackend::QueueKey(const Key& key, uint32_t timestamp) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.key = key;
  event.at = EventTime(timestamp);
  inputs_.Push(event);
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& e) {
  const SDL_Keysym& ks = e.keysym;
  if ((ks.sym == SDLK_RETURN || ks.sym == SDLK_KP_ENTER) && (ks.mod & KMOD_ALT) != 0) {
    if (e.repeat == 0) ToggleFullscreen();  // ours, never the game's
    text_scan_ = 0;
    drop_text_ = true;
    return;
  }
  if (ks.sym == SDLK_F5 && (ks.mod & KMOD_CTRL) != 0) {
    if (e.repeat == 0) TakeScreenshot();  // ours too
    text_scan_ = 0;
    drop_text_ = true;
    return;
  }
  KeyDown down = TranslateKeyDown(ks.sym, ks.mod);
  text_scan_ = down.text_scan;
  drop_text_ = down.drop_text;
  if (down.key) QueueKey(*down.key, e.timestamp);
}

void SdlBackend::HandleTextInput(const SDL_TextInputEvent& e) {
  if (drop_text_) return;
  for (const Key& key : KeysForText(e.text, text_scan_)) QueueKey(key, e.timestamp);
  text_scan_ = 0;
}

void SdlBackend::HandleMotion(const SDL_MouseMotionEvent& e) {
  if (warped_ && e.x == warp_wx_ && e.y == warp_wy_) {
    warped_ = false;  // the warp's own echo: the game knows where the pointer is
    return;
  }
  ScreenPoint p = WindowToScreen(Layout(), e.x, e.y);
  InputEvent event;
  event.kind = InputEvent::Kind::Motion;
  event.x = p.x;
  event.y = p.y;
  event.at = EventTime(e.timestamp);
  inputs_.Push(event);
}

void SdlBackend::HandlePress(const SDL_MouseButtonEvent& e) {
  int buttons = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2 : 0;
  if (buttons == 0) return;
  ScreenPoint p = WindowToScreen(Layout(), e.x, e.y);
  InputEvent event;
  event.kind = InputEvent::Kind::Press;
  event.buttons = buttons;
  event.x = p.x;
  event.y = p.y;
  event.at = EventTime(e.timestamp);
  inputs_.Push(event);
}

DoubleClick SdlBackend::DoubleClickRule() {
  // SDL's own double click: its time, and its distance in the window's pixels, which the picture
  // shows at its scale; both may be set in the environment (SDL_MOUSE_DOUBLE_CLICK_TIME, _RADIUS).
  auto hint = [](const char* name, int otherwise) {
    const char* value = SDL_GetHint(name);
    return value != nullptr && *value != '\0' ? SDL_atoi(value) : otherwise;
  };
  DoubleClick rule;
  rule.ms = static_cast<uint64_t>(std::max(0, hint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500)));
  const int radius = std::max(0, hint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 32));
  int coords_w = 0, coords_h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window_, &coords_w, &coords_h);
  SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
  const OutputRect picture = Layout().picture;
  if (picture.w > 0 && picture.h > 0 && pixels_w > 0 && pixels_h > 0) {
    // The radius in screen pixels, rounded up: a window coordinate is pixels_w / coords_w pixels.
    const double across = static_cast<double>(picture.w) * coords_w / pixels_w;
    const double down = static_cast<double>(picture.h) * coords_h / pixels_h;
    rule.dx = static_cast<int>(std::ceil(radius * kScreenWidth / across));
    rule.dy = static_cast<int>(std::ceil(radius * kScreenHeight / down));
  }
  return rule;
}

uint64_t SdlBackend::ShownNow() {
  // SDL stamps an event when it takes it from the window system: the presses and keys made while
  // the screen was being drawn are taken in now, stamped before the moment it is shown.
  SDL_PumpEvents();
  return NowMs();
}

std::optional<InputEvent> SdlBackend::NextInput(InputFilter filter, uint64_t deadline_ms) {
  // Sleeps until an event or the deadline, nothing in between: a quit signal wakes the wait itself.
  // With nothing held that it could return, and time to wait, it goes straight to the wait, which
  // looks at what the window system holds before it sleeps: one look per event, not two.
  int64_t wait = 0;
  if (!inputs_.Holds(filter)) {
    const uint64_t now = NowMs();
    if (deadline_ms == kForever || now < deadline_ms) {
      audio_->Rest();
      wait = deadline_ms == kForever ? -1 : static_cast<int64_t>(deadline_ms - now);
    }
  }
  for (;;) {
    Pump(wait);
    if (auto event = inputs_.Take(filter)) return event;
    uint64_t now = NowMs();
    if (deadline_ms != kForever && now >= deadline_ms) return std::nullopt;
    audio_->Rest();  // the game waits for the player now, sounding nothing
    wait = deadline_ms == kForever ? -1 : static_cast<int64_t>(deadline_ms - now);
  }
}

void SdlBackend::Wait(int ms) {
  uint64_t end = NowMs() + static_cast<uint64_t>(std::max(0, ms));
  int64_t wait = 0;
  for (;;) {
    Pump(wait);
    uint64_t now = NowMs();
    if (now >= end) return;
    wait = static_cast<int64_t>(end - now);
  }
}

void SdlBackend::WarpPointer(int x, int y) {
  if (SDL_GetMouseFocus() != window_) return;  // the player's cursor is elsewhere: leave it there
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  int cx = 0, cy = 0;
  SDL_GetMouseState(&cx, &cy);
  const WindowLayout& layout = Layout();
  if (WindowToScreen(layout, cx, cy) == ScreenPoint{x, y}) return;
  if (layout.picture.w <= 0 || layout.picture.h <= 0) return;
  WindowPoint to = ScreenToWindow(layout, x, y);
  warp_wx_ = to.x;
  warp_wy_ = to.y;
  warped_ = true;
  // A motion still queued from before would move the game's pointer back.
  inputs_.DropMotion();
  SDL_WarpMouseInWindow(window_, warp_wx_, warp_wy_);
}

void SdlBackend::SetKeepOnSuddenEnd(std::function<void()> keep) {
  g_keep = std::move(keep);
}

void SdlBackend::Console(std::string_view text) {
  // The game ends its lines DOS-style; a POSIX console wants plain newlines.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// --- Sound -------------------------------------------------------------------------------------

bool SdlBackend::AwaitSoundCard() {
  // The audio worker opens the card (or finishes letting it go first); the game waits for it in
  // the event wait, which takes in the player's input and a quit meanwhile, and the worker's wake
  // ends it.
  for (;;) {
    const SdlAudio::Card card = audio_->Open();
    if (card != SdlAudio::Card::kOpening) return card == SdlAudio::Card::kOpen;
    Pump(-1);
  }
}

void SdlBackend::Tone(int freq_hz, int ms) {
  CheckQuit();
  if (ms <= 0) {
    Pump(0);
    return;
  }
  if (!AwaitSoundCard()) {
    Wait(ms);
    return;
  }
  // The tone is timed by the sound card: it is over when the callback has taken all but its last
  // callback's worth, and the next tone, queued at once, then follows it without a gap, however the
  // card's clock differs from ours. A card that stalls (a sound server starting its stream) must
  // not hold the game up: the tone never takes much longer than it should, and what the card fell
  // behind by is dropped when the next tone comes (more than the lead is still queued only then),
  // so the sound catches up with the game at once.
  audio_->Queue(freq_hz, ms);

  // On a card that is behind, the game keeps to its own time exactly.
  const int slack = tone_behind_ ? 0 : kToneSlackMs;
  const uint64_t latest = NowMs() + static_cast<uint64_t>(ms + slack);
  tone_behind_ = false;
  try {
    for (;;) {
      if (!audio_->IsOpen()) {  // the card went away meanwhile: wait out the rest in silence
        uint64_t now = NowMs();
        if (now + slack < latest) Wait(static_cast<int>(latest - slack - now));
        break;
      }
      const int64_t left_ms = audio_->MsLeftOfTone();
      uint64_t now = NowMs();
      if (left_ms == 0) break;
      if (now >= latest) {
        tone_behind_ = true;
        break;
      }
      const int64_t wait = std::min<int64_t>(left_ms, static_cast<int64_t>(latest - now));
      Pump(std::max<int64_t>(wait, 1));
    }
  } catch (const PlayerQuit&) {
    audio_->FadeOut();
    throw;
  }
  audio_->ForgetWake();
}

}  // namespace talvo
