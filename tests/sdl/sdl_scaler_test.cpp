// The window's picture: the scaler's tables against hand-worked samples, and whole pictures drawn
// at the sizes a window takes, checked against the mouse mapping of sdl_layout.h (a click lands on
// the screen pixel the player sees there), the 4:3 area (nothing drawn outside it) and the pointer.
#include "platform/sdl/sdl_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/sdl_layout.h"

namespace talvo {
namespace {

// --- The tables --------------------------------------------------------------------------------

struct TapCase {
  const char* what;
  int source, size, factor;
  int o;  // output pixel
  ScaleTap want;
};

TEST(ScaleTaps, HandWorkedSamples) {
  const TapCase cases[] = {
      // 1120 wide: 640 columns doubled to 1280 then reduced by 8/7. Output 1's centre falls on
      // enlarged 1.214: screen column 0 and 1, 0.214 of the second (55/256).
      {"1120: inside column 0", 640, 1120, 2, 0, {0, 0, 0}},
      {"1120: edge 0|1", 640, 1120, 2, 1, {0, 1, 55}},
      {"1120: inside column 1", 640, 1120, 2, 2, {1, 1, 0}},
      {"1120: edge 1|2, half way", 640, 1120, 2, 3, {1, 2, 128}},
      {"1120: last", 640, 1120, 2, 1119, {639, 639, 0}},
      // 840 high: 350 rows tripled to 1050 then reduced by 5/4.
      {"840: first", 350, 840, 3, 0, {0, 0, 0}},
      {"840: edge 0|1", 350, 840, 3, 2, {0, 1, 160}},
      {"840: last", 350, 840, 3, 839, {349, 349, 0}},
      // A whole factor: nearest neighbour exactly.
      {"1280: pixel 5", 640, 1280, 2, 5, {2, 2, 0}},
      {"700: pixel 699", 350, 700, 2, 699, {349, 349, 0}},
      // Smaller than the screen: plain bilinear between neighbours, clamped at the ends.
      {"320: first", 640, 320, 1, 0, {0, 1, 128}},
      {"320: last", 640, 320, 1, 319, {638, 639, 128}},
      {"240 of 350: last", 350, 240, 1, 239, {348, 349, 197}},
  };
  for (const TapCase& c : cases) {
    std::vector<ScaleTap> taps = ScaleTaps(c.source, c.size, c.factor);
    ASSERT_EQ(taps.size(), static_cast<size_t>(c.size)) << c.what;
    const ScaleTap& got = taps[static_cast<size_t>(c.o)];
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.a << "," << got.b << " w" << got.weight;
  }
}

// The window sizes met in play: the default ones, whole multiples, odd drags, full screens and the
// smallest window.
struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1120, 840}, {1280, 960},  {960, 720},   {800, 600},  {640, 480},
                           {1280, 700}, {1920, 1050}, {1440, 1080}, {1001, 751}, {2560, 1920},
                           {320, 240},  {641, 351},   {700, 525}};

TEST(ScaleTaps, EachOutputPixelShowsOneScreenPixelOrBlendsTwoNeighbours) {
  for (Size s : kSizes) {
    Prescale k = PrescaleFor(OutputRect{0, 0, s.w, s.h});
    for (auto [source, size, factor] :
         {std::tuple{kScreenWidth, s.w, k.x}, std::tuple{kScreenHeight, s.h, k.y}}) {
      std::vector<ScaleTap> taps = ScaleTaps(source, size, factor);
      ASSERT_EQ(taps.size(), static_cast<size_t>(size));
      int previous = 0;
      for (size_t o = 0; o < taps.size(); ++o) {
        const ScaleTap& t = taps[o];
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " axis " << source << " o " << o);
        ASSERT_LT(t.b, source);
        EXPECT_TRUE(t.b == t.a || t.b == t.a + 1);
        EXPECT_EQ(t.weight == 0, t.a == t.b);
        EXPECT_LT(t.weight, 256);
        EXPECT_GE(t.a, previous);  // left to right, never back
        previous = t.a;
      }
      EXPECT_EQ(taps.front().a, 0);
      EXPECT_EQ(taps.back().b, source - 1);
    }
  }
}

TEST(ScaleTaps, WholeFactorIsNearestNeighbour) {
  for (int factor : {1, 2, 3, 4}) {
    std::vector<ScaleTap> taps = ScaleTaps(kScreenWidth, kScreenWidth * factor, factor);
    for (size_t o = 0; o < taps.size(); ++o)
      ASSERT_EQ(taps[o],
                (ScaleTap{static_cast<uint16_t>(o / factor), static_cast<uint16_t>(o / factor), 0}))
          << "factor " << factor << " o " << o;
  }
}

// Crisp at the window's first sizes: every screen column and every row is shown unblended by at
// least one output column or row, so one-pixel stripes stay stripes and never turn grey.
TEST(ScaleTaps, EveryScreenPixelShowsPlainAtTheDefaultSizes) {
  for (Size s : {Size{1280, 960}, Size{1120, 840}, Size{960, 720}, Size{1280, 700}}) {
    Prescale k = PrescaleFor(OutputRect{0, 0, s.w, s.h});
    for (auto [source, size, factor] :
         {std::tuple{kScreenWidth, s.w, k.x}, std::tuple{kScreenHeight, s.h, k.y}}) {
      std::vector<bool> plain(static_cast<size_t>(source), false);
      for (const ScaleTap& t : ScaleTaps(source, size, factor))
        if (t.weight == 0) plain[t.a] = true;
      EXPECT_EQ(std::count(plain.begin(), plain.end(), false), 0)
          << s.w << "x" << s.h << " axis " << source;
    }
  }
}

// --- Whole pictures ----------------------------------------------------------------------------

// Every pixel differs from its neighbours across and down, in all four channels.
Framebuffer Pattern() {
  Framebuffer fb{};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      fb[y * kScreenWidth + x] = static_cast<uint8_t>((x * 5 + y * 3 + (x * y) % 7) % 16);
  return fb;
}

PictureColours TestColours() {
  PictureColours c{};
  for (int i = 0; i < 18; ++i) {
    uint32_t v = static_cast<uint32_t>(i * 15);
    c[i] = (255 - v) << 24 | v << 16 | ((v * 7) & 255) << 8 | ((v * 3 + 40) & 255);
  }
  return c;
}

uint8_t Channel(uint32_t p, int n) {
  return static_cast<uint8_t>(p >> (8 * n));
}

// A drawing into a buffer larger than the picture, with a border that must stay untouched.
struct Drawn {
  static constexpr uint32_t kUntouched = 0x5A5A5A5Au;
  static constexpr int kMargin = 3;
  int w, h, pitch;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y + kMargin) * pitch + x + kMargin];
  }
};

Drawn Draw(PictureScaler& scaler, const Framebuffer& fb, const PictureColours& colours,
           PointerView pointer, int w, int h) {
  Drawn d{w, h, w + 2 * Drawn::kMargin + 5, {}};
  d.pixels.assign(static_cast<size_t>(d.pitch) * (h + 2 * Drawn::kMargin), Drawn::kUntouched);
  scaler.Draw(fb, colours, pointer, w, h,
              d.pixels.data() + static_cast<size_t>(Drawn::kMargin) * d.pitch + Drawn::kMargin,
              d.pitch);
  return d;
}

TEST(PictureScaler, ShowsTheScreenPixelTheMouseMapsTo) {
  const Framebuffer fb = Pattern();
  const PictureColours colours = TestColours();
  PictureScaler scaler;  // one scaler through every size, as a window being resized has
  for (Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    Drawn d = Draw(scaler, fb, colours, PointerView{}, s.w, s.h);
    const OutputRect picture{0, 0, s.w, s.h};
    Prescale k = PrescaleFor(picture);
    std::vector<ScaleTap> cols = ScaleTaps(kScreenWidth, s.w, k.x);
    std::vector<ScaleTap> rows = ScaleTaps(kScreenHeight, s.h, k.y);
    for (int oy = 0; oy < s.h; ++oy) {
      for (int ox = 0; ox < s.w; ++ox) {
        ScreenPoint under = OutputToScreen(picture, ox + 0.5, oy + 0.5);
        const ScaleTap &tx = cols[static_cast<size_t>(ox)], &ty = rows[static_cast<size_t>(oy)];
        uint32_t got = d.at(ox, oy);
        if (tx.weight == 0 && ty.weight == 0) {
          // Inside one screen pixel: its colour exactly, and the one a click there selects.
          ASSERT_EQ(got, colours[fb[under.y * kScreenWidth + under.x]]) << ox << "," << oy;
          continue;
        }
        // On an edge: a blend of the screen pixel under the centre and its neighbours, channel by
        // channel as the bilinear filter weighs them.
        ASSERT_TRUE(under.x == tx.a || under.x == tx.b) << ox;
        ASSERT_TRUE(under.y == ty.a || under.y == ty.b) << oy;
        auto colour = [&](int x, int y) { return colours[fb[y * kScreenWidth + x]]; };
        for (int n = 0; n < 4; ++n) {
          double wx = tx.weight / 256.0, wy = ty.weight / 256.0;
          double top =
              Channel(colour(tx.a, ty.a), n) * (1 - wx) + Channel(colour(tx.b, ty.a), n) * wx;
          double bottom =
              Channel(colour(tx.a, ty.b), n) * (1 - wx) + Channel(colour(tx.b, ty.b), n) * wx;
          double want = top * (1 - wy) + bottom * wy;
          ASSERT_NEAR(Channel(got, n), want, 1.01) << ox << "," << oy << " channel " << n;
        }
      }
    }
    // Nothing outside the picture area: the window's bars stay as they are.
    for (int y = -Drawn::kMargin; y < s.h + Drawn::kMargin; ++y)
      for (int x = -Drawn::kMargin; x < d.pitch - Drawn::kMargin; ++x)
        if (x < 0 || y < 0 || x >= s.w || y >= s.h) {
          ASSERT_EQ(d.at(x, y), Drawn::kUntouched) << x << "," << y;
        }
  }
}

TEST(PictureScaler, WholeFactorCopiesEachScreenPixelIntoABlock) {
  const Framebuffer fb = Pattern();
  const PictureColours colours = TestColours();
  PictureScaler scaler;
  Drawn d = Draw(scaler, fb, colours, PointerView{}, 1920, 1050);  // 3 x 3
  for (int oy = 0; oy < 1050; ++oy)
    for (int ox = 0; ox < 1920; ++ox)
      ASSERT_EQ(d.at(ox, oy), colours[fb[(oy / 3) * kScreenWidth + ox / 3]]) << ox << "," << oy;
}

TEST(PictureScaler, PointerIsDrawnOverThePictureNotIntoTheScreen) {
  Framebuffer fb{};
  fb.fill(3);
  const Framebuffer before = fb;
  const PictureColours colours = TestColours();
  PictureScaler scaler;
  struct PointerCase {
    int x, y;
  };
  // In the open, and half off the right and bottom edges (drawn clipped).
  for (PointerCase pc : {PointerCase{100, 50}, PointerCase{634, 340}, PointerCase{-3, -5}}) {
    SCOPED_TRACE(testing::Message() << "pointer at " << pc.x << "," << pc.y);
    Drawn d = Draw(scaler, fb, colours, PointerView{true, pc.x, pc.y}, 1280, 700);
    EXPECT_EQ(fb, before);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        int row = y - pc.y, col = x - pc.x;
        char c = row >= 0 && row < kArrowHeight && col >= 0 && col < kArrowWidth ? kArrow[row][col]
                                                                                 : ' ';
        uint32_t want = c == '#'   ? colours[kPointerBlack]
                        : c == '.' ? colours[kPointerWhite]
                                   : colours[3];
        ASSERT_EQ(d.at(2 * x, 2 * y), want) << x << "," << y;
        ASSERT_EQ(d.at(2 * x + 1, 2 * y + 1), want) << x << "," << y;
      }
    }
  }
  // Hidden: the screen alone.
  Drawn d = Draw(scaler, fb, colours, PointerView{false, 100, 50}, 1280, 700);
  EXPECT_EQ(d.at(200, 100), colours[3]);
}

}  // namespace
}  // namespace talvo
