// The one small interface between the game's platform layer (screen and runtime) and the machine
// underneath it (picture, input, sound, time): a real SDL2 window with audio, a web page, or the
// headless backend with its virtual clock. What only some backends do besides is in role-sized
// interfaces of its own (screen_observer.h, file_storage.h) that a backend gives when it has them.
//
// Everything here is blocking-friendly: the screen layer calls present() before it waits, then one
// of the waiting calls, which sleep (really or virtually) until something happens. Nothing above
// this interface includes SDL.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace talvo {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

// 640 x 350 colour numbers 0..15, row-major.
using Framebuffer = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// 16 palette registers, each a 6-bit EGA value 0..63 (bits: r g b R G B from high to low, lower
// case the one-third intensity bit, upper case the two-thirds bit).
using EgaPalette = std::array<uint8_t, 16>;

// Converts one 6-bit EGA value to 8-bit RGB: each component is 0, 1/3, 2/3 or full intensity.
struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb EgaToRgb(uint8_t v) {
  auto comp = [](int primary, int secondary) {
    return static_cast<uint8_t>(primary * 0xAA + secondary * 0x55);
  };
  return Rgb{comp((v >> 2) & 1, (v >> 5) & 1), comp((v >> 1) & 1, (v >> 4) & 1),
             comp(v & 1, (v >> 3) & 1)};
}

// A rectangle in pixels, all four edges inclusive.
struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;
  constexpr bool Empty() const { return right < left || bottom < top; }
  constexpr bool Contains(int x, int y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  constexpr Rect Intersect(const Rect& o) const {
    return Rect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
  }
  // The smallest rectangle holding both (an empty one holds nothing).
  constexpr Rect Union(const Rect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
  }
  constexpr long Area() const {
    return Empty() ? 0 : static_cast<long>(right - left + 1) * (bottom - top + 1);
  }
  bool operator==(const Rect&) const = default;
};

inline constexpr Rect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// What present() needs to draw our own pointer over the framebuffer (never into it).
struct PointerView {
  bool visible = false;
  int x = 0;
  int y = 0;
};

// A key as the PC keyboard BIOS reports it: scan code and character code (0 for keys without one).
struct Key {
  int scan = 0;
  int ch = 0;
  bool operator==(const Key&) const = default;
};

// One input from the player, in screen pixels.
struct InputEvent {
  enum class Kind { Key, Press, Motion };
  Kind kind = Kind::Key;
  Key key;          // Kind::Key
  int buttons = 0;  // Kind::Press: 1 left, 2 right
  int x = 0;        // Kind::Press and Kind::Motion: raw pointer position, not yet confined
  int y = 0;
  uint64_t at = 0;  // when the player made it, in NowMs() terms (it may have waited in a queue)
};

// Which inputs a waiting call wants. Keys-only leaves presses queued (type-ahead for the mouse);
// motion is always delivered, since it only moves the pointer.
enum class InputFilter { KeysOnly, KeysAndPresses };

// What the window system takes for a double click: the same mouse button pressed again within
// `ms` and within `dx` and `dy` screen pixels of the press before. A key pressed again within `ms`
// is the keyboard's double press. The defaults are SDL's (500 ms, 32 pixels of the window) as they
// come out in the window's usual 1280 x 960.
struct DoubleClick {
  uint64_t ms = 500;
  int dx = 16;
  int dy = 12;
};

// Thrown out of any blocking backend call when the player closes the window or the operating system
// asks the program to end; caught at the program's entry, which saves what the player has and exits
// 0.
struct PlayerQuit {};

class ScreenObserver;
class FileStorage;

class Backend {
 public:
  virtual ~Backend() = default;

  // Milliseconds since the backend started (virtual time in the headless backend).
  virtual uint64_t NowMs() = 0;

  // The PC's time-of-day tick counter, about 18.2 ticks a second.
  virtual uint32_t Ticks() = 0;

  // Shows the frame. The references stay valid for the whole run (the screen layer owns them), so a
  // backend may keep them to read the screen as shown later on. `changed` holds the rectangles of
  // the framebuffer drawn on since the last Present() (a few, not overlapping; the whole screen
  // after a palette load or at the first present; none when only the pointer moved). Pixels outside
  // them are as they were at the last Present(); a backend may send only those to the display.
  virtual void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
                       std::span<const Rect> changed) = 0;

  // The screen is going away (the program ends): the last frame as it stands. A backend that kept
  // the references given to Present() must not use them after this.
  virtual void ScreenClosed(const Framebuffer& /*fb*/, const EgaPalette& /*palette*/) {}

  // Returns the next input of the kind the filter allows, waiting (sleeping) for it until the
  // deadline in NowMs() terms; a deadline at or before now polls once. std::nullopt when nothing
  // came in time.
  virtual std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) = 0;

  // The double click as the player's system has it, for the rule of presses (Screen::NewScreen).
  virtual DoubleClick DoubleClickRule() { return DoubleClick{}; }

  // A new screen has just been presented: the moment from which the player can see it, in NowMs()
  // terms. A backend that stamps inputs only as it takes them in from the window system takes in
  // those already made first, so that each of them is stamped before this moment.
  virtual uint64_t ShownNow() { return NowMs(); }

  // A speaker tone: returns once it has sounded (a silent wait of the same length without audio).
  virtual void Tone(int freq_hz, int ms) = 0;

  // Sleeps for that long.
  virtual void Wait(int ms) = 0;

  // Whether a mouse is installed. Without one the driver's emulated pointer decides.
  virtual bool HasMouse() = 0;

  // The game moved the pointer: a backend that follows a system cursor moves it there too.
  virtual void WarpPointer(int /*x*/, int /*y*/) {}

  // Text for the console (the no-driver message), each line already ended by CR LF.
  virtual void Console(std::string_view text) = 0;

  // --- The roles a backend may take on besides the machine's -----------------------------------
  // None unless it says so: a backend implements only what it needs.
  // The watcher of what the screen layer did (screen_observer.h): the headless log's.
  virtual ScreenObserver* Observer() { return nullptr; }
  // Where the data files really live, and what to do when the program may end without warning
  // (file_storage.h).
  virtual FileStorage* Storage() { return nullptr; }

  static constexpr uint64_t kForever = UINT64_MAX;
};

// Milliseconds to time-of-day ticks, as the PC's 18.2065 Hz timer counts them.
constexpr uint32_t MsToTicks(uint64_t ms) {
  return static_cast<uint32_t>(ms * 182065 / 10000000);
}

}  // namespace talvo
