// Where the 640 x 350 EGA picture lands in a window, and how window positions map back to screen
// pixels. No SDL here: plain arithmetic that the window code and its tests share.
//
// An EGA monitor showed its 640 x 350 pixels on a 4:3 tube, so each pixel is 480/350 (about 1.371)
// times as tall as it is wide. We keep that shape: the picture is the largest 4:3 rectangle that
// fits the window, centred, with black bars around it. To keep it crisp it is first enlarged by
// whole factors with nearest-neighbour sampling, and only the last, fractional step is filtered
// ("sharp bilinear"; sdl_scaler.h draws it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/backend.h"
#include "platform/pointer_arrow.h"

namespace talvo {

// A rectangle in output (window drawable) pixels.
struct OutputRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const OutputRect&) const = default;
};

// The 4:3 picture area, centred in an output of that size (empty for an empty output).
OutputRect FitPicture(int out_w, int out_h);

// The whole-number enlargement done before the filtered step, one factor per axis, each at least 1:
// the smallest factors whose result covers the picture area in both directions, so the filter only
// ever shrinks (each output pixel then blends at most two neighbours, and only at pixel edges).
struct Prescale {
  int x = 1, y = 1;
  bool operator==(const Prescale&) const = default;
};
Prescale PrescaleFor(const OutputRect& picture);

// The output pixels of the picture that show anything of the screen rectangle r (clipped to the
// screen): every output pixel whose one or two screen pixels, across and down, touch r lies in it.
// Empty when r is.
OutputRect ScreenToOutputRect(const OutputRect& picture, const Rect& r);

// What a present draws again and sends to the window system for the changed screen rectangles
// (the pointer's old and new places among them): the output rectangle of each, those whose rows
// overlap or touch taken together into the box round them, top to bottom. Each output row is then
// drawn once, and the pointer's two places, a move apart, go as one box. Clipped rectangles that
// show nothing are left out.
std::vector<OutputRect> DrawingBoxes(const OutputRect& picture, std::span<const Rect> changed);

// A screen pixel, 0..639 x 0..349.
struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// An output position (pixel centres at .5) to the screen pixel under it, clamped to the screen when
// it lies in the black bars or outside the window.
ScreenPoint OutputToScreen(const OutputRect& picture, double ox, double oy);

// The output position of a screen pixel's centre.
struct OutputPoint {
  double x = 0, y = 0;
};
OutputPoint ScreenToOutput(const OutputRect& picture, int sx, int sy);

// What is known of a window's size. SDL's numbers are what SDL was last told, and can be behind the
// window system's: under X with no window manager nobody grants a full-screen request, the window
// keeps its size, and SDL 2 takes it to have the desktop's size all the same, and keeps that after
// leaving full screen. Its window surface then has that size too, and the X server shows only the
// window's part of it.
struct WindowSizes {
  // The window as the window system has it, in pixels (0: unknown).
  int real_w = 0, real_h = 0;
  // SDL's idea of it in pixels: the size of the surface it gives.
  int pixels_w = 0, pixels_h = 0;
  // SDL's idea of it in window coordinates, as mouse positions come.
  int coords_w = 0, coords_h = 0;
};

// How a window shows the picture: one layout for drawing and for the mouse, so that a click lands
// on the screen pixel shown under it.
struct WindowLayout {
  // The part of the surface, from its top left, that the window shows.
  int shown_w = 0, shown_h = 0;
  OutputRect picture;                   // the 4:3 picture, centred in that part
  double scale_x = 1.0, scale_y = 1.0;  // output pixels per window coordinate
  bool operator==(const WindowLayout&) const = default;
};
WindowLayout LayoutWindow(const WindowSizes& sizes);

// A window position (as mouse events give it) to the screen pixel under it, clamped to the screen.
ScreenPoint WindowToScreen(const WindowLayout& layout, int wx, int wy);

// The window position over a screen pixel's centre.
struct WindowPoint {
  int x = 0, y = 0;
  bool operator==(const WindowPoint&) const = default;
};
WindowPoint ScreenToWindow(const WindowLayout& layout, int sx, int sy);

}  // namespace talvo
