// Facts read from a picture of the screen, for the tests that must not draw what they expect with
// the game's own calls (a wrong coordinate would then be in both): a text whole at its place and
// nothing else in its box, a caption centred as the caption font centres it, a line whole, where a
// colour's pixels lie. A picture is read as a colour number per pixel: a palette index of our own
// screen, or the colour a shot shows (Rgb as one number).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "deal_fixture.h"
#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"
#include "platform/backend.h"
#include "platform/screen/screen.h"

namespace talvo {
namespace facts {

using deal::Box;
using deal::Point;

// The colour of pixel (x, y) of a picture, as a number.
using ColorAt = std::function<int(int x, int y)>;

// The palette indexes of a screen.
inline ColorAt IndexesOf(const Framebuffer& fb) {
  return [&fb](int x, int y) { return static_cast<int>(fb[y * kScreenWidth + x]); };
}

// A colour shown, as one number, and the colour palette entry `index` shows.
inline int RgbNumber(const Rgb& c) {
  return c.r << 16 | c.g << 8 | c.b;
}
inline int Shows(const EgaPalette& palette, int index) {
  return RgbNumber(EgaToRgb(palette[index]));
}

// The caption font, in which the game draws the captions of buttons and cells.
inline const Font& CaptionFont() {
  static const Font* font = FindFont("KVLSystem GU 8");
  return *font;
}

// Where a caption centred in the box begins: the caption font's centring reckons 6 pixels for each
// character and a 12-pixel line, so the text's top-left corner lies half the box's width less 3
// pixels a character right of its left, and half its height less 6 below its top (each down to a
// whole pixel), then moved by (dx, dy).
inline Point CaptionPlace(const Box& b, std::string_view text, int dx = 0, int dy = 0) {
  const int chars = static_cast<int>(text.size());
  const double x = (b.right - b.left) / 2.0 - chars * 3 + b.left;
  const double y = (b.bottom - b.top) / 2.0 + b.top - 6;
  return {static_cast<int>(std::floor(x)) + dx, static_cast<int>(std::floor(y)) + dy};
}

// The pixels of `box` that are not as they should be when it shows `text` in `font` with its
// top-left corner at `place`, in colour `ink`, over the colours `ground` gives around it: 0 when the
// text is whole at that place and nothing else is in the box. Glyph pixels outside the box are not
// looked at.
inline int TextMisses(const ColorAt& at, const Box& box, const Font& font, std::string_view text,
                      Point place, int ink, const ColorAt& ground) {
  std::set<std::pair<int, int>> inked;
  ForEachTextPixel(font, text, place.x, place.y, [&](int x, int y) { inked.insert({x, y}); });
  int misses = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      misses += at(x, y) != (inked.count({x, y}) ? ink : ground(x, y));
    }
  }
  return misses;
}
// The same on one colour, `fill`.
inline int TextMisses(const ColorAt& at, const Box& box, const Font& font, std::string_view text,
                      Point place, int ink, int fill) {
  return TextMisses(at, box, font, text, place, ink, [fill](int, int) { return fill; });
}

// The same for a caption centred in the box (CaptionPlace) in the caption font; `inside` is the
// part of the box that is looked at (the box itself, or its face inside a bevel).
inline int CaptionMisses(const ColorAt& at, const Box& box, std::string_view text, int ink,
                         int fill, int dy = 0) {
  return TextMisses(at, box, CaptionFont(), text, CaptionPlace(box, text, 0, dy), ink, fill);
}
inline int CaptionMisses(const ColorAt& at, const Box& box, const Box& inside,
                         std::string_view text, int ink, int fill, int dy = 0) {
  return TextMisses(at, inside, CaptionFont(), text, CaptionPlace(box, text, 0, dy), ink, fill);
}

// The pixels of the money display that do not show `text` as it should: the text centred in the
// caption font, in colour `ink` (0 on our own screen) on colour `fill` (8).
inline int MoneyMisses(const ColorAt& at, std::string_view text, int ink = 0, int fill = 8) {
  return CaptionMisses(at, deal::kMoneyBox, text, ink, fill);
}

// How many opaque pixels of the picture, put with its top-left corner at (left, top), the screen
// does not show; those inside `except` (a box drawn over it) are not looked at.
inline int PictureMisses(const ColorAt& at, const Picture& picture, int left, int top,
                         const Box& except = {0, 0, -1, -1}) {
  int misses = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t p = picture.pixels[y * picture.width + x];
      if (p == Picture::kTransparent || except.Contains(left + x, top + y)) continue;
      misses += at(left + x, top + y) != p;
    }
  }
  return misses;
}

// How many pixels of the row or column from (x0, y0) to (x1, y1) are not in that colour: 0 when
// the line is whole.
inline int LineMisses(const ColorAt& at, int x0, int y0, int x1, int y1, int color) {
  int misses = 0;
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) misses += at(x, y) != color;
  }
  return misses;
}

// The smallest box holding every pixel of `box` that is not in colour `fill`, and how many they
// are; an empty box (left > right) when there are none.
struct Ink {
  Box box{kScreenWidth, kScreenHeight, -1, -1};
  int pixels = 0;
};
inline Ink InkIn(const ColorAt& at, const Box& box, int fill) {
  Ink ink;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      if (at(x, y) == fill) continue;
      ++ink.pixels;
      ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x),
                 std::max(ink.box.bottom, y)};
    }
  }
  return ink;
}

}  // namespace facts
}  // namespace talvo
