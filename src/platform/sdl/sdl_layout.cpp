/*
 * Places the picture as a centred 4:3 rectangle and converts points and rectangles between it and
 * the 640 x 350 screen. LayoutWindow derives that rectangle and the window-to-output scale;
 * WindowToScreen and ScreenToWindow apply the scale and leave the rest to the output-pixel
 * functions, so mouse and drawing agree. DrawingBoxes turns changed screen rectangles into output
 * areas to redraw. No state is kept between calls.
 */
#include "platform/sdl/sdl_layout.h"

#include <algorithm>
#include <cmath>

namespace talvo {

OutputRect FitPicture(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) return OutputRect{};
  int w = 0, h = 0;
  // Cross-multiplied in 64 bits, so no fraction is lost. 1920 x 1080 gives 5760 >= 4320: the
  // height stays 1080, the width becomes 4321 / 3 = 1440, and x is 240.
  if (static_cast<int64_t>(out_w) * 3 >= static_cast<int64_t>(out_h) * 4) {
    h = out_h;  // wider than 4:3: bars left and right
    w = std::min(out_w, static_cast<int>((static_cast<int64_t>(out_h) * 4 + 1) / 3));
  } else {
    w = out_w;  // taller: bars above and below
    h = std::min(out_h, static_cast<int>((static_cast<int64_t>(out_w) * 3 + 2) / 4));
  }
  return OutputRect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

Prescale PrescaleFor(const OutputRect& picture) {
  // Division rounded up: a 1440 x 1080 picture gives factors 3 and 4. An empty picture would give
  // 0, hence the minimum of 1.
  auto factor = [](int size, int source) { return std::max(1, (size + source - 1) / source); };
  return Prescale{factor(picture.w, kScreenWidth), factor(picture.h, kScreenHeight)};
}

ScreenPoint OutputToScreen(const OutputRect& picture, double ox, double oy) {
  if (picture.w <= 0 || picture.h <= 0) return ScreenPoint{};
  auto axis = [](double pos, int origin, int size, int pixels) {
    double s = std::floor((pos - origin) * pixels / size);
    // Clamped while still a double, so a far-off position cannot overflow the cast to int.
    return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(pixels - 1)));
  };
  return ScreenPoint{axis(ox, picture.x, picture.w, kScreenWidth),
                     axis(oy, picture.y, picture.h, kScreenHeight)};
}

OutputPoint ScreenToOutput(const OutputRect& picture, int sx, int sy) {
  return OutputPoint{picture.x + (sx + 0.5) * picture.w / kScreenWidth,
                     picture.y + (sy + 0.5) * picture.h / kScreenHeight};
}

WindowLayout LayoutWindow(const WindowSizes& s) {
  WindowLayout layout;
  // Only what is in both the surface and the window can be seen.
  auto shown = [](int real, int pixels) { return real > 0 ? std::min(real, pixels) : pixels; };
  layout.shown_w = std::max(0, shown(s.real_w, s.pixels_w));
  layout.shown_h = std::max(0, shown(s.real_h, s.pixels_h));
  layout.picture = FitPicture(layout.shown_w, layout.shown_h);
  // An unknown size leaves the scale at 1.0, so ScreenToWindow never divides by zero.
  if (s.coords_w > 0 && s.pixels_w > 0)
    layout.scale_x = static_cast<double>(s.pixels_w) / s.coords_w;
  if (s.coords_h > 0 && s.pixels_h > 0)
    layout.scale_y = static_cast<double>(s.pixels_h) / s.coords_h;
  return layout;
}

ScreenPoint WindowToScreen(const WindowLayout& layout, int wx, int wy) {
  return OutputToScreen(layout.picture, (wx + 0.5) * layout.scale_x, (wy + 0.5) * layout.scale_y);
}

WindowPoint ScreenToWindow(const WindowLayout& layout, int sx, int sy) {
  OutputPoint o = ScreenToOutput(layout.picture, sx, sy);
  return WindowPoint{static_cast<int>(o.x / layout.scale_x),
                     static_cast<int>(o.y / layout.scale_y)};
}

OutputRect ScreenToOutputRect(const OutputRect& picture, const Rect& r) {
  const Rect s = r.Intersect(kScreenRect);
  if (s.Empty() || picture.w <= 0 || picture.h <= 0) return OutputRect{};
  // Screen pixel i covers output [i * size / source, (i + 1) * size / source); an output pixel on
  // the edge between two screen pixels blends them: one more pixel each way takes those in.
  auto span = [](int first, int last, int source, int size, int* from, int* to) {
    *from = std::max(0, static_cast<int>(static_cast<int64_t>(first) * size / source) - 1);
    *to = std::min(size - 1,
                   static_cast<int>((static_cast<int64_t>(last + 1) * size + source - 1) / source));
  };
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // Rect edges are inclusive. Column 10 alone in a 1440-wide picture covers 22.5 to 24.75, and
  // span gives 21 to 25, both included.
  span(s.left, s.right, kScreenWidth, picture.w, &x0, &x1);
  span(s.top, s.bottom, kScreenHeight, picture.h, &y0, &y1);
  return OutputRect{picture.x + x0, picture.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::vector<OutputRect> DrawingBoxes(const OutputRect& picture, std::span<const Rect> changed) {
  std::vector<OutputRect> boxes;
  for (const Rect& r : changed) {
    const OutputRect o = ScreenToOutputRect(picture, r);
    if (o.w > 0 && o.h > 0) boxes.push_back(o);
  }
  // Merging looks only at the last box, which works only if the boxes come in order of their top
  // rows.
  std::sort(boxes.begin(), boxes.end(),
            [](const OutputRect& a, const OutputRect& b) { return a.y < b.y; });
  std::vector<OutputRect> merged;
  for (const OutputRect& b : boxes) {
    // With <=, touching boxes join too: rows 10 to 14 take in a box starting at 15, but not one at
    // 16.
    if (!merged.empty() && b.y <= merged.back().y + merged.back().h) {
      OutputRect& m = merged.back();
      // Both far edges are taken before m.x moves, since m.x + m.w would be wrong afterwards.
      const int right = std::max(m.x + m.w, b.x + b.w), bottom = std::max(m.y + m.h, b.y + b.h);
      m.x = std::min(m.x, b.x);
      m.w = right - m.x;
      m.h = bottom - m.y;
    } else {
      merged.push_back(b);
    }
  }
  return merged;
}

}  // namespace talvo
