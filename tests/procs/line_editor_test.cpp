#include "procs/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "state/game.h"
#include "test_keys.h"

namespace talvo {
namespace {

constexpr int16_t kLeft = 100;
constexpr int16_t kTop = 60;
constexpr int16_t kRight = 300;
constexpr int16_t kBottom = 72;  // not used by the editor
constexpr int kBackground = 15;  // the window background the screen starts with

using test_keys::kEnter, test_keys::kEsc, test_keys::kBackspace, test_keys::kDelete, test_keys::kF1;

// The arrows by names of their own: kLeft and kRight are the line's edges here.
const Key kLeftArrow{kScanLeft, 0};
const Key kRightArrow{kScanRight, 0};
const Key kUpArrow{kScanUp, 0};

const Font* NarrowFont() {
  const Font* f = FindFont("Helv Narrow 8pt");
  return f ? f : &SystemFont();
}

int WidthOf(std::string_view s) {
  int w = 0;
  for (char c : s) {
    const Glyph* g = NarrowFont()->Find(static_cast<uint8_t>(c));
    w += g ? g->advance : 0;
  }
  return w;
}

// The headless backend with a look at every wait for input: the clock, the deadline asked for and
// the pixels changed since the wait before. Keys can be given arrival times.
class ProbeBackend : public HeadlessBackend {
 public:
  struct Wait {
    uint64_t now_ms;
    uint32_t ticks;
    uint64_t deadline_ms;
    Rect changed;       // bounding box of the pixels changed since the last wait (empty: none)
    bool all_inverted;  // every pixel in it went from n to 15 - n
  };

  explicit ProbeBackend(uint32_t start_ticks)
      : HeadlessBackend({}, Options{true, {}, start_ticks}) {}

  void KeyAt(uint64_t at_ms, Key key) { timed_.push_back({at_ms, key}); }
  // The wait that reaches this deadline without a key ends that much later (a busy machine).
  void LateAt(uint64_t deadline_ms, uint64_t by_ms) { late_.push_back({deadline_ms, by_ms}); }

  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override {
    if (screen) Record(deadline_ms);
    // An editor that waits without letting time pass would never get here to its end.
    if (waits.size() > 5000) throw std::runtime_error("waits without the clock moving on");
    while (!timed_.empty() && timed_.front().first <= NowMs()) {
      PushKey(timed_.front().second);
      timed_.pop_front();
    }
    if (!timed_.empty()) deadline_ms = std::min(deadline_ms, timed_.front().first);
    auto in = HeadlessBackend::NextInput(filter, deadline_ms);
    for (const auto& [at, by] : late_) {
      if (!in && at == deadline_ms) Advance(by);
    }
    return in;
  }

  // Starts looking at the screen as it is now.
  void Watch(const Screen& s) {
    screen = &s;
    last_ = s.Pixels();
  }

  const Screen* screen = nullptr;
  std::vector<Wait> waits;

 private:
  void Record(uint64_t deadline_ms) {
    const Framebuffer& fb = screen->Pixels();
    Wait w{NowMs(), Ticks(), deadline_ms, Rect{}, true};
    if (last_) {
      for (int i = 0; i < static_cast<int>(fb.size()); ++i) {
        if (fb[i] == (*last_)[i]) continue;
        const int x = i % kScreenWidth, y = i / kScreenWidth;
        if (w.changed.Empty()) {
          w.changed = Rect{x, y, x, y};
        } else {
          w.changed.left = std::min(w.changed.left, x);
          w.changed.right = std::max(w.changed.right, x);
          w.changed.bottom = y;
        }
      }
      for (int y = w.changed.top; y <= w.changed.bottom; ++y) {
        for (int x = w.changed.left; x <= w.changed.right; ++x) {
          const int i = y * kScreenWidth + x;
          if (fb[i] != 15 - (*last_)[i]) w.all_inverted = false;
        }
      }
    }
    last_ = fb;
    waits.push_back(w);
  }

  std::deque<std::pair<uint64_t, Key>> timed_;
  std::vector<std::pair<uint64_t, uint64_t>> late_;
  std::optional<Framebuffer> last_;
};

struct Editor {
  explicit Editor(uint32_t start_ticks = 0)
      : backend(start_ticks),
        screen(backend),
        rt(screen, std::filesystem::temp_directory_path()),
        g(rt) {
    screen.FillRect(kBackground, 0, 0, kScreenWidth, kScreenHeight);
    backend.Watch(screen);
  }

  // Types the keys (all waiting at once) into an edit of `start`.
  uint8_t Run(const std::string& start, const std::vector<Key>& keys, int16_t right = kRight,
              int capacity = Text::kBytes) {
    text = start;
    for (const Key& k : keys) backend.PushKey(k);
    uint8_t result = 0;
    EditLine(g.screen, NarrowFont(), kBottom, right, kTop, kLeft, text, result, capacity);
    return result;
  }

  int Clicks() const {
    return static_cast<int>(std::count_if(
        backend.Log().begin(), backend.Log().end(),
        [](const std::string& l) { return l.find("tone 1000 2") != std::string::npos; }));
  }

  // Whether the line's box holds exactly `expected` drawn fresh at (kLeft, kTop) on the
  // background, with nothing else (no bar, no leftover characters).
  ::testing::AssertionResult LineShows(std::string_view expected, int16_t right = kRight) {
    HeadlessBackend ref_backend;
    Screen ref(ref_backend);
    ref.FillRect(kBackground, 0, 0, kScreenWidth, kScreenHeight);
    ref.SetFont(NarrowFont());
    ref.DrawText(expected, kLeft, kTop);
    const int height = NarrowFont()->line_height;
    for (int y = kTop - 2; y < kTop + height + 2; ++y) {
      for (int x = kLeft - 2; x <= right + 4; ++x) {
        if (screen.PixelAt(x, y) != ref.PixelAt(x, y)) {
          return ::testing::AssertionFailure()
                 << "pixel (" << x << "," << y << ") is " << int(screen.PixelAt(x, y))
                 << ", drawn fresh it is " << int(ref.PixelAt(x, y));
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  ProbeBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
  Text text;
};

Key Char(char c) {
  return KeyForChar(c);
}
std::vector<Key> Chars(std::string_view s) {
  std::vector<Key> keys;
  for (char c : s) keys.push_back(Char(c));
  return keys;
}
std::vector<Key> Then(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct EditCase {
  const char* name;
  std::string start;
  std::vector<Key> keys;
  uint8_t result;
  std::string text;
};

TEST(LineEditorTest, KeysEditTheLineAtTheCursor) {
  const std::vector<EditCase> cases = {
      {"typing into an empty line", "", Then(Chars("Hi there"), {kEnter}), 1, "Hi there"},
      {"the cursor starts before the first character", "ce", Then(Chars("ab"), {kEnter}), 1,
       "abce"},
      {"typing in the middle pushes the rest right",
       "ace",
       {kRightArrow, Char('b'), kEnter},
       1,
       "abce"},
      {"Backspace at the start does nothing", "abc", {kBackspace, kEnter}, 1, "abc"},
      {"Backspace takes the character left of the cursor",
       "abc",
       {kRightArrow, kRightArrow, kBackspace, kEnter},
       1,
       "ac"},
      {"Backspace at the end",
       "abc",
       {kRightArrow, kRightArrow, kRightArrow, kBackspace, kBackspace, Char('x'), kEnter},
       1,
       "ax"},
      {"Delete takes the character at the cursor", "abc", {kDelete, kEnter}, 1, "bc"},
      {"Delete at the end does nothing",
       "abc",
       {kRightArrow, kRightArrow, kRightArrow, kDelete, Char('d'), kEnter},
       1,
       "abcd"},
      {"Right stops at the end",
       "abc",
       {kRightArrow, kRightArrow, kRightArrow, kRightArrow, kRightArrow, Char('d'), kEnter},
       1,
       "abcd"},
      {"Left stops at the start",
       "abc",
       {kRightArrow, kLeftArrow, kLeftArrow, Char('x'), kEnter},
       1,
       "xabc"},
      {"an empty line takes no Backspace, Left, Right or Delete",
       "",
       {kBackspace, kLeftArrow, kRightArrow, kDelete, kEnter},
       1,
       ""},
      {"other keys are ignored", "ab", {kF1, kUpArrow, Key{15, 9}, Key{0, 1}, kEnter}, 1, "ab"},
      {"Enter at once gives the starting text", "Blue Ocean", {kEnter}, 1, "Blue Ocean"},
      {"the start stops at a tab", "ab\tcd", {kEnter}, 1, "ab"},
      {"Esc drops the edit", "abc", {Char('x'), kDelete, kBackspace, kEsc}, 2, "abc"},
      {"Esc on an empty line", "", Then(Chars("new"), {kEsc}), 2, ""},
      {"keys after Enter are left for others", "a", {kEnter, Char('z')}, 1, "a"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    EXPECT_EQ(e.Run(c.start, c.keys), c.result);
    EXPECT_EQ(std::string(e.text.view()), c.text);
    EXPECT_EQ(e.Clicks(), 0);
    // After Enter the line shows the text as written back, and the bar is gone. (Esc leaves the
    // dropped edit on the screen: see below.)
    if (c.result == 1) {
      EXPECT_TRUE(e.LineShows(c.text));
    }
    EXPECT_EQ(&e.screen.CurrentFont(), &SystemFont());
  }
}

TEST(LineEditorTest, EscLeavesTheScreenWithTheDroppedEditAndNoBar) {
  Editor e;
  EXPECT_EQ(e.Run("abc", {kRightArrow, Char('X'), kEsc}), 2);
  EXPECT_EQ(std::string(e.text.view()), "abc");
  EXPECT_TRUE(e.LineShows("aXbc"));
}

TEST(LineEditorTest, TextWiderThanTheBoxIsCutToWhatFits) {
  const std::string start = "The quick brown fox jumps over the lazy dog";
  // The box ends inside the 10th character: nine fit.
  const int16_t right = static_cast<int16_t>(kLeft + WidthOf(start.substr(0, 10)) - 1);
  Editor e;
  EXPECT_EQ(e.Run(start, {kEnter}, right), 1);
  EXPECT_EQ(std::string(e.text.view()), start.substr(0, 9));
  EXPECT_TRUE(e.LineShows(start.substr(0, 9), right));

  // A character that ends exactly at `right` is still taken.
  Editor exact;
  const int16_t right10 = static_cast<int16_t>(kLeft + WidthOf(start.substr(0, 10)));
  EXPECT_EQ(exact.Run(start, {kEnter}, right10), 1);
  EXPECT_EQ(std::string(exact.text.view()), start.substr(0, 10));
}

TEST(LineEditorTest, CharacterThatWouldPassTheRightEdgeIsRefusedWithAClick) {
  ASSERT_GT(WidthOf("W"), WidthOf("i"));
  // Room for "abc" and one "i" more.
  const int16_t right = static_cast<int16_t>(kLeft + WidthOf("abci"));
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    int clicks;
  };
  const std::vector<Case> cases = {
      {"a narrow character still fits", {kRightArrow, Char('i'), kEnter}, "aibc", 0},
      {"a wide one in the middle would push the rest past the edge",
       {kRightArrow, Char('W'), kEnter},
       "abc",
       1},
      {"the edit goes on after a refusal",
       {kRightArrow, Char('W'), Char('i'), Char('i'), kDelete, Char('i'), kEnter},
       "aiic",
       2},
      {"room made by Backspace can be used", {kDelete, Char('W'), kEnter}, "Wbc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    EXPECT_EQ(e.Run("abc", c.keys, right), 1);
    EXPECT_EQ(std::string(e.text.view()), c.text);
    EXPECT_EQ(e.Clicks(), c.clicks);
    EXPECT_TRUE(e.LineShows(c.text, right));
  }
}

TEST(LineEditorTest, EightiethCharacterIsRefused) {
  const std::string full(79, 'i');
  Editor e;
  EXPECT_EQ(e.Run(full, {Char('i'), kDelete, Char('l'), Char('l'), kEnter}, 639), 1);
  EXPECT_EQ(std::string(e.text.view()), "l" + full.substr(1));
  EXPECT_EQ(e.Clicks(), 2);  // the first 'i' and the second 'l'
}

TEST(LineEditorTest, EnterWritesBackNoMoreThanTheCallersRoom) {
  Editor e;
  EXPECT_EQ(e.Run("", Then(Chars("abcdefghijklmnopqrstuvwxyz"), {kEnter}), 639, 22), 1);
  EXPECT_EQ(std::string(e.text.view()), "abcdefghijklmnopqrstu");  // 21 characters
  // The screen still shows all that was typed.
  EXPECT_TRUE(e.LineShows("abcdefghijklmnopqrstuvwxyz", 639));
}

// The bar blinks on its own every 6 ticks while the player thinks, and the editor sleeps between
// the changes instead of polling without the clock moving on.
TEST(LineEditorTest, BarBlinksEverySixTicksWhileWaiting) {
  const int height = NarrowFont()->line_height;
  for (uint32_t start : {0u, 5u, 1000003u}) {
    SCOPED_TRACE("clock starting at tick " + std::to_string(start));
    Editor e(start);
    e.backend.KeyAt(3000, kEsc);
    EXPECT_EQ(e.Run("", {}), 2);
    EXPECT_GE(e.backend.NowMs(), 3000u);

    const auto& waits = e.backend.waits;
    ASSERT_FALSE(waits.empty());
    // The first wait sees the bar drawn at the start.
    const Rect bar{kLeft, kTop, kLeft + 1, kTop + height - 1};
    EXPECT_EQ(waits[0].changed, bar);
    uint32_t last_blink = waits[0].ticks;
    int blinks = 1;
    for (size_t i = 1; i < waits.size(); ++i) {
      const auto& w = waits[i];
      SCOPED_TRACE("wait " + std::to_string(i) + " at " + std::to_string(w.now_ms) + " ms");
      // Never a wait without a future deadline: no key is waiting.
      EXPECT_GT(w.deadline_ms, w.now_ms);
      if (!w.changed.Empty()) {
        EXPECT_EQ(w.changed, bar);
        EXPECT_TRUE(w.all_inverted);
        EXPECT_EQ(w.ticks - last_blink, 6u);
        last_blink = w.ticks;
        ++blinks;
      } else {
        EXPECT_LT(w.ticks - last_blink, 6u);
      }
    }
    // 3000 ms are about 54.6 ticks: nine changes after the first bar.
    EXPECT_EQ(blinks, 10);
    EXPECT_LE(waits.size(), 12u);
    // After Esc the bar is gone.
    EXPECT_TRUE(e.LineShows(""));
  }
}

// Each wait ends exactly at the time the next change is due.
TEST(LineEditorTest, WaitEndsWhenTheNextBlinkIsDue) {
  Editor e(7);
  e.backend.KeyAt(1000, kEnter);
  EXPECT_EQ(e.Run("", {}), 1);
  const auto& waits = e.backend.waits;
  ASSERT_GE(waits.size(), 3u);
  int checked = 0;
  for (size_t i = 0; i + 1 < waits.size(); ++i) {
    const uint64_t d = waits[i].deadline_ms;
    if (d >= 1000) break;  // from here on the key decides
    SCOPED_TRACE("wait " + std::to_string(i));
    EXPECT_EQ(waits[i + 1].now_ms, d);
    // The changes come at ticks 7, 13, 19, ...: the tick count reaches the next one at the
    // deadline, and not a millisecond before.
    EXPECT_EQ(MsToTicks(d) % 6, 0u);
    EXPECT_NE(MsToTicks(d - 1) % 6, 0u);
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

// A wait that ends late changes the bar once, skips the changes it missed and sleeps to the next
// one on the beat as before, never reckoning the beat anew from the late moment.
TEST(LineEditorTest, LateWakeChangesTheBarOnceAndKeepsTheBeat) {
  Editor e;
  // The third change is due at tick 18 (989 ms); that wait ends at 1489 ms, past the fourth's
  // tick 24 (1319 ms).
  e.backend.LateAt(989, 500);
  e.backend.KeyAt(3000, kEsc);
  EXPECT_EQ(e.Run("", {}), 2);
  const auto& waits = e.backend.waits;
  ASSERT_FALSE(waits.empty());
  int changes = 0;
  bool saw_late = false;
  for (size_t i = 1; i < waits.size(); ++i) {
    const auto& w = waits[i];
    SCOPED_TRACE("wait " + std::to_string(i) + " at " + std::to_string(w.now_ms) + " ms");
    if (w.now_ms == 1489) {
      saw_late = true;
      EXPECT_FALSE(w.changed.Empty()) << "the late wake shows the change it came for, once";
    }
    if (!w.changed.Empty()) ++changes;
    // Every deadline on the beat: the first millisecond of a tick that is a multiple of 6.
    if (w.deadline_ms < 3000) {
      EXPECT_EQ(MsToTicks(w.deadline_ms) % 6, 0u);
      EXPECT_NE(MsToTicks(w.deadline_ms - 1) % 6, 0u);
      EXPECT_GT(w.deadline_ms, w.now_ms);
    }
  }
  EXPECT_TRUE(saw_late);
  // Nine changes in 3000 ms on time; the late wake stands for two of them.
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(waits.size(), 10u) << "the first wait, one per change, and the one Esc comes in";
}

// Moving the cursor takes the bar away at once; it comes back at the new place with the next
// blink.
TEST(LineEditorTest, BarComesBackAtTheCursor) {
  const int height = NarrowFont()->line_height;
  Editor e;
  e.backend.KeyAt(100, kRightArrow);
  e.backend.KeyAt(200, kRightArrow);
  e.backend.KeyAt(1000, Char('x'));
  e.backend.KeyAt(2000, kEnter);
  EXPECT_EQ(e.Run("abc", {}), 1);
  EXPECT_EQ(std::string(e.text.view()), "abxc");
  EXPECT_TRUE(e.LineShows("abxc"));

  std::vector<Rect> bars;
  for (const auto& w : e.backend.waits) {
    if (w.all_inverted && !w.changed.Empty() && w.changed.right - w.changed.left == 1) {
      bars.push_back(w.changed);
    }
  }
  auto bar_at = [&](int x) { return Rect{x, kTop, x + 1, kTop + height - 1}; };
  const int after_ab = kLeft + WidthOf("ab");
  const int after_abx = kLeft + WidthOf("abx");
  // First the bar at the start; later it blinks after "ab", then after "abx".
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.front(), bar_at(kLeft));
  EXPECT_NE(std::find(bars.begin(), bars.end(), bar_at(after_ab)), bars.end());
  EXPECT_EQ(bars.back(), bar_at(after_abx));
}

}  // namespace
}  // namespace talvo
