// The fast scaler against the reference copy of the old one (sdl_scaler_reference.h): the same
// bytes everywhere, bars included, across window sizes, pictures, pointers and palettes. The look
// of the window must not move by a single channel step. Each test runs with 128-bit and with
// 256-bit lanes (the latter skipped where the processor has none).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_scaler.h"
#include "sdl/sdl_scaler_reference.h"

namespace talvo {
namespace {

struct Size {
  int w, h;
};
// The usual window sizes, full screens, odd drags, whole multiples and windows smaller than the
// screen, down to a single pixel.
constexpr Size kSizes[] = {{640, 480},   {800, 600},   {1120, 840},  {1280, 960}, {1366, 1025},
                           {1920, 1440}, {1001, 751},  {1121, 841},  {641, 351},  {639, 479},
                           {1280, 700},  {1920, 1050}, {2560, 1920}, {700, 525},  {320, 240},
                           {97, 73},     {3, 2},       {1, 1}};

struct Picture {
  std::string what;
  Framebuffer fb;
};

std::vector<Picture> Pictures() {
  std::vector<Picture> pictures;
  std::mt19937 random(12345);
  Framebuffer fb{};
  // Whole bytes: the scaler looks only at the colour number in the low four bits.
  for (uint8_t& p : fb) p = static_cast<uint8_t>(random());
  pictures.push_back({"random bytes", fb});
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) fb[y * kScreenWidth + x] = x % 2 ? 15 : 0;
  pictures.push_back({"one-pixel columns", fb});
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) fb[y * kScreenWidth + x] = static_cast<uint8_t>(y % 16);
  pictures.push_back({"rows of every colour", fb});
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      fb[y * kScreenWidth + x] = static_cast<uint8_t>((x + y) % 2 ? 9 : 6);
  pictures.push_back({"checks", fb});
  fb.fill(1);
  pictures.push_back({"plain", fb});
  return pictures;
}

std::vector<PictureColours> Palettes() {
  std::vector<PictureColours> palettes;
  PictureColours c{};
  // The EGA colours as an X display keeps them (0x00RRGGBB), pointer black and white.
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) c[i] = ega[i];
  c[kPointerBlack] = 0x000000;
  c[kPointerWhite] = 0xFFFFFF;
  palettes.push_back(c);
  // Every channel in use, alpha too, at random.
  std::mt19937 random(777);
  for (uint32_t& v : c) v = static_cast<uint32_t>(random());
  palettes.push_back(c);
  // The extremes, where a rounding slip shows first.
  for (int i = 0; i < 18; ++i) c[i] = i % 2 ? 0xFFFFFFFFu : 0x00000000u;
  palettes.push_back(c);
  return palettes;
}

// Hidden, in the open, and clipped at every edge and corner.
constexpr PointerView kPointers[] = {
    {false, 100, 50}, {true, 100, 50},  {true, 0, 0},    {true, -5, -8},   {true, 635, 345},
    {true, 639, 349}, {true, -10, 340}, {true, 630, -3}, {true, 320, 349}, {true, 700, 400}};

constexpr uint32_t kUntouched = 0x5A5A5A5Au;
constexpr int kMargin = 3;

// Both scalers into buffers wider than the picture, with a border around it; each scaler kept
// through every size, as a window being resized keeps it.
void ExpectSame(PictureScaler& fast, reference::ReferenceScaler& old, const Framebuffer& fb,
                const PictureColours& colours, PointerView pointer, Size s) {
  const int pitch = s.w + 2 * kMargin + 5;
  const size_t n = static_cast<size_t>(pitch) * (s.h + 2 * kMargin);
  std::vector<uint32_t> want(n, kUntouched), got(n, kUntouched);
  const size_t origin = static_cast<size_t>(kMargin) * pitch + kMargin;
  old.Draw(fb, colours, pointer, s.w, s.h, want.data() + origin, pitch);
  fast.Draw(fb, colours, pointer, s.w, s.h, got.data() + origin, pitch);
  if (std::memcmp(want.data(), got.data(), n * sizeof(uint32_t)) == 0) return;
  for (size_t i = 0; i < n; ++i)
    if (want[i] != got[i]) {
      ADD_FAILURE() << "first difference at buffer x " << static_cast<int>(i % pitch) - kMargin
                    << ", y " << static_cast<int>(i / pitch) - kMargin << ": want " << std::hex
                    << want[i] << ", got " << got[i];
      return;
    }
}

const char* LanesName(Lanes lanes) {
  return lanes == Lanes::k128 ? "Lanes128" : "Lanes256";
}

class FastScaler : public testing::TestWithParam<Lanes> {
 protected:
  void SetUp() override {
    if (GetParam() == Lanes::k256 && !Has256BitLanes())
      GTEST_SKIP() << "this processor has no 256-bit lanes";
  }
};
INSTANTIATE_TEST_SUITE_P(Lanes, FastScaler, testing::Values(Lanes::k128, Lanes::k256),
                         [](const testing::TestParamInfo<Lanes>& i) { return LanesName(i.param); });

TEST_P(FastScaler, DrawsTheSameBytesAsTheReference) {
  const std::vector<Picture> pictures = Pictures();
  const std::vector<PictureColours> palettes = Palettes();
  PictureScaler fast(GetParam());
  reference::ReferenceScaler old;
  int turn = 0;
  for (Size s : kSizes) {
    for (size_t p = 0; p < pictures.size(); ++p) {
      // Each picture hidden and once with the pointer, the pointer's place and the palette moving
      // on from case to case, so every size meets several of each.
      for (PointerView pointer : {PointerView{}, kPointers[turn % std::size(kPointers)]}) {
        const size_t palette = static_cast<size_t>(turn) % palettes.size();
        SCOPED_TRACE(testing::Message()
                     << s.w << "x" << s.h << ", " << pictures[p].what << ", palette " << palette
                     << ", pointer " << (pointer.visible ? "at " : "hidden at ") << pointer.x << ","
                     << pointer.y);
        ExpectSame(fast, old, pictures[p].fb, palettes[palette], pointer, s);
        ++turn;
      }
    }
  }
}

TEST_P(FastScaler, DrawsThePointerAsTheReferenceAtEveryEdge) {
  const Framebuffer fb = Pictures().front().fb;
  const std::vector<PictureColours> palettes = Palettes();
  PictureScaler fast(GetParam());
  reference::ReferenceScaler old;
  for (Size s : {Size{1120, 840}, Size{641, 351}, Size{1366, 1025}, Size{320, 240}})
    for (PointerView pointer : kPointers)
      for (size_t palette = 0; palette < palettes.size(); ++palette) {
        SCOPED_TRACE(testing::Message()
                     << s.w << "x" << s.h << ", palette " << palette << ", pointer "
                     << pointer.visible << " at " << pointer.x << "," << pointer.y);
        ExpectSame(fast, old, fb, palettes[palette], pointer, s);
      }
}

// One scaler draws picture after picture, as the window's does: every change between pictures must
// show, however small, and nothing from an earlier picture (its size, colours or pointer) may
// linger.
TEST_P(FastScaler, ShowsEveryChangeBetweenPictures) {
  const std::vector<PictureColours> palettes = Palettes();
  Framebuffer fb = Pictures()[3].fb;  // checks
  PictureColours colours = palettes[0];
  PointerView pointer{true, 200, 100};
  Size size{1120, 840};
  PictureScaler fast(GetParam());
  reference::ReferenceScaler old;
  struct Step {
    const char* what;
    void (*change)(Framebuffer&, PictureColours&, PointerView&, Size&);
  };
  const Step
      steps[] = {{"the first picture", [](Framebuffer&, PictureColours&, PointerView&, Size&) {}},
                 {"the same again", [](Framebuffer&, PictureColours&, PointerView&, Size&) {}},
                 {"one pixel, top left",
                  [](Framebuffer& f, PictureColours&, PointerView&, Size&) { f[0] = 12; }},
                 {"one pixel, bottom right", [](Framebuffer& f, PictureColours&, PointerView&,
                                                Size&) { f[f.size() - 1] = 13; }},
                 {"a pixel's high bits only (the same colour)",
                  [](Framebuffer& f, PictureColours&, PointerView&, Size&) {
                    f[5 * kScreenWidth + 7] ^= 0xF0;
                  }},
                 {"a row under the pointer", [](Framebuffer& f, PictureColours&, PointerView&,
                                                Size&) { f[105 * kScreenWidth + 300] = 2; }},
                 {"the pointer one pixel right",
                  [](Framebuffer&, PictureColours&, PointerView& p, Size&) { ++p.x; }},
                 {"the pointer one pixel down",
                  [](Framebuffer&, PictureColours&, PointerView& p, Size&) { ++p.y; }},
                 {"the pointer hidden",
                  [](Framebuffer&, PictureColours&, PointerView& p, Size&) { p.visible = false; }},
                 {"the pointer shown at the bottom edge",
                  [](Framebuffer&, PictureColours&, PointerView& p, Size&) {
                    p = {true, 630, 340};
                  }},
                 {"one colour changed", [](Framebuffer&, PictureColours& c, PointerView&,
                                           Size&) { c[6] ^= 0x00010000u; }},
                 {"the pointer's white changed", [](Framebuffer&, PictureColours& c, PointerView&,
                                                    Size&) { c[kPointerWhite] = 0x123456; }},
                 {"another size",
                  [](Framebuffer&, PictureColours&, PointerView&, Size& s) {
                    s = {641, 351};
                  }},
                 {"a row changed at that size",
                  [](Framebuffer& f, PictureColours&, PointerView&, Size&) {
                    std::fill_n(f.begin() + 200 * kScreenWidth, kScreenWidth, uint8_t{4});
                  }},
                 {"back to the first size",
                  [](Framebuffer&, PictureColours&, PointerView&, Size& s) {
                    s = {1120, 840};
                  }},
                 {"a whole new screen", [](Framebuffer& f, PictureColours&, PointerView&, Size&) {
                    f = Pictures()[0].fb;
                  }}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(fb, colours, pointer, size);
    ExpectSame(fast, old, fb, colours, pointer, size);
  }
}

// Drawing only some output rows, or a box of them, as the window does for a changed part of the
// screen: those pixels are what a whole drawing gives, after any changes in between (also to
// pixels not drawn then), and every other pixel is left as it was.
TEST_P(FastScaler, DrawsOnlyTheRowsAskedForAndThoseAsAWholeDrawingWould) {
  const PictureColours colours = Palettes()[0];
  const Size size{1120, 840};
  const int pitch = size.w + 3;
  std::mt19937 random(2026);
  Framebuffer fb = Pictures()[0].fb;
  PointerView pointer{true, 300, 150};
  PictureScaler fast(GetParam());
  reference::ReferenceScaler old;
  std::vector<uint32_t> shown(static_cast<size_t>(pitch) * size.h, 0xDEADBEEF);
  std::vector<uint32_t> whole(shown.size());
  fast.Draw(fb, colours, pointer, size.w, size.h, shown.data(), pitch);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // A change somewhere: a block of pixels, or the pointer moved.
    const int x = static_cast<int>(random() % 600), y = static_cast<int>(random() % 330);
    if (round % 3 == 0) {
      pointer.x = x;
      pointer.y = y;
    } else {
      for (int dy = 0; dy < 12; ++dy)
        std::fill_n(fb.begin() + (y + dy) * kScreenWidth + x, 30, static_cast<uint8_t>(round % 16));
    }
    // Whole rows, or a box of any width (the narrowest: a single column).
    const int first = static_cast<int>(random() % size.h);
    const int last = std::min(size.h - 1, first + static_cast<int>(random() % 200));
    int left = 0, right = size.w - 1;
    if (round % 2 == 1) {
      left = static_cast<int>(random() % size.w);
      right = std::min(size.w - 1, left + static_cast<int>(random() % 300));
    }
    const std::vector<uint32_t> before = shown;
    fast.Draw(fb, colours, pointer, size.w, size.h, shown.data(), pitch, first, last, left, right);
    old.Draw(fb, colours, pointer, size.w, size.h, whole.data(), pitch);
    for (int oy = 0; oy < size.h; ++oy) {
      for (int ox = 0; ox < size.w; ++ox) {
        const size_t at = static_cast<size_t>(oy) * pitch + ox;
        const bool drawn = oy >= first && oy <= last && ox >= left && ox <= right;
        ASSERT_EQ(shown[at], drawn ? whole[at] : before[at])
            << "output pixel " << ox << "," << oy << (drawn ? " (drawn)" : " (not drawn)");
      }
    }
  }
}

// The window follows the pointer by drawing only the output boxes of its old and new places, over
// what it drew before: after every move the whole picture must be the bytes a whole drawing with
// the pointer in its new place gives, at every size, wherever the pointer goes (one pixel at a
// time, across the blocks the lines are scaled in, partly and wholly off the screen, hidden and
// shown again), and with the screen changing under it.
TEST_P(FastScaler, FollowsThePointerByItsOldAndNewPlacesAsAWholeDrawingWould) {
  const std::vector<PictureColours> palettes = Palettes();
  std::vector<PointerView> moves;
  for (int x = 0; x <= 20; ++x) moves.push_back({true, x, 100 + x % 3});  // one pixel at a time
  for (PointerView p : kPointers) moves.push_back(p);
  for (int x = 622; x <= 640; x += 3) moves.push_back({true, x, 338 + (x - 622) / 2});
  moves.push_back({true, -11, -17});  // just off the top left corner
  moves.push_back({true, 200, 60});
  moves.push_back({true, 203, 57});
  moves.push_back({false, 203, 57});
  moves.push_back({true, 203, 57});  // shown again where it was hidden
  auto box = [](PointerView p) {
    return Rect{p.x, p.y, p.x + kArrowWidth - 1, p.y + kArrowHeight - 1};
  };
  const std::vector<Picture> pictures = Pictures();
  for (size_t size = 0; size < std::size(kSizes); ++size) {
    const Size s = kSizes[size];
    // Random bytes, and pictures whose rows repeat, as a screen's plain areas do.
    Framebuffer fb = pictures[size % pictures.size()].fb;
    const PictureColours& colours = palettes[size % palettes.size()];
    const OutputRect picture{0, 0, s.w, s.h};
    const int pitch = s.w + 2 * kMargin + 5;
    const size_t n = static_cast<size_t>(pitch) * (s.h + 2 * kMargin);
    const size_t origin = static_cast<size_t>(kMargin) * pitch + kMargin;
    std::vector<uint32_t> want(n, kUntouched), got(n, kUntouched);
    PictureScaler fast(GetParam());
    reference::ReferenceScaler old;
    PointerView shown{true, 320, 175};
    fast.Draw(fb, colours, shown, s.w, s.h, got.data() + origin, pitch);
    for (size_t m = 0; m < moves.size(); ++m) {
      const PointerView pointer = moves[m];
      std::vector<Rect> parts;
      if (shown.visible) parts.push_back(box(shown));
      if (pointer.visible) parts.push_back(box(pointer));
      // Now and then a change on the screen too, under where the pointer goes.
      if (m % 7 == 3) {
        const Rect r{std::max(0, pointer.x - 4), std::clamp(pointer.y + 2, 0, kScreenHeight - 1),
                     std::clamp(pointer.x + 30, 0, kScreenWidth - 1),
                     std::clamp(pointer.y + 6, 0, kScreenHeight - 1)};
        for (int y = r.top; y <= r.bottom; ++y)
          for (int x = r.left; x <= r.right; ++x)
            fb[y * kScreenWidth + x] = static_cast<uint8_t>(m + x);
        parts.push_back(r);
      }
      for (const Rect& r : parts) {
        const OutputRect o = ScreenToOutputRect(picture, r);
        if (o.w <= 0 || o.h <= 0) continue;
        fast.Draw(fb, colours, pointer, s.w, s.h, got.data() + origin, pitch, o.y, o.y + o.h - 1,
                  o.x, o.x + o.w - 1);
      }
      shown = pointer;
      old.Draw(fb, colours, pointer, s.w, s.h, want.data() + origin, pitch);
      if (std::memcmp(want.data(), got.data(), n * sizeof(uint32_t)) == 0) continue;
      for (size_t i = 0; i < n; ++i)
        if (want[i] != got[i]) {
          FAIL() << s.w << "x" << s.h << ", " << pictures[size % pictures.size()].what
                 << ", the pointer moved to " << pointer.x << "," << pointer.y
                 << (pointer.visible ? "" : " (hidden)") << ": first difference at x "
                 << static_cast<int>(i % pitch) - kMargin << ", y "
                 << static_cast<int>(i / pitch) - kMargin << ": want " << std::hex << want[i]
                 << ", got " << got[i];
        }
    }
  }
}

}  // namespace

void PrintTo(Lanes lanes, std::ostream* os) {
  *os << LanesName(lanes);
}

}  // namespace talvo
