/*
 * Draws the bevels, panels and groove lines out of filled rectangles and box edges on a Screen. A
 * shape starts from its own copy of the box and moves it inwards with ShrinkBox, so each step
 * draws relative to where the last one stopped. DrawBevelRings does the work for single and double
 * bevels and hands the shrunken box back to its caller. The one state kept between calls is the
 * bevel observer, which DrawBevelRings calls once its drawing is done.
 */
#include "procs/bevel_boxes.h"

#include <utility>

#include "values/value_rules.h"

namespace talvo {

namespace {

// The function-local static is built on the first call and shared from then on; returning a
// reference lets SetBevelObserver replace it in place.
BevelObserver& Observer() {
  static BevelObserver observer;
  return observer;
}

void HLine(Screen& screen, int16_t color, int left, int right, int y) {
  if (right >= left) screen.FillBox(color, Rect{left, y, right, y});
}

void VLine(Screen& screen, int16_t color, int x, int top, int bottom) {
  if (bottom >= top) screen.FillBox(color, Rect{x, top, x, bottom});
}

// This and the three helpers below check only the length of their own line, not the box's other
// dimension, so callers test Empty() first.
void TopEdge(Screen& screen, const Rect& b, int16_t c) {
  HLine(screen, c, b.left, b.right, b.top);
}
void LeftEdge(Screen& screen, const Rect& b, int16_t c) {
  VLine(screen, c, b.left, b.top, b.bottom);
}
void BottomEdge(Screen& screen, const Rect& b, int16_t c) {
  HLine(screen, c, b.left, b.right, b.bottom);
}
void RightEdge(Screen& screen, const Rect& b, int16_t c) {
  VLine(screen, c, b.right, b.top, b.bottom);
}

}  // namespace

void DrawBoxEdges(Screen& screen, const Rect& box, int16_t top_left_color,
                  int16_t bottom_right_color) {
  screen.DrawEdges(box, top_left_color, bottom_right_color);
}

void FillUnlessNoFill(Screen& screen, const Rect& box, int16_t color) {
  if (color == kNoFill || box.Empty()) return;
  screen.FillBox(color, box);
}

void SetBevelObserver(BevelObserver observer) {
  Observer() = std::move(observer);
}

bool BevelObserved() {
  return static_cast<bool>(Observer());
}

void DrawBevelRings(Screen& screen, Rect& box, const BevelStyle& look) {
  const Rect given = box;
  if (look.outline == 1) DrawBoxEdges(screen, box, look.outline_color, look.outline_color);
  // Each ring is its box filled and then edged, one pixel further in each time, but one fill is all
  // that shows: with edges, a ring's edges cover its fill's border and the next ring's fill all the
  // rest, so only the innermost ring's fill is left to see; without, each fill lies inside the one
  // before it, in the same colour. That one is the only one drawn.
  const bool edged = look.style == 0 || look.style == 1;
  // Shrinking comes before drawing, so ring 0 lies one pixel inside the given box and leaves the
  // outline visible. A box from 10 to 50 with depth 3 gets rings at 11, 12 and 13 and returns as
  // 13 to 47; with depth 0 it is neither filled nor shrunk.
  for (int ring = 0; ring < look.depth; ++ring) {
    ShrinkBox(box);
    if (edged ? ring == look.depth - 1 : ring == 0) FillUnlessNoFill(screen, box, look.fill_color);
    if (look.style == 0) {
      DrawBoxEdges(screen, box, look.light_color, look.shadow_color);
    } else if (look.style == 1) {
      DrawBoxEdges(screen, box, look.shadow_color, look.light_color);
    }
    // The corner pixels come after the ring's edges, which would otherwise paint over them.
    if (look.corners == 1 && look.depth >= 2 && look.fill_color != kNoFill && !box.Empty()) {
      screen.FillRect(look.fill_color, box.left, box.top, 1, 1);
      screen.FillRect(look.fill_color, box.right, box.bottom, 1, 1);
    }
  }
  // The observer gets the box as it was before shrinking, moved from frame-relative to absolute
  // coordinates.
  if (const BevelObserver& observer = Observer()) {
    const Rect& frame = screen.Frame();
    observer(screen, BevelDraw{.box = Rect{given.left + frame.left, given.top + frame.top,
                                           given.right + frame.left, given.bottom + frame.top},
                               .look = look});
  }
}

void DrawBevelBox(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  const BevelStyle& look) {
  Rect box{left, top, right, bottom};
  DrawBevelRings(screen, box, look);
}

void DrawDoubleBevelBox(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                        const BevelStyle& look, int16_t gap) {
  Rect box{left, top, right, bottom};
  BevelStyle pass_look = look;
  // The box carries over between passes: 0 to 40 with depth 2 and gap 3 leaves the first pass as 2
  // to 38, so the second starts at 5 to 35.
  for (int pass = 0; pass < 2; ++pass) {
    DrawBevelRings(screen, box, pass_look);
    if (pass_look.style == 0) {
      pass_look.style = 1;
    } else if (pass_look.style == 1) {
      pass_look.style = 0;
    }
    for (int i = 0; i < gap; ++i) ShrinkBox(box);
  }
}

void DrawFramedPanel(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     int16_t outline_color, int16_t fill_color, int16_t line_color,
                     int16_t frame_color) {
  Rect box{left, top, right, bottom};
  DrawBoxEdges(screen, box, outline_color, outline_color);
  ShrinkBox(box);
  FillUnlessNoFill(screen, box, fill_color);
  if (!box.Empty()) {  // the light line along the top and left
    TopEdge(screen, box, line_color);
    LeftEdge(screen, box, line_color);
  }
  // For a box from 0 to 20, the fill and light line start at 1, this line runs along 16, and the
  // last frame spans 5 to 15.
  for (int i = 0; i < 3; ++i) ShrinkBox(box);
  if (!box.Empty()) {  // and along the bottom and right, further in
    BottomEdge(screen, box, line_color);
    RightEdge(screen, box, line_color);
  }
  ShrinkBox(box);
  DrawBoxEdges(screen, box, frame_color, frame_color);
}

void DrawGrooveLine(Screen& screen, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t first_color, int16_t second_color, int16_t direction, int16_t centred) {
  if (direction == 0) {
    int row = top;
    // Rows 10 to 20 have their middle at 15, so the pair takes rows 14 and 15.
    if (centred == 1) row = StoreInteger((top + bottom) / 2.0) - 1;
    HLine(screen, first_color, left, right, row);
    HLine(screen, second_color, left, right, row + 1);
  } else if (direction == 1) {
    int column = left;
    if (centred == 1) column = StoreInteger((left + right) / 2.0) - 1;
    VLine(screen, first_color, column, top, bottom);
    VLine(screen, second_color, column + 1, top, bottom);
  }
}

}  // namespace talvo
