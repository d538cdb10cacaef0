#include "procs/line_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/backend.h"
#include "platform/keys.h"

namespace talvo {

namespace {

constexpr int kBufferChars = Text::kMaxChars;  // 79 characters and a terminator
constexpr uint64_t kBlinkTicks = 6;            // about three changes a second
constexpr int kBarWidth = 2;
constexpr int kClickHz = 1000;
constexpr int kClickMs = 2;

// The bar changes every 6 ticks of the PC's timer (18.2065 a second), counted from the editor's
// start on the backend's clock, the same clock its waits sleep on: the milliseconds that `ticks`
// ticks take, rounded up to the first millisecond the count has reached them.
uint64_t MsOfTicks(uint64_t ticks) {
  return (ticks * 10000000 + 182065 - 1) / 182065;
}

class LineEditor {
 public:
  LineEditor(Screen& screen, const Font* font, int16_t right, int16_t top, int16_t left)
      : screen_(screen), right_(right), top_(top), left_(left) {
    // Our fonts carry no attribute byte, no extra spacing and no declared character range: the
    // glyphs go down in the text colour, characters sit at their own widths, and the printable
    // range is the standard one.
    screen_.SetTextAttribute(0);
    screen_.SetFont(font);
    line_height_ = screen_.CurrentFont().line_height + spacing_;
    cursor_x_ = left_;
  }

  void Load(const Text& text) {
    const char* src = text.raw();
    int end_x = left_;
    while (length_ < kBufferChars) {
      const auto ch = static_cast<uint8_t>(src[length_]);
      if (ch <= 13) break;
      end_x += Width(ch);
      if (end_x > right_) break;
      buffer_[length_++] = static_cast<char>(ch);
    }
    buffer_[length_] = '\0';
    Redraw();
    ToggleBar();
    start_ms_ = screen_.backend().NowMs();
  }

  uint8_t Run(Text& text, int capacity) {
    for (;;) {
      // Blink when the next change is due. A wait that ended late (a busy machine) changes the bar
      // once and goes on with the beat, never catching up with changes in a row.
      const uint64_t now = screen_.backend().NowMs();
      if (now >= NextBlinkMs()) {
        ToggleBar();
        do ++blinks_;
        while (NextBlinkMs() <= now);
      }

      // Sleep until a key comes or the next change of the bar is due, and not a moment before.
      const std::optional<Input> in = screen_.NextInput(InputFilter::KeysOnly, NextBlinkMs());
      if (!in || in->kind != Input::Kind::Key) continue;

      const Key key = in->key;
      if (key.ch >= kFirstPrintable && key.ch <= kLastPrintable) {
        Type(static_cast<uint8_t>(key.ch));
        continue;
      }
      switch (key.scan) {
        case kScanBackspace:
          if (cursor_ > 0) {
            RemoveBar();
            --cursor_;
            cursor_x_ -= Width(buffer_[cursor_]);
            Erase();
            Redraw();
          }
          break;
        case kScanDelete:
          if (cursor_ < length_) {
            RemoveBar();
            Erase();
            Redraw();
          }
          break;
        case kScanLeft:
          if (cursor_ > 0) {
            RemoveBar();
            --cursor_;
            cursor_x_ -= Width(buffer_[cursor_]);
          }
          break;
        case kScanRight:
          if (cursor_ < length_) {
            RemoveBar();
            cursor_x_ += Width(buffer_[cursor_]);
            ++cursor_;
          }
          break;
        case kScanEsc:
          RemoveBar();
          return kEditDropped;
        case kScanEnter: {
          RemoveBar();
          const int keep = std::clamp(capacity - 1, 0, length_);
          text = std::string_view(buffer_.data(), static_cast<size_t>(keep));
          return kEditAccepted;
        }
        default:
          break;
      }
    }
  }

 private:
  static constexpr int kFirstPrintable = 32;
  static constexpr int kLastPrintable = 127;

  uint64_t NextBlinkMs() const { return start_ms_ + MsOfTicks((blinks_ + 1) * kBlinkTicks); }

  int Width(char ch) const { return screen_.CharWidth(static_cast<uint8_t>(ch)) + spacing_; }

  void Type(uint8_t ch) {
    RemoveBar();
    const int w = Width(static_cast<char>(ch));
    if (text_end_x_ + w > right_ || length_ >= kBufferChars) {
      screen_.SoundTone(kClickHz, kClickMs);
      return;
    }
    std::copy_backward(buffer_.begin() + cursor_, buffer_.begin() + length_ + 1,
                       buffer_.begin() + length_ + 2);
    buffer_[cursor_] = static_cast<char>(ch);
    ++length_;
    Redraw();
    ++cursor_;
    cursor_x_ += w;
  }

  // Takes the character at the cursor out; the rest moves one place left.
  void Erase() {
    std::copy(buffer_.begin() + cursor_ + 1, buffer_.begin() + length_ + 1,
              buffer_.begin() + cursor_);
    --length_;
  }

  // The characters from the cursor to the end, and the background from the last of them to the
  // right edge, so that nothing of the text before stays. Our glyphs go down on a transparent
  // background and some reach a pixel into their neighbours' places, so the line is cleared and
  // drawn again whole: left of the cursor it looks as it did, from the cursor on it is new.
  void Redraw() {
    int end_x = cursor_x_;
    for (int i = cursor_; i < length_; ++i) end_x += Width(buffer_[i]);
    const int background = screen_.GetWindowColors()[kWinBackground];
    if (right_ >= left_) {
      screen_.FillBox(background, Rect{left_, top_, right_, top_ + line_height_ - 1});
    }
    screen_.DrawText(std::string_view(buffer_.data(), static_cast<size_t>(length_)), left_, top_);
    text_end_x_ = end_x;
  }

  void ToggleBar() {
    screen_.InvertRect(cursor_x_, top_, cursor_x_ + kBarWidth - 1, top_ + line_height_ - 1);
    bar_shown_ = !bar_shown_;
  }

  void RemoveBar() {
    if (bar_shown_) ToggleBar();
  }

  Screen& screen_;
  const int right_, top_, left_;
  const int spacing_ = 0;
  int line_height_ = 0;
  std::array<char, kBufferChars + 2> buffer_{};
  int length_ = 0;
  int cursor_ = 0;
  int cursor_x_ = 0;
  int text_end_x_ = 0;
  bool bar_shown_ = false;
  uint64_t start_ms_ = 0;  // NowMs() when the bar was first drawn
  uint64_t blinks_ = 0;    // changes of the bar since
};

}  // namespace

void EditLine(Screen& screen, const Font* font, int16_t /*bottom*/, int16_t right, int16_t top,
              int16_t left, Text& text, uint8_t& result, int capacity) {
  LineEditor editor(screen, font, right, top, left);
  editor.Load(text);
  result = editor.Run(text, capacity);
  screen.SelectSystemFont();
}

}  // namespace talvo
