#include "platform/headless/headless_backend.h"

#include <png.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/quit_signal.h"

namespace talvo {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::HeadlessBackend(std::vector<ScriptItem> script, Options options)
    : options_(std::move(options)) {
  start_ticks_ = options_.start_ticks;
  for (const ScriptItem& item : script) {
    TakeAtAnyTime(item);
    TakeInOrder(item);
  }
  std::stable_sort(snaps_.begin(), snaps_.end(),
                   [](const Snap& a, const Snap& b) { return a.at < b.at; });
  std::sort(hides_.begin(), hides_.end());
}

HeadlessBackend::HeadlessBackend(ScriptReader script, Options options)
    : options_(std::move(options)) {
  start_ticks_ = options_.start_ticks;
  while (const std::optional<ScriptItem> item = script.Next()) TakeAtAnyTime(*item);
  std::stable_sort(snaps_.begin(), snaps_.end(),
                   [](const Snap& a, const Snap& b) { return a.at < b.at; });
  std::sort(hides_.begin(), hides_.end());
  script.Rewind();
  reader_ = std::move(script);
}

void HeadlessBackend::TakeAtAnyTime(const ScriptItem& item) {
  switch (item.kind) {
    case ScriptItem::Kind::Snap:
      snaps_.push_back({item.name, item.ms});
      break;
    case ScriptItem::Kind::Clock:
      start_ticks_ = item.ticks;
      break;
    case ScriptItem::Kind::Quit:
      quit_at_ = std::min(quit_at_.value_or(item.ms), item.ms);
      break;
    case ScriptItem::Kind::Hide:
      hides_.push_back(item.ms);
      break;
    default:
      break;
  }
}

void HeadlessBackend::TakeInOrder(const ScriptItem& item) {
  switch (item.kind) {
    case ScriptItem::Kind::Wait:
      script_at_ += item.ms;
      break;
    case ScriptItem::Kind::Key:
      QueueKey(item.key, script_at_);
      break;
    case ScriptItem::Kind::Press:
      QueuePress(item.x, item.y, item.buttons, script_at_);
      break;
    case ScriptItem::Kind::Move:
      QueueMove(item.x, item.y, script_at_);
      break;
    case ScriptItem::Kind::Shot:
      shots_.push_back({item.name, seq_count_});
      break;
    case ScriptItem::Kind::Stop:
      shots_.push_back({"", seq_count_, true});
      break;
    default:
      break;
  }
}

bool HeadlessBackend::ReadMore() {
  if (!reader_) return false;
  const std::optional<ScriptItem> item = reader_->Next();
  if (!item) {
    reader_.reset();
    return false;
  }
  TakeInOrder(*item);
  return true;
}

void HeadlessBackend::ReadPastTakenInputs() {
  while (seq_count_ <= first_untaken_ && ReadMore()) {
  }
}

void HeadlessBackend::QueueKey(Key key, uint64_t at) {
  out_of_input_since_.reset();
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key = key;
  inputs_.push_back({ev, at, seq_count_++});
  taken_.push_back(false);
}

void HeadlessBackend::QueueMove(int x, int y, uint64_t at) {
  out_of_input_since_.reset();
  InputEvent ev;
  ev.kind = InputEvent::Kind::Motion;
  ev.x = x;
  ev.y = y;
  moves_.push_back({ev, at, seq_count_++});
  taken_.push_back(false);
}

void HeadlessBackend::QueuePress(int x, int y, int buttons, uint64_t at) {
  // The pointer moves there, then the button goes down: one input, so both share its place.
  QueueMove(x, y, at);
  moves_.back().counts = false;
  InputEvent ev = moves_.back().event;
  ev.kind = InputEvent::Kind::Press;
  ev.buttons = buttons;
  inputs_.push_back({ev, at, moves_.back().seq});
}

void HeadlessBackend::LogLine(std::string_view event) {
  // Made in one piece, in the same buffer every time (a deal logs some fifty lines): only a line
  // kept is a string of its own.
  char time[24];
  const auto end = std::to_chars(time, time + sizeof time, now_).ptr;
  std::string& line = line_;
  line.assign(time, end).append(1, ' ').append(event);
  if (on_log) on_log(line);
  if (keep_log) log_.push_back(line);
}

void HeadlessBackend::Present(const Framebuffer& fb, const EgaPalette& palette, PointerView,
                              std::span<const Rect> /*changed: shots take the whole screen*/) {
  fb_ = &fb;
  palette_ = &palette;
}

void HeadlessBackend::ScreenClosed(const Framebuffer& fb, const EgaPalette& palette) {
  final_fb_ = std::make_unique<Framebuffer>(fb);
  final_palette_ = palette;
  fb_ = final_fb_.get();
  palette_ = &final_palette_;
}

void HeadlessBackend::LogObserver::PaletteLoaded(const EgaPalette& palette) {
  std::string line = "palette";
  for (uint8_t v : palette) line += " " + std::to_string(v);
  backend_.LogLine(line);
}

void HeadlessBackend::Console(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LogLine("console " + std::string(line));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
}

void HeadlessBackend::Tone(int freq_hz, int ms) {
  if (QuitSignalled()) throw PlayerQuit{};
  QuitIfDue();
  // "tone FREQ MS", made in place: a deal sounds some thirty. An int takes 11 characters at most.
  char line[32] = "tone ";
  char* end = std::to_chars(line + 5, line + 16, freq_hz).ptr;
  *end++ = ' ';
  end = std::to_chars(end, line + sizeof line, ms).ptr;
  LogLine(std::string_view(line, static_cast<size_t>(end - line)));
  AdvanceWithin(now_ + static_cast<uint64_t>(std::max(ms, 0)));
}

void HeadlessBackend::Wait(int ms) {
  if (QuitSignalled()) throw PlayerQuit{};
  QuitIfDue();
  LogLine("wait " + std::to_string(ms));
  AdvanceWithin(now_ + static_cast<uint64_t>(std::max(ms, 0)));
}

void HeadlessBackend::QuitIfDue() {
  if (!quit_at_ || *quit_at_ > now_) return;
  quit_at_.reset();
  LogLine("quit");
  throw PlayerQuit{};
}

void HeadlessBackend::AdvanceWithin(uint64_t t) {
  // A quit that comes before the end ends the tone or the wait there; one at its very end finds
  // it over, and the next blocking call ends the program.
  if (quit_at_ && *quit_at_ < t) {
    AdvanceTo(*quit_at_);
    QuitIfDue();
  }
  AdvanceTo(t);
}

void HeadlessBackend::Advance(uint64_t ms) {
  AdvanceTo(now_ + ms);
}

void HeadlessBackend::AdvanceTo(uint64_t t) {
  // The page is hidden while the game waits: what quitting keeps is written then, and the game
  // goes on with its wait.
  while (!hides_.empty() && hides_.front() <= t) {
    now_ = std::max(now_, hides_.front());
    hides_.pop_front();
    LogLine("hide");
    if (keep_) keep_();
  }
  while (!snaps_.empty() && snaps_.front().at <= t) {
    if (options_.shots_dir) WriteShot(*options_.shots_dir / (snaps_.front().name + ".png"));
    snaps_.pop_front();
  }
  now_ = std::max(now_, t);
}

void HeadlessBackend::MarkTaken(size_t seq) {
  if (seq >= first_untaken_ && seq - first_untaken_ < taken_.size())
    taken_[seq - first_untaken_] = true;
  while (!taken_.empty() && taken_.front()) {
    taken_.pop_front();
    ++first_untaken_;
  }
}

void HeadlessBackend::TakeDueShots() {
  while (!shots_.empty() && shots_.front().after_inputs <= first_untaken_) {
    const Shot shot = shots_.front();
    shots_.pop_front();
    if (shot.stop) {
      // The script's `stop`: the process stops as Ctrl+Z stops it, with the game waiting for
      // input, until whoever runs it lets it go on (SIGCONT): a test changes the game's files or
      // its folder meanwhile, as another program would while the player plays.
      LogLine("stop");
      ::raise(SIGSTOP);
    } else if (options_.shots_dir) {
      WriteShot(*options_.shots_dir / (shot.name + ".png"));
    }
  }
}

void HeadlessBackend::FlushShots() {
  // The rest of a script read as the game goes: only its shots are still wanted.
  while (reader_) {
    const std::optional<ScriptItem> item = reader_->Next();
    if (!item) {
      reader_.reset();
    } else if (item->kind == ScriptItem::Kind::Shot) {
      shots_.push_back({item->name, seq_count_});
    }
  }
  while (!shots_.empty()) {
    // A `stop` still to come when the program ends is not made: there is nothing left to stop.
    if (!shots_.front().stop && options_.shots_dir)
      WriteShot(*options_.shots_dir / (shots_.front().name + ".png"));
    shots_.pop_front();
  }
}

void HeadlessBackend::Stop() {
  if (options_.shots_dir) WriteShot(*options_.shots_dir / "end.png");
  throw ScriptEnded{};
}

std::string HeadlessBackend::Describe(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::Key:
      return "input key " + std::to_string(ev.key.scan) + " " + std::to_string(ev.key.ch);
    case InputEvent::Kind::Press:
      return std::string(ev.buttons == 2 ? "input rclick " : "input click ") +
             std::to_string(ev.x) + " " + std::to_string(ev.y);
    case InputEvent::Kind::Motion:
      return "input move " + std::to_string(ev.x) + " " + std::to_string(ev.y);
  }
  return "input";
}

void HeadlessBackend::LogObserver::InputIgnored(const InputEvent& ev) {
  // "input click 10 20" becomes "stale click 10 20": the input was read and not acted on.
  std::string line = Describe(ev);
  line.replace(0, std::string_view("input").size(), "stale");
  backend_.LogLine(line);
}

bool HeadlessBackend::AdmitOne() {
  const auto input =
      std::find_if(inputs_.begin(), inputs_.end(), [](const Pending& p) { return !p.answer; });
  const bool input_came = input != inputs_.end() && input->at <= now_;
  const bool move_came = !moves_.empty() && moves_.front().at <= now_;
  if (!input_came && !move_came) return false;
  Pending p;
  // A click's move goes before its press: they share their place in the script.
  if (move_came && (!input_came || moves_.front().seq <= input->seq)) {
    p = moves_.front();
    moves_.pop_front();
  } else {
    p = *input;
    inputs_.erase(input);
  }
  p.event.at = p.at;
  // An input the full keyboard dropped will never be read: it counts as taken, for the shots.
  const std::optional<uint64_t> dropped = queue_.Push(p.event, p.counts ? p.seq : kClickMove);
  if (dropped && *dropped != kClickMove) MarkTaken(*dropped);
  return true;
}

std::optional<InputEvent> HeadlessBackend::NextInput(InputFilter filter, uint64_t deadline_ms) {
  if (QuitSignalled()) throw PlayerQuit{};
  ReadPastTakenInputs();
  TakeDueShots();
  if (QuitSignalled()) throw PlayerQuit{};  // it came while a `stop` held the program
  auto wanted = [&](const Pending& p) {
    return filter == InputFilter::KeysAndPresses || p.event.kind == InputEvent::Kind::Key;
  };
  for (;;) {
    QuitIfDue();
    if (!queue_.Holds(filter)) {
      // A script read as the game goes is read on to the next wanted input (or its end), so that
      // every move before that is there too.
      if (reader_ && std::none_of(inputs_.begin(), inputs_.end(), wanted)) {
        for (size_t queued = inputs_.size(); ReadMore(); queued = inputs_.size()) {
          if (inputs_.size() > queued && wanted(inputs_.back())) break;
        }
      }
      // The game asks: the player answers a moment later (a click's move comes with its press).
      const auto next = std::find_if(inputs_.begin(), inputs_.end(), wanted);
      if (next != inputs_.end() && next->answer) {
        next->answer = false;
        next->at = now_ + kAnswerMs;
        for (Pending& m : moves_) {
          if (m.answer && m.seq == next->seq) {
            m.answer = false;
            m.at = next->at;
          }
        }
      }
      if (!moves_.empty() && moves_.front().answer && moves_.front().counts) {
        moves_.front().answer = false;
        moves_.front().at = now_ + kAnswerMs;
      }
      while (!queue_.Holds(filter) && AdmitOne()) {
      }
    }
    uint64_t seq = 0;
    if (std::optional<InputEvent> event = queue_.Take(filter, &seq)) {
      if (seq != kClickMove) MarkTaken(static_cast<size_t>(seq));
      LogLine(Describe(*event));
      return event;
    }
    // Nothing has arrived yet: the clock moves on to the next arrival, or to the deadline.
    if (deadline_ms <= now_) return std::nullopt;
    uint64_t arrival = kForever;
    if (!moves_.empty()) arrival = moves_.front().at;
    const auto input =
        std::find_if(inputs_.begin(), inputs_.end(), [](const Pending& p) { return !p.answer; });
    if (input != inputs_.end()) arrival = std::min(arrival, input->at);
    // The script's quit is still to come, like an input: the wait ends there.
    if (quit_at_) arrival = std::min(arrival, *quit_at_);
    if (arrival == kForever) {
      if (deadline_ms == kForever) Stop();
      // Nothing is left to come, and the game waits with a deadline: a wait that ends by itself
      // (a window that closes after 10 s), or a wait for a key that only a timer breaks (the name
      // editor's blinking bar), which would go on for ever. After a minute of such waiting the
      // script has run out there too.
      if (!out_of_input_since_) out_of_input_since_ = now_;
      if (now_ - *out_of_input_since_ >= kOutOfInputMs) Stop();
      AdvanceTo(deadline_ms);
      return std::nullopt;
    }
    out_of_input_since_.reset();
    if (arrival > deadline_ms) {
      AdvanceTo(deadline_ms);
      return std::nullopt;
    }
    AdvanceTo(arrival);
  }
}

void HeadlessBackend::PushKey(Key key) {
  QueueKey(key, now_);
}

void HeadlessBackend::PushPress(int x, int y, int buttons) {
  QueuePress(x, y, buttons, now_);
}

void HeadlessBackend::PushMove(int x, int y) {
  QueueMove(x, y, now_);
}

void HeadlessBackend::AnswerMove(int x, int y) {
  QueueMove(x, y, kForever);
  moves_.back().answer = true;
}

void HeadlessBackend::AnswerKey(Key key) {
  QueueKey(key, kForever);
  inputs_.back().answer = true;
}

void HeadlessBackend::AnswerPress(int x, int y, int buttons) {
  QueuePress(x, y, buttons, kForever);
  inputs_.back().answer = true;
  moves_.back().answer = true;
}

bool HeadlessBackend::WriteShot(const std::filesystem::path& path) const {
  std::vector<uint8_t> rgb(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  if (fb_ && palette_) {
    for (size_t i = 0; i < fb_->size(); ++i) {
      const Rgb c = EgaToRgb((*palette_)[(*fb_)[i] & 15]);
      rgb[i * 3] = c.r;
      rgb[i * 3 + 1] = c.g;
      rgb[i * 3 + 2] = c.b;
    }
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, &rgb[static_cast<size_t>(y) * kScreenWidth * 3]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace talvo
