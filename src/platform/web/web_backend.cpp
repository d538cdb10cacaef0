#include "platform/web/web_backend.h"

#include <dirent.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/local_ticks.h"
#include "platform/pointer_arrow.h"
#include "platform/web/web_keys.h"

// The page's side (web_page.js): the canvas, the sleep the game's waits hand the browser, the
// speaker, the folder in the browser's storage.
extern "C" {
// Gets the page ready: sound after the first press, the keyboard kept on the game, full screen,
// the game kept when the page is hidden or left (talvo_keep_now below), the stored folder.
void talvo_page_init(void* backend);
// Mounts the browser's storage at the folder and reads what it holds (1), or 0 when the browser
// keeps nothing for the page.
int talvo_storage_open(const char* folder);
// Stores the folder's changes (1), or 0 when that failed.
int talvo_storage_push();
// Takes the lock of the stored files, then brings the folder up to date; released again by
// talvo_files_release.
void talvo_files_begin();
void talvo_files_release();
// Stores every file of the folder in one go, started at once (the page is being hidden or closed).
void talvo_storage_put_now();
// The game has ended: the page says so.
void talvo_page_ended();
// Sends the screen rectangle of the picture (640 x 350 RGBA in the program's memory) to the canvas.
void talvo_put(const void* pixels, int x, int y, int w, int h);
// Sleeps until the time is up (below 0: for as long as it takes) or an input wakes it.
void talvo_sleep(double ms);
// An input came: the sleeping game wakes up (from the browser's event handler, after it returns).
void talvo_wake();
// A speaker tone of exactly that length, queued right after the one before on the audio clock: the
// milliseconds until it has sounded, or -1 when there is no sound.
double talvo_tone(int freq, int ms);
// The game waits for the player: once nothing sounds any more, the audio stops until the next tone.
void talvo_quiet();
// A rest of that length after the tones still to sound: the milliseconds until it is over, or -1
// when nothing sounds now.
double talvo_rest(int ms);
// Whether the keyboard is on one of the page's own controls: its keys are the control's then.
int talvo_page_control_focused();
}

namespace {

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
  if (talvo_page_control_focused()) return EM_FALSE;
  auto* backend = static_cast<talvo::WebBackend*>(user);
  std::vector<talvo::Key> keys = talvo::TranslateBrowserKey(
      {e->key, e->code, e->ctrlKey != 0, e->shiftKey != 0, e->altKey != 0});
  if (keys.empty() || e->metaKey) return EM_FALSE;  // the browser's own (F5, F12, ...)
  for (const talvo::Key& k : keys) backend->QueueKey(k, e->timestamp);
  return EM_TRUE;  // the page neither scrolls nor types it
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* user) {
  auto* backend = static_cast<talvo::WebBackend*>(user);
  int buttons = e->button == 0 ? 1 : e->button == 2 ? 2 : 0;
  if (buttons == 0) return EM_FALSE;
  ScreenPixel p = ScreenPoint(e->targetX, e->targetY);
  backend->QueuePress(buttons, p.x, p.y, e->timestamp);
  return EM_TRUE;
}

// A tap is a left click where the finger came down (the page scrolls or zooms nothing).
EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent* e, void* user) {
  auto* backend = static_cast<talvo::WebBackend*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    ScreenPixel p = ScreenPoint(t.targetX, t.targetY);
    backend->QueueMotion(p.x, p.y, e->timestamp);
    backend->QueuePress(1, p.x, p.y, e->timestamp);
    break;
  }
  return EM_TRUE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
  ScreenPixel p = ScreenPoint(e->targetX, e->targetY);
  static_cast<talvo::WebBackend*>(user)->QueueMotion(p.x, p.y, e->timestamp);
  return EM_FALSE;
}

// The names of the regular files in a folder.
std::vector<std::string> RegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      struct stat st {};
      const std::string path = folder + "/" + entry->d_name;
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

void CopyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return;
  if (FILE* out = std::fopen(to.c_str(), "wb")) {
    char block[4096];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) std::fwrite(block, 1, n, out);
    std::fclose(out);
  }
  std::fclose(in);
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
  talvo_page_init(this);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, OnMouseDown);
  emscripten_set_mousemove_callback("#canvas", this, EM_TRUE, OnMouseMove);
  emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, OnTouchStart);
}

WebBackend::~WebBackend() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, nullptr);
  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, nullptr);
}

bool WebBackend::OpenStorage(const std::string& folder, const std::string& shipped) {
  storage_ = talvo_storage_open(folder.c_str()) != 0;
  if (!RegularFiles(folder).empty()) return storage_;
  // The first visit: the files shipped with the page.
  for (const std::string& name : RegularFiles(shipped)) {
    CopyFile(shipped + "/" + name, folder + "/" + name);
  }
  if (storage_) storage_ = talvo_storage_push() != 0;
  return storage_;
}

void WebBackend::FilesBegin() {
  if (!storage_ || keeping_) return;
  files_busy_ = true;
  talvo_files_begin();
}

bool WebBackend::FilesEnd(bool changed) {
  if (!storage_) return !changed;
  if (keeping_) {
    if (changed) talvo_storage_put_now();
    return true;  // there is no one to tell if it fails: the page is going
  }
  const bool kept = !changed || talvo_storage_push() != 0;
  talvo_files_release();
  files_busy_ = false;
  return kept;
}

void WebBackend::KeepNow() {
  // In the middle of the game's own reading or change of the files the game is about to go on:
  // this is no moment to change them as well.
  if (!keep_ || files_busy_ || keeping_) return;
  keeping_ = true;
  keep_();
  keeping_ = false;
}

void WebBackend::Ended() {
  // Every change was stored before the game went on (FilesEnd), so nothing is left to store; a
  // push now, outside the lock, would put this tab's copies over what another tab stored since.
  talvo_page_ended();
}

uint64_t WebBackend::NowMs() {
  return static_cast<uint64_t>(emscripten_get_now() - start_ms_);
}

uint32_t WebBackend::Ticks() {
  return LocalTimeTicks();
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

void WebBackend::ScreenClosed(const Framebuffer& fb, const EgaPalette& /*palette*/) {
  // The program has ended: the last frame stays on the page, without our pointer over it.
  if (shown_pointer_.visible) {
    shown_ = &fb;
    const PointerView p = shown_pointer_;
    shown_pointer_.visible = false;
    Draw(Rect{p.x, p.y, p.x + kArrowWidth - 1, p.y + kArrowHeight - 1}.Intersect(kScreenRect));
  }
  shown_ = nullptr;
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
  inputs_.Push(event);
  talvo_wake();
}

uint64_t WebBackend::EventTime(double event_ms) const {
  // An event's time stamp is on the clock of performance.now(), as NowMs() is; one that is not
  // (a browser of the old kind, with the time since 1970) is taken as made now.
  const double since_start = event_ms - start_ms_;
  const double now = emscripten_get_now() - start_ms_;
  if (!(since_start >= 0) || since_start > now) return static_cast<uint64_t>(std::max(now, 0.0));
  return static_cast<uint64_t>(since_start);
}

void WebBackend::QueueKey(const Key& key, double event_ms) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.at = EventTime(event_ms);
  Queue(e);
}

void WebBackend::QueuePress(int buttons, int x, int y, double event_ms) {
  InputEvent e;
  e.kind = InputEvent::Kind::Press;
  e.buttons = buttons;
  e.x = x;
  e.y = y;
  e.at = EventTime(event_ms);
  Queue(e);
}

void WebBackend::QueueMotion(int x, int y, double event_ms) {
  InputEvent e;
  e.kind = InputEvent::Kind::Motion;
  e.x = x;
  e.y = y;
  e.at = EventTime(event_ms);
  Queue(e);
}

std::optional<InputEvent> WebBackend::NextInput(InputFilter filter, uint64_t deadline_ms) {
  for (;;) {
    if (auto event = inputs_.Take(filter)) return event;
    uint64_t now = NowMs();
    if (deadline_ms != kForever && now >= deadline_ms) return std::nullopt;
    talvo_quiet();
    talvo_sleep(deadline_ms == kForever ? -1.0 : static_cast<double>(deadline_ms - now));
  }
}

void WebBackend::Wait(int ms) {
  // While a tone still sounds the wait is a rest after it on the audio clock, so that the game's
  // next tone comes as long after that one as the game says.
  const double sounding_ms = ms > 0 ? talvo_rest(ms) : -1;
  Sleep(sounding_ms < 0 ? ms : LeadOf(sounding_ms, ms));
}

void WebBackend::Sleep(int ms) {
  const uint64_t until = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    uint64_t now = NowMs();
    if (now >= until) return;
    talvo_sleep(static_cast<double>(until - now));  // inputs wake it early: they stay queued
  }
}

void WebBackend::Tone(int freq_hz, int ms) {
  if (ms <= 0) return;
  const double sounding_ms = talvo_tone(freq_hz, ms);
  Sleep(sounding_ms < 0 ? ms : LeadOf(sounding_ms, ms));
}

int WebBackend::LeadOf(double sounding_ms, int ms) {
  // The game comes back a little before the sound ends, so that its next tone is queued in time
  // and the notes follow each other without a gap (a timer wakes late, the audio clock does not).
  // It never waits longer than it asked, and never on the audio: without sound, the time it asked.
  constexpr double kLeadMs = 30;
  return static_cast<int>(std::clamp(sounding_ms - kLeadMs, 0.0, static_cast<double>(ms)));
}

void WebBackend::Console(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace talvo

// The page's handlers of its hiding and closing call here.
extern "C" EMSCRIPTEN_KEEPALIVE void talvo_keep_now(void* backend) {
  static_cast<talvo::WebBackend*>(backend)->KeepNow();
}
