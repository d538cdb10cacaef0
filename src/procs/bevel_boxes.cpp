#include "procs/bevel_boxes.h"

#include "values/value_rules.h"

namespace talvo {

namespace {

void HLine(Game& g, int16_t color, int left, int right, int y) {
  if (right >= left) g.screen.FillRect(color, left, y, right - left + 1, 1);
}

void VLine(Game& g, int16_t color, int x, int top, int bottom) {
  if (bottom >= top) g.screen.FillRect(color, x, top, 1, bottom - top + 1);
}

void TopEdge(Game& g, const Rect& b, int16_t c) {
  HLine(g, c, b.left, b.right, b.top);
}
void LeftEdge(Game& g, const Rect& b, int16_t c) {
  VLine(g, c, b.left, b.top, b.bottom);
}
void BottomEdge(Game& g, const Rect& b, int16_t c) {
  HLine(g, c, b.left, b.right, b.bottom);
}
void RightEdge(Game& g, const Rect& b, int16_t c) {
  VLine(g, c, b.right, b.top, b.bottom);
}

}  // namespace

void DrawBoxEdges(Game& g, const Rect& box, int16_t top_left_color, int16_t bottom_right_color) {
  if (box.Empty()) return;
  TopEdge(g, box, top_left_color);
  LeftEdge(g, box, top_left_color);
  BottomEdge(g, box, bottom_right_color);
  RightEdge(g, box, bottom_right_color);
}

void FillBox(Game& g, const Rect& box, int16_t color) {
  if (color == kNoFill || box.Empty()) return;
  g.screen.FillRect(color, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
}

void DrawBevelRings(Game& g, Rect& box, int16_t outline, int16_t style, int16_t depth,
                    int16_t outline_color, int16_t fill_color, int16_t shadow_color,
                    int16_t light_color, int16_t corners) {
  if (outline == 1) DrawBoxEdges(g, box, outline_color, outline_color);
  for (int ring = 0; ring < depth; ++ring) {
    ShrinkBox(box);
    FillBox(g, box, fill_color);
    if (style == 0) {
      DrawBoxEdges(g, box, light_color, shadow_color);
    } else if (style == 1) {
      DrawBoxEdges(g, box, shadow_color, light_color);
    }
    if (corners == 1 && depth >= 2 && fill_color != kNoFill && !box.Empty()) {
      g.screen.FillRect(fill_color, box.left, box.top, 1, 1);
      g.screen.FillRect(fill_color, box.right, box.bottom, 1, 1);
    }
  }
}

void DrawBevelBox(Game& g, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  int16_t outline, int16_t style, int16_t depth, int16_t outline_color,
                  int16_t fill_color, int16_t shadow_color, int16_t light_color, int16_t corners) {
  Rect box{left, top, right, bottom};
  DrawBevelRings(g, box, outline, style, depth, outline_color, fill_color, shadow_color,
                 light_color, corners);
}

void DrawDoubleBevelBox(Game& g, int16_t left, int16_t top, int16_t right, int16_t bottom,
                        int16_t outline, int16_t style, int16_t depth, int16_t outline_color,
                        int16_t fill_color, int16_t shadow_color, int16_t light_color,
                        int16_t corners, int16_t gap) {
  Rect box{left, top, right, bottom};
  for (int pass = 0; pass < 2; ++pass) {
    DrawBevelRings(g, box, outline, style, depth, outline_color, fill_color, shadow_color,
                   light_color, corners);
    if (style == 0) {
      style = 1;
    } else if (style == 1) {
      style = 0;
    }
    for (int i = 0; i < gap; ++i) ShrinkBox(box);
  }
}

void DrawFramedPanel(Game& g, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     int16_t outline_color, int16_t fill_color, int16_t line_color,
                     int16_t frame_color) {
  Rect box{left, top, right, bottom};
  DrawBoxEdges(g, box, outline_color, outline_color);
  ShrinkBox(box);
  FillBox(g, box, fill_color);
  if (!box.Empty()) {  // the light line along the top and left
    TopEdge(g, box, line_color);
    LeftEdge(g, box, line_color);
  }
  for (int i = 0; i < 3; ++i) ShrinkBox(box);
  if (!box.Empty()) {  // and along the bottom and right, further in
    BottomEdge(g, box, line_color);
    RightEdge(g, box, line_color);
  }
  ShrinkBox(box);
  DrawBoxEdges(g, box, frame_color, frame_color);
}

void DrawGrooveLine(Game& g, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t first_color, int16_t second_color, int16_t direction, int16_t centred) {
  if (direction == 0) {
    int row = top;
    if (centred == 1) row = StoreInteger((top + bottom) / 2.0) - 1;
    HLine(g, first_color, left, right, row);
    HLine(g, second_color, left, right, row + 1);
  } else if (direction == 1) {
    int column = left;
    if (centred == 1) column = StoreInteger((left + right) / 2.0) - 1;
    VLine(g, first_color, column, top, bottom);
    VLine(g, second_color, column + 1, top, bottom);
  }
}

}  // namespace talvo
