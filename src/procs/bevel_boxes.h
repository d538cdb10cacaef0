// The game's boards, buttons, card frames and dividing lines: bevelled boxes, double bevels,
// engraved panels and groove lines. Every line is a rectangle one pixel wide or high
// (Screen::FillRect).
//
// A box is left, top, right, bottom, inclusive. Each procedure works on its own copy of the box and
// moves its edges inwards as it draws. As a fill colour, 16 means no fill: the inside keeps what
// was on the screen. A box that has become empty (right < left or bottom < top) draws nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/screen/screen.h"

namespace talvo {

// The "no fill" colour of the boxes.
inline constexpr int16_t kNoFill = 16;

// Shrinking a box by one: one pixel in on every side.
inline void ShrinkBox(Rect& box) {
  ++box.left;
  ++box.top;
  --box.right;
  --box.bottom;
}

// The look of a bevelled box, in the order DrawBevelBox takes it.
struct BevelStyle {
  int16_t outline = 0;  // 1: the four edges in the outline colour first
  int16_t style = 0;    // 0 raised (light top and left), 1 sunken, other: no ring edges
  int16_t depth = 0;    // bevel rings, each one pixel further in
  int16_t outline_color = 0;
  int16_t fill_color = 0;  // kNoFill: the inside keeps the screen
  int16_t shadow_color = 0;
  int16_t light_color = 0;
  int16_t corners = 0;  // 1: each ring's top-left and bottom-right pixels in the fill colour
};

// The four edges of a box, always in this order: top (left..right on row top), left (top..bottom in
// column left), bottom, right. A corner pixel takes the colour of the edge drawn last through it:
// top-left from the left edge, top-right and bottom-right from the right edge, bottom-left from the
// bottom edge. The top and left edges get top_left_color, the bottom and right ones
// bottom_right_color. An empty box draws nothing.
void DrawBoxEdges(Screen& screen, const Rect& box, int16_t top_left_color,
                  int16_t bottom_right_color);

// The box filled with the colour (nothing for kNoFill or an empty box).
void FillUnlessNoFill(Screen& screen, const Rect& box, int16_t color);

// Steps of DrawBevelBox on a box that moves in with every ring: the outline (outline = 1), then
// depth rings, each one pixel further in, each filled first (unless the fill is kNoFill), with
// light top and left edges and shadowed bottom and right ones for style 0, the other way round for
// style 1, no edges for any other style; with corners = 1, depth 2 or more and a fill, each ring's
// top-left and bottom-right pixels take the fill colour. On return the box is the innermost ring's.
void DrawBevelRings(Screen& screen, Rect& box, const BevelStyle& look);

// A bevel as DrawBevelRings has just drawn it, as a bevel observer is told of it: the box it was
// given, absolute (the screen's frame added), and its look. Its outline, rings and fill lie inside
// the box; what lay outside it is still there.
struct BevelDraw {
  Rect box;
  BevelStyle look;
};
using BevelObserver = std::function<void(const Screen&, const BevelDraw&)>;

// Told of every bevel (every call of DrawBevelRings, on any screen) from now on; an empty one
// stops it. Tests measure how the bevels' edges stand out from what they border; the game sets
// none.
void SetBevelObserver(BevelObserver observer);
// Whether one is set: a bevel then has to be drawn each time, for it to see.
bool BevelObserved();

void DrawBevelBox(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  const BevelStyle& look);

// Two bevels: the second starts on the first one's innermost ring moved in by gap, with the style
// flipped (0 and 1 exchanged), so a raised bevel gets a sunken one inside it.
void DrawDoubleBevelBox(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                        const BevelStyle& look, int16_t gap);

// An outline; one pixel inside it a line along the top and left; four pixels further in a line
// along the bottom and right; one pixel inside those a frame; all on the fill colour (kNoFill: the
// inside keeps the screen).
void DrawFramedPanel(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     int16_t outline_color, int16_t fill_color, int16_t line_color,
                     int16_t frame_color);

// A double line, first colour then second. Direction 0: rows top and top + 1 from left to right
// (centred = 1: top := floor((top + bottom) / 2) - 1). Direction 1: columns left and left + 1 from
// top to bottom (centred = 1: left := floor((left + right) / 2) - 1). Other directions: nothing.
void DrawGrooveLine(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t first_color, int16_t second_color, int16_t direction, int16_t centred);

}  // namespace talvo
