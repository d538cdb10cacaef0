// The picture's place in a window, from what the window system and SDL each say of the window's
// size, and the mouse mapping that must go with it: the picture fits in the part of the surface
// the window really shows, and a window position over a screen pixel maps back to that pixel.
#include "platform/sdl/sdl_layout.h"

#include <random>

#include "platform/sdl/sdl_scaler.h"

#include <gtest/gtest.h>

namespace talvo {
namespace {

struct LayoutCase {
  const char* what;
  WindowSizes sizes;  // real, SDL's pixels, SDL's coordinates
  OutputRect picture;
  double scale;  // output pixels per window coordinate, both ways
};

const LayoutCase kCases[] = {
    {"the first window, 4:3", {1120, 840, 1120, 840, 1120, 840}, {0, 0, 1120, 840}, 1},
    {"a full screen granted", {1280, 1024, 1280, 1024, 1280, 1024}, {0, 32, 1280, 960}, 1},
    // No window manager: the request went unanswered, the window kept its size, and SDL believes
    // the desktop's and hands out a surface of that size.
    {"a full screen not granted", {1120, 840, 1280, 1024, 1280, 1024}, {0, 0, 1120, 840}, 1},
    {"the same, wider than 4:3", {1200, 760, 1280, 1024, 1280, 1024}, {93, 0, 1013, 760}, 1},
    // SDL not yet told of a window the window system made larger: only its surface can be shown.
    {"a surface too small", {1400, 1000, 1120, 840, 1120, 840}, {0, 0, 1120, 840}, 1},
    {"no word from the system", {0, 0, 960, 720, 960, 720}, {0, 0, 960, 720}, 1},
    {"a high-density display", {2240, 1400, 2240, 1400, 1120, 700}, {186, 0, 1867, 1400}, 2},
};

TEST(LayoutWindow, FitsThePictureToWhatTheWindowShows) {
  for (const LayoutCase& c : kCases) {
    WindowLayout got = LayoutWindow(c.sizes);
    EXPECT_EQ(got.picture, c.picture) << c.what;
    EXPECT_DOUBLE_EQ(got.scale_x, c.scale) << c.what;
    EXPECT_DOUBLE_EQ(got.scale_y, c.scale) << c.what;
    // What is shown lies in the surface, and in the window when its size is known.
    EXPECT_LE(got.shown_w, c.sizes.pixels_w) << c.what;
    EXPECT_LE(got.shown_h, c.sizes.pixels_h) << c.what;
    EXPECT_LE(got.shown_w, c.sizes.real_w > 0 ? c.sizes.real_w : c.sizes.pixels_w) << c.what;
    EXPECT_LE(got.shown_h, c.sizes.real_h > 0 ? c.sizes.real_h : c.sizes.pixels_h) << c.what;
  }
}

// Where the pointer is put on a screen pixel, a mouse event there maps back to it; positions in the
// bars and outside the window clamp to the screen's edge.
TEST(LayoutWindow, MouseMapsBackToTheScreenPixelShown) {
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.what);
    WindowLayout layout = LayoutWindow(c.sizes);
    for (int sy = 0; sy < kScreenHeight; ++sy) {
      for (int sx = 0; sx < kScreenWidth; ++sx) {
        WindowPoint w = ScreenToWindow(layout, sx, sy);
        ASSERT_EQ(WindowToScreen(layout, w.x, w.y), (ScreenPoint{sx, sy})) << sx << "," << sy;
        // Over the picture, inside what the window shows.
        ASSERT_GE(w.x * c.scale, layout.picture.x);
        ASSERT_LT(w.x * c.scale, layout.picture.x + layout.picture.w);
        ASSERT_GE(w.y * c.scale, layout.picture.y);
        ASSERT_LT(w.y * c.scale, layout.picture.y + layout.picture.h);
      }
    }
    const int right = static_cast<int>(layout.shown_w / c.scale) - 1;
    const int bottom = static_cast<int>(layout.shown_h / c.scale) - 1;
    EXPECT_EQ(WindowToScreen(layout, 0, 0), (ScreenPoint{0, 0}));
    EXPECT_EQ(WindowToScreen(layout, right, bottom),
              (ScreenPoint{kScreenWidth - 1, kScreenHeight - 1}));
    EXPECT_EQ(WindowToScreen(layout, -40, 5000), (ScreenPoint{0, kScreenHeight - 1}));
  }
}

TEST(LayoutWindow, EmptyWindowHasNoPicture) {
  for (WindowSizes s : {WindowSizes{}, WindowSizes{800, 600, 0, 0, 0, 0}}) {
    WindowLayout layout = LayoutWindow(s);
    EXPECT_EQ(layout.picture, OutputRect{});
    EXPECT_EQ(WindowToScreen(layout, 10, 10), (ScreenPoint{0, 0}));
  }
}

// A changed screen rectangle becomes the output rectangle sent to the window: it must hold every
// output pixel that shows any of its screen pixels, as the scaler's taps say, across and down.
TEST(ScreenToOutputRect, HoldsEveryOutputPixelThatShowsTheRectangle) {
  std::mt19937 rng(640);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 480},
                                                             {800, 600},
                                                             {1120, 840},
                                                             {1366, 1025},
                                                             {1920, 1440},
                                                             {321, 241},
                                                             {700, 500}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const OutputRect picture = FitPicture(w, h);
    const Prescale factor = PrescaleFor(picture);
    const std::vector<ScaleTap> across = ScaleTaps(kScreenWidth, picture.w, factor.x);
    const std::vector<ScaleTap> down = ScaleTaps(kScreenHeight, picture.h, factor.y);
    for (int round = 0; round < 300; ++round) {
      const int left = static_cast<int>(rng() % 640), top = static_cast<int>(rng() % 350);
      const Rect r{left, top, left + static_cast<int>(rng() % 40),
                   top + static_cast<int>(rng() % (round % 3 == 0 ? 350 : 20))};
      const OutputRect o = ScreenToOutputRect(picture, r);
      const Rect s = r.Intersect(kScreenRect);
      auto shows = [](const ScaleTap& t, int first, int last) {
        return (t.a >= first && t.a <= last) || (t.weight > 0 && t.b >= first && t.b <= last);
      };
      for (int c = 0; c < picture.w; ++c) {
        if (!shows(across[c], s.left, s.right)) continue;
        ASSERT_GE(picture.x + c, o.x) << "column " << c;
        ASSERT_LT(picture.x + c, o.x + o.w) << "column " << c;
      }
      for (int row = 0; row < picture.h; ++row) {
        if (!shows(down[row], s.top, s.bottom)) continue;
        ASSERT_GE(picture.y + row, o.y) << "row " << row;
        ASSERT_LT(picture.y + row, o.y + o.h) << "row " << row;
      }
      // And not much more: at most a few output pixels beyond what the rectangle covers.
      EXPECT_LE(o.w, (s.right - s.left + 1) * picture.w / kScreenWidth + 4);
      EXPECT_LE(o.h, (s.bottom - s.top + 1) * picture.h / kScreenHeight + 4);
      EXPECT_GE(o.x, picture.x);
      EXPECT_LE(o.x + o.w, picture.x + picture.w);
    }
  }
  EXPECT_EQ(ScreenToOutputRect(FitPicture(800, 600), Rect{}), OutputRect{});
}

}  // namespace
}  // namespace talvo
