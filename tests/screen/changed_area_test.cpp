// What changed since the last present: the changed area's rectangles, and the screen handing the
// backend exactly what it drew on, so that a display that takes only those rectangles shows the
// same as one that takes the whole framebuffer every time.
#include "platform/screen/changed_area.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/screen/screen.h"

namespace talvo {
namespace {

// The rectangles cover every pixel of what was added, do not overlap, and are at most kMost.
void ExpectSound(const ChangedArea& area, const std::vector<Rect>& added) {
  const std::span<const Rect> rects = area.Rects();
  ASSERT_LE(rects.size(), ChangedArea::kMost);
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_FALSE(rects[i].Empty());
    EXPECT_EQ(rects[i].Intersect(kScreenRect), rects[i]) << "inside the screen";
    for (size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_TRUE(rects[i].Intersect(rects[j]).Empty()) << i << " and " << j << " overlap";
    }
  }
  for (const Rect& a : added) {
    const Rect r = a.Intersect(kScreenRect);
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) {
        bool covered = false;
        for (const Rect& c : rects) covered = covered || c.Contains(x, y);
        ASSERT_TRUE(covered) << x << "," << y;
      }
    }
  }
}

TEST(ChangedArea, MergesWhatOverlapsOrTouchesAndKeepsApartWhatDoesNot) {
  struct Case {
    const char* what;
    std::vector<Rect> add;
    std::vector<Rect> expected;
  } cases[] = {
      {"one", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
      {"inside one already there", {{10, 10, 20, 20}, {12, 12, 15, 15}}, {{10, 10, 20, 20}}},
      {"overlapping", {{10, 10, 20, 20}, {15, 15, 30, 25}}, {{10, 10, 30, 25}}},
      {"side by side", {{10, 10, 20, 20}, {21, 10, 30, 20}}, {{10, 10, 30, 20}}},
      {"a pixel apart", {{10, 10, 20, 20}, {22, 10, 30, 20}}, {{10, 10, 20, 20}, {22, 10, 30, 20}}},
      {"a third one joining two", {{0, 0, 5, 5}, {10, 0, 15, 5}, {5, 0, 10, 5}}, {{0, 0, 15, 5}}},
      {"clipped to the screen",
       {{-5, -5, 3, 3}, {630, 340, 700, 400}},
       {{0, 0, 3, 3}, {630, 340, 639, 349}}},
      {"off the screen", {{-10, -10, -1, -1}}, {}},
      {"empty", {{5, 5, 4, 4}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangedArea area;
    for (const Rect& r : c.add) area.Add(r);
    const std::span<const Rect> got = area.Rects();
    EXPECT_EQ(std::vector<Rect>(got.begin(), got.end()), c.expected);
  }
}

TEST(ChangedArea, ManyScatteredRectanglesStaySoundAndFew) {
  std::mt19937 rng(350);
  for (int round = 0; round < 200; ++round) {
    ChangedArea area;
    std::vector<Rect> added;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const int x = static_cast<int>(rng() % 700) - 30, y = static_cast<int>(rng() % 400) - 25;
      const Rect r{x, y, x + static_cast<int>(rng() % 60), y + static_cast<int>(rng() % 30)};
      area.Add(r);
      added.push_back(r);
    }
    ExpectSound(area, added);
    // Never much more than was drawn: the merged area stays within the bounding box of it all.
    Rect bound;
    for (const Rect& r : added) bound = bound.Union(r.Intersect(kScreenRect));
    for (const Rect& r : area.Rects()) EXPECT_EQ(bound.Union(r), bound);
  }
  ChangedArea all;
  all.Add({1, 1, 2, 2});
  all.AddAll();
  ASSERT_EQ(all.Rects().size(), 1u);
  EXPECT_EQ(all.Rects()[0], kScreenRect);
}

// A display that takes only the changed rectangles of each present, over what it showed before.
class PartialDisplay : public Backend {
 public:
  uint64_t NowMs() override { return now_; }
  uint32_t Ticks() override { return 0; }
  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView,
               std::span<const Rect> changed) override {
    if (palette != palette_) {
      // A palette load must send everything: every pixel shows in other colours.
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_EQ(changed[0], kScreenRect);
      palette_ = palette;
    }
    for (const Rect& r : changed) {
      for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x)
          shown[y * kScreenWidth + x] = fb[y * kScreenWidth + x];
      }
    }
    ++presents;
  }
  std::optional<InputEvent> NextInput(InputFilter, uint64_t) override { return std::nullopt; }
  void Tone(int, int ms) override { now_ += static_cast<uint64_t>(ms); }
  void Wait(int ms) override { now_ += static_cast<uint64_t>(ms); }
  bool HasMouse() override { return true; }
  void Console(std::string_view) override {}

  Framebuffer shown{};
  int presents = 0;

 private:
  uint64_t now_ = 0;
  EgaPalette palette_{};
};

// Random drawing of every kind, presented now and then: what the partial display shows is the
// framebuffer, pixel for pixel, after every present.
TEST(ChangedArea, ADisplayTakingOnlyTheChangedRectanglesShowsTheWholeScreen) {
  PartialDisplay display;
  Screen screen(display);
  const Picture* back = FindPicture("card_back");
  ASSERT_NE(back, nullptr);
  const Font* font = FindFont("Helv Normal 12");
  std::mt19937 rng(1993);
  auto any = [&](int n) { return static_cast<int>(rng() % n); };
  int checked = 0;
  for (int step = 0; step < 3000; ++step) {
    const int x = any(700) - 30, y = any(400) - 25;
    switch (any(11)) {
      case 0:
        screen.FillRect(any(16), x, y, any(200), any(100));
        break;
      case 1:
        screen.InvertRect(x, y, x + any(80), y + any(40));
        break;
      case 2:
        screen.PutPixel(any(16), x, y);
        break;
      case 3: {
        // Any of the game's fonts, the script ones reaching past their pens too, with any of
        // their glyphs, on one line or two.
        const std::span<const Font* const> fonts = AllFonts();
        screen.SetFont(any(3) ? fonts[any(static_cast<int>(fonts.size()))] : font);
        screen.SetGlyphMode(any(2));
        std::string text;
        for (int n = any(12); n >= 0; --n) text += static_cast<char>(any(4) ? 1 + any(255) : '\r');
        screen.DrawText(text, x, y);
        break;
      }
      case 4:
        screen.DrawPicture(*back, x, y, x + any(100), y + any(120));
        break;
      case 5:
        screen.SetClipRect(x, y, x + any(300), y + any(200));
        break;
      case 6:
        screen.ClearClipRect();
        screen.SetFrame(Rect{x, y, x + any(400), y + any(300)}.Intersect(kScreenRect));
        break;
      case 7:
        screen.SetFrame(kScreenRect);
        break;
      case 8: {
        const int row = any(40), col = any(75);
        screen.PushSaveBuffer(5, 3);
        screen.OpenWindowArea(row, col, 5, 3);
        screen.FillRect(any(16), 0, 0, 640, 350);
        screen.CloseWindowArea(row, col, 5, 3);
        screen.PopSaveBuffer();
        break;
      }
      case 9: {
        EgaPalette p{};
        for (uint8_t& v : p) v = static_cast<uint8_t>(any(64));
        if (any(20) == 0) screen.LoadPalette(p);
        break;
      }
      default:
        screen.MoveMouse(x, y);
        break;
    }
    if (any(4) == 0) {
      screen.WaitMs(1);  // every blocking call presents first
      ASSERT_EQ(display.shown, screen.Pixels()) << "after step " << step;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
  EXPECT_GT(display.presents, 300);
}

}  // namespace
}  // namespace talvo
