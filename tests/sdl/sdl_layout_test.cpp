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

// The boxes a present draws and sends: every output pixel of every changed rectangle lies in one,
// no output row is in two (each is drawn once), and nothing far from the rectangles is taken in.
struct BoxesCase {
  const char* what;
  std::vector<Rect> changed;
  size_t boxes;       // how many come out
  bool snug = false;  // one box no bigger than the rectangles' own together
};

Rect PointerAt(int x, int y) {
  return Rect{x, y, x + kArrowWidth - 1, y + kArrowHeight - 1};
}

const BoxesCase kBoxesCases[] = {
    {"the pointer moved a little", {PointerAt(100, 60), PointerAt(107, 63)}, 1, true},
    {"moved up and back left", {PointerAt(107, 63), PointerAt(100, 60)}, 1, true},
    {"rows just touching", {Rect{10, 10, 20, 19}, Rect{300, 20, 310, 30}}, 1},
    {"far apart down the screen", {PointerAt(100, 10), PointerAt(100, 300)}, 2},
    {"side by side, same rows", {PointerAt(5, 100), PointerAt(600, 100)}, 1},
    {"a chain, given out of order",
     {Rect{0, 200, 50, 230}, Rect{0, 100, 50, 130}, Rect{400, 125, 450, 205}},
     1},
    {"a button and the pointer apart", {Rect{200, 150, 300, 170}, PointerAt(20, 20)}, 2},
    {"one off the screen", {PointerAt(100, 60), Rect{700, 400, 710, 410}}, 1},
    {"clipped at the corner", {PointerAt(635, 345), PointerAt(-5, -8)}, 2},
    {"nothing", {}, 0},
};

TEST(DrawingBoxes, HoldEveryChangedRectangleOnceARow) {
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{1120, 840}, {3840, 2880}, {1280, 1024}, {321, 241}}) {
    const OutputRect picture = FitPicture(w, h);
    for (const BoxesCase& c : kBoxesCases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(w) + "x" + std::to_string(h));
      const std::vector<OutputRect> boxes = DrawingBoxes(picture, c.changed);
      EXPECT_EQ(boxes.size(), c.boxes);
      for (const Rect& r : c.changed) {
        const OutputRect o = ScreenToOutputRect(picture, r);
        if (o.w <= 0) continue;
        bool held = false;
        for (const OutputRect& b : boxes)
          held = held ||
                 (o.x >= b.x && o.y >= b.y && o.x + o.w <= b.x + b.w && o.y + o.h <= b.y + b.h);
        EXPECT_TRUE(held) << "rectangle " << r.left << "," << r.top << "-" << r.right << ","
                          << r.bottom;
      }
      int area_in = 0, area_out = 0;
      for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].x, picture.x);
        EXPECT_GE(boxes[i].y, picture.y);
        EXPECT_LE(boxes[i].x + boxes[i].w, picture.x + picture.w);
        EXPECT_LE(boxes[i].y + boxes[i].h, picture.y + picture.h);
        if (i > 0) {
          EXPECT_GT(boxes[i].y, boxes[i - 1].y + boxes[i - 1].h) << "box " << i;
        }
        area_out += boxes[i].w * boxes[i].h;
      }
      // The pointer's two places a move apart: the box round them is no bigger than the two.
      if (c.snug) {
        for (const Rect& r : c.changed) {
          const OutputRect o = ScreenToOutputRect(picture, r);
          area_in += o.w * o.h;
        }
        EXPECT_LE(area_out, area_in);
      }
    }
  }
}

}  // namespace
}  // namespace talvo
