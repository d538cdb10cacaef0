#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/pointer_arrow.h"
#include "platform/web/web_keys.h"

namespace {

// The page's side: the canvas, the sleep the game's waits hand the browser, the speaker. The
// JavaScript compares with == and != only: clang-format splits its === and !== apart.

// Gets the page ready: the audio context starts with the player's first press (browsers allow
// sound only after a gesture), the canvas keeps the right button's presses for the game.
EM_JS(void, talvo_page_init, (), {
  Module.talvoWake = null;
  Module.talvoToneEnd = 0;
  var canvas = document.getElementById('canvas');
  canvas.addEventListener(
      'contextmenu', function(e) { e.preventDefault(); });
  var startAudio = function() {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    if (!Module.talvoAudio) {
      Module.talvoAudio = new Ctx();
      Module.talvoGain = Module.talvoAudio.createGain();
      Module.talvoGain.gain.value = 0.08;
      Module.talvoGain.connect(Module.talvoAudio.destination);
    }
    if (Module.talvoAudio.state != 'running') Module.talvoAudio.resume();
  };
  [ 'keydown', 'mousedown', 'touchstart' ].forEach(
      function(type) { window.addEventListener(type, startAudio, true); });
});

// Sends the screen rectangle of the picture (640 x 350 RGBA in the program's memory) to the canvas.
EM_JS(void, talvo_put, (const void* pixels, int x, int y, int w, int h), {
  if (!Module.talvoContext) {
    Module.talvoContext = document.getElementById('canvas').getContext('2d', {alpha : false});
  }
  // A view of the program's memory, made each time: the memory may have grown since the last one.
  var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 350 * 4), 640, 350);
  Module.talvoContext.putImageData(image, 0, 0, x, y, w, h);
});

// Sleeps until the time is up (below 0: for as long as it takes) or an input wakes it.
EM_ASYNC_JS(void, talvo_sleep, (double ms), {
  await new Promise(function(resolve) {
    var timer = ms >= 0 ? setTimeout(resolve, ms) : 0;
    Module.talvoWake = function() {
      clearTimeout(timer);
      resolve();
    };
  });
  Module.talvoWake = null;
});

// An input came: the sleeping game wakes up (from the browser's event handler, after it returns).
EM_JS(void, talvo_wake, (), {
  if (Module.talvoWake) Module.talvoWake();
});

// A speaker tone of exactly that length, queued right after the one before on the audio clock.
// Before the first press there is no sound yet, and the game never waits for it.
EM_JS(void, talvo_tone, (int freq, int ms), {
  var ctx = Module.talvoAudio;
  if (!ctx || ctx.state != 'running') return;
  var start = Math.max(ctx.currentTime, Module.talvoToneEnd);
  // A sound that fell behind the game (the tab was in the background) catches up at once.
  if (start > ctx.currentTime + 0.25) start = ctx.currentTime;
  var end = start + ms / 1000;
  Module.talvoToneEnd = end;
  if (freq <= 0) return;  // a rest
  var osc = ctx.createOscillator();
  osc.type = 'square';
  osc.frequency.value = freq;
  osc.connect(Module.talvoGain);
  osc.start(start);
  osc.stop(end);
});

struct ScreenPixel {
  int x = 0, y = 0;
};

// A place on the canvas (CSS pixels from its top-left corner) to the screen pixel shown there.
ScreenPixel ScreenPoint(double tx, double ty) {
  double w = 0, h = 0;
  emscripten_get_element_css_size("#canvas", &w, &h);
  int x = w > 0 ? static_cast<int>(tx * talvo::kScreenWidth / w) : 0;
  int y = h > 0 ? static_cast<int>(ty * talvo::kScreenHeight / h) : 0;
  x = std::clamp(x, 0, talvo::kScreenWidth - 1);
  y = std::clamp(y, 0, talvo::kScreenHeight - 1);
  return ScreenPixel{x, y};
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
  auto* backend = static_cast<talvo::WebBackend*>(user);
  std::vector<talvo::Key> keys = talvo::TranslateBrowserKey(
      {e->key, e->code, e->ctrlKey != 0, e->shiftKey != 0, e->altKey != 0});
  if (keys.empty() || e->metaKey) return EM_FALSE;  // the browser's own (F5, F12, ...)
  for (const talvo::Key& k : keys) backend->QueueKey(k);
  return EM_TRUE;  // the page neither scrolls nor types it
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* user) {
  auto* backend = static_cast<talvo::WebBackend*>(user);
  int buttons = e->button == 0 ? 1 : e->button == 2 ? 2 : 0;
  if (buttons == 0) return EM_FALSE;
  ScreenPixel p = ScreenPoint(e->targetX, e->targetY);
  backend->QueuePress(buttons, p.x, p.y);
  return EM_TRUE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
  ScreenPixel p = ScreenPoint(e->targetX, e->targetY);
  static_cast<talvo::WebBackend*>(user)->QueueMotion(p.x, p.y);
  return EM_FALSE;
}

constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{b} << 16) | (uint32_t{g} << 8) | r;  // bytes R G B A in memory
}

}  // namespace

namespace talvo {

WebBackend::WebBackend()
    : start_ms_(emscripten_get_now()),
      picture_(std::make_unique<std::array<uint32_t, kScreenWidth * kScreenHeight>>()) {
  colours_[16] = Rgba(0, 0, 0);
  colours_[17] = Rgba(255, 255, 255);
  talvo_page_init();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, OnMouseDown);
  emscripten_set_mousemove_callback("#canvas", this, EM_TRUE, OnMouseMove);
}

WebBackend::~WebBackend() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, nullptr);
}

uint64_t WebBackend::NowMs() {
  return static_cast<uint64_t>(emscripten_get_now() - start_ms_);
}

uint32_t WebBackend::Ticks() {
  // The BIOS counts from local midnight.
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  uint64_t since_midnight = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000ull +
                            static_cast<uint64_t>(ms);
  return MsToTicks(since_midnight);
}

void WebBackend::Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
                         std::span<const Rect> changed) {
  shown_ = &fb;
  for (int i = 0; i < 16; ++i) {
    Rgb c = EgaToRgb(palette[static_cast<size_t>(i)]);
    colours_[static_cast<size_t>(i)] = Rgba(c.r, c.g, c.b);
  }
  auto pointer_box = [](PointerView p) {
    return Rect{p.x, p.y, p.x + kArrowWidth - 1, p.y + kArrowHeight - 1};
  };
  const bool pointer_moved =
      pointer.visible != shown_pointer_.visible ||
      (pointer.visible && (pointer.x != shown_pointer_.x || pointer.y != shown_pointer_.y));
  std::vector<Rect> parts;
  if (first_present_) {
    parts.push_back(kScreenRect);
    first_present_ = false;
  } else {
    parts.assign(changed.begin(), changed.end());
    if (pointer_moved && shown_pointer_.visible) parts.push_back(pointer_box(shown_pointer_));
  }
  if (pointer.visible) parts.push_back(pointer_box(pointer));  // drawn over whatever changed
  shown_pointer_ = pointer;
  for (const Rect& r : parts) Draw(r.Intersect(kScreenRect));
}

void WebBackend::Draw(const Rect& r) {
  if (r.Empty() || shown_ == nullptr) return;
  uint32_t* out = picture_->data();
  const uint8_t* src = shown_->data();
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      size_t i = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
      out[i] = colours_[src[i] & 15];
    }
    const PointerView& p = shown_pointer_;
    int row = y - p.y;
    if (!p.visible || row < 0 || row >= kArrowHeight) continue;
    for (int col = 0; col < kArrowWidth; ++col) {
      int x = p.x + col;
      if (x < r.left || x > r.right) continue;
      char c = kArrow[row][col];
      size_t i = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
      if (c == '#') out[i] = colours_[16];
      if (c == '.') out[i] = colours_[17];
    }
  }
  talvo_put(out, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void WebBackend::Queue(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Motion) {
    // Only the latest place of the pointer matters.
    std::erase_if(inputs_, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Motion; });
  }
  inputs_.push_back(event);
  talvo_wake();
}

void WebBackend::QueueKey(const Key& key) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.at = NowMs();
  Queue(e);
}

void WebBackend::QueuePress(int buttons, int x, int y) {
  InputEvent e;
  e.kind = InputEvent::Kind::Press;
  e.buttons = buttons;
  e.x = x;
  e.y = y;
  e.at = NowMs();
  Queue(e);
}

void WebBackend::QueueMotion(int x, int y) {
  InputEvent e;
  e.kind = InputEvent::Kind::Motion;
  e.x = x;
  e.y = y;
  e.at = NowMs();
  Queue(e);
}

std::optional<InputEvent> WebBackend::Take(InputFilter filter) {
  for (auto it = inputs_.begin(); it != inputs_.end(); ++it) {
    if (filter == InputFilter::KeysOnly && it->kind == InputEvent::Kind::Press) continue;
    InputEvent event = *it;
    inputs_.erase(it);
    return event;
  }
  return std::nullopt;
}

std::optional<InputEvent> WebBackend::NextInput(InputFilter filter, uint64_t deadline_ms) {
  for (;;) {
    if (auto event = Take(filter)) return event;
    uint64_t now = NowMs();
    if (deadline_ms != kForever && now >= deadline_ms) return std::nullopt;
    talvo_sleep(deadline_ms == kForever ? -1.0 : static_cast<double>(deadline_ms - now));
  }
}

void WebBackend::Wait(int ms) {
  const uint64_t until = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    uint64_t now = NowMs();
    if (now >= until) return;
    talvo_sleep(static_cast<double>(until - now));  // inputs wake it early: they stay queued
  }
}

void WebBackend::Tone(int freq_hz, int ms) {
  if (ms <= 0) return;
  talvo_tone(freq_hz, ms);
  Wait(ms);  // the game keeps its own time, whatever the audio does
}

void WebBackend::Console(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace talvo
