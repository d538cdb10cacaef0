#include "procs/button_grid.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/runtime/focus_moves.h"
#include "procs/bevel_boxes.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

// The leading integer of a piece of the style text: blanks, an optional sign, then digits up to
// the first other character; 0 when there are none.
int16_t PieceValue(std::string_view piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) {
    negative = piece[i] == '-';
    ++i;
  }
  double value = 0;
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    value = value * 10 + (piece[i] - '0');
  }
  return StoreInteger(negative ? -value : value);
}

// Reads the style text from its start: each number before a ";" is the next value, kept in a list
// asked for 10 integers (further values find no room and are dropped). Missing values read 0.
CellStyle ReadCellStyle(const Text& text) {
  List<int16_t> values;
  values.Create(10);
  std::string_view rest = text.view();
  int next = 1;
  for (size_t semi = rest.find(';'); semi != std::string_view::npos; semi = rest.find(';')) {
    values.Put(next++, PieceValue(rest.substr(0, semi)));
    rest.remove_prefix(semi + 1);
  }
  CellStyle s;
  s.style = values.Get(1);
  s.depth = values.Get(2);
  s.fill_color = values.Get(3);
  s.shadow_color = values.Get(4);
  s.light_color = values.Get(5);
  s.outline = values.Get(6);
  s.outline_color = values.Get(7);
  s.corners = values.Get(8);
  return s;
}

// The style turned over: a raised cell pressed in, a sunken one out.
int16_t TurnedOver(int16_t style) {
  return style == 0 ? 1 : style == 1 ? 0 : style;
}

// One cell: the bevelled box, then its caption centred in what the rings leave inside, in the
// current text colour, cut at that inner box's right and bottom edges.
void DrawCellNow(Screen& screen, const CellStyle& s, const Rect& cell, const Text& caption) {
  Rect inner = cell;
  DrawBevelRings(screen, inner,
                 BevelStyle{.outline = s.outline,
                            .style = s.style,
                            .depth = s.depth,
                            .outline_color = s.outline_color,
                            .fill_color = s.fill_color,
                            .shadow_color = s.shadow_color,
                            .light_color = s.light_color,
                            .corners = s.corners});
  DrawCenteredCaption(screen, static_cast<int16_t>(inner.left), static_cast<int16_t>(inner.top),
                      static_cast<int16_t>(inner.right), static_cast<int16_t>(inner.bottom),
                      caption, 0, 0);
}

// The cells drawn so far, each as a prepared picture: a menu draws the same cells every deal, and
// a chosen cell flashes in the same two looks.
struct PreparedCell {
  CellStyle look;
  Rect cell;
  std::string caption;
  int text_color = 0;
  PreparedPicture picture;
};

void DrawCell(Screen& screen, const CellStyle& s, const Rect& cell, const Text& caption) {
  static std::vector<PreparedCell> prepared;
  constexpr size_t kMost = 64;  // past this many, they start again
  auto same = [&](const PreparedCell& p) {
    const CellStyle& l = p.look;
    return p.cell == cell && l.style == s.style && l.depth == s.depth &&
           l.fill_color == s.fill_color && l.shadow_color == s.shadow_color &&
           l.light_color == s.light_color && l.outline == s.outline &&
           l.outline_color == s.outline_color && l.corners == s.corners &&
           p.text_color == screen.TextColor() && p.caption == caption.view();
  };
  if (!BevelObserved()) {
    for (const PreparedCell& p : prepared) {
      if (!same(p) || !screen.DrawPrepared(p.picture)) continue;
      // What drawing the caption leaves behind.
      screen.SetTextAttribute(0);
      screen.ClearClipRect();
      screen.SelectSystemFont();
      return;
    }
  }
  const Rect& frame = screen.Frame();
  const bool preparing = !BevelObserved() && screen.BeginPrepared(Rect{
                                                 cell.left + frame.left, cell.top + frame.top,
                                                 cell.right + frame.left, cell.bottom + frame.top});
  DrawCellNow(screen, s, cell, caption);
  if (!preparing) return;
  if (std::optional<PreparedPicture> picture = screen.EndPrepared()) {
    if (prepared.size() >= kMost) prepared.clear();
    prepared.push_back(
        {s, cell, std::string(caption.view()), screen.TextColor(), std::move(*picture)});
  }
}

}  // namespace

void PackCellStyle(const CellStyle& cell, Text& text) {
  Text packed;
  for (const int16_t value : {cell.style, cell.depth, cell.fill_color, cell.shadow_color,
                              cell.light_color, cell.outline, cell.outline_color, cell.corners}) {
    Text number;
    FormatInt(value, number, 1, 1, 0);
    packed += number;
    packed += ';';
  }
  text = packed;
}

void RunButtonGrid(ProcContext ctx, const Text& style, int16_t count, const List<Text>& captions,
                   int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t columns,
                   int16_t h_gap, int16_t v_gap, int16_t& chosen, int16_t wait,
                   std::span<const int16_t> pressed) {
  chosen = 0;
  CellStyle s = ReadCellStyle(style);
  // Cell i as it is drawn: pressed in, or in the grid's own style.
  auto look = [&](int i) {
    CellStyle cell = s;
    if (std::find(pressed.begin(), pressed.end(), i) != pressed.end()) {
      cell.style = TurnedOver(cell.style);
    }
    return cell;
  };

  // Lay the cells out row by row, all the size of the first one, and draw each.
  const int16_t first_left = left;
  const int16_t width = StoreInteger(static_cast<double>(right) - left);
  const int16_t height = StoreInteger(static_cast<double>(bottom) - top);
  std::vector<Rect> cells;
  cells.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  int16_t col = 1;
  for (int i = 1; i <= count; ++i) {
    const Rect cell{left, top, right, bottom};
    cells.push_back(cell);
    DrawCell(ctx.screen, look(i), cell, captions.Get(i));
    col = StoreInteger(col + 1.0);
    left = StoreInteger(static_cast<double>(right) + h_gap);
    right = StoreInteger(static_cast<double>(left) + width);
    if (col > columns) {
      left = first_left;
      right = StoreInteger(static_cast<double>(left) + width);
      top = StoreInteger(static_cast<double>(bottom) + v_gap);
      bottom = StoreInteger(static_cast<double>(top) + height);
      col = 1;
    }
  }

  if (wait != 1) return;

  // The whole screen for the pointer, and the driver's own pointer on, so that without a mouse the
  // Tab key still moves a pointer whose position counts for Enter.
  MouseUnlimit(ctx.screen);
  MouseEnable(ctx.screen, 2);
  // The pointer onto the middle of cell k, the cell marked as the keys' own, and Tab on from there.
  auto point_at = [&](int16_t k) {
    // Without any cell (a caller's mistake) the empty cell table reads as zeros.
    const Rect cell =
        k <= static_cast<int>(cells.size()) ? cells[static_cast<size_t>(k - 1)] : Rect{0, 0, 0, 0};
    MouseMoveTo(ctx.screen, MidStored(cell.left, cell.right), MidStored(cell.top, cell.bottom));
    ctx.memory.grid_tab_position = StoreInteger(k + 1.0);
    if (k <= static_cast<int>(cells.size())) ctx.screen.ShowFocus(cell);
  };
  while (chosen == 0) {
    const InputResult in = ctx.rt.WaitForInput(false, false);
    if (in.key_char == kCharTab) {
      int16_t k = ctx.memory.grid_tab_position;
      if (k > count || k < 1) k = 1;
      point_at(k);
    }
    // Shift+Tab: from the cell under the pointer back by one; the arrows: from it to the nearest
    // cell their way. From anywhere else both go to the cell Tab would go to.
    std::optional<FocusDirection> way;
    bool back = false;
    if (in.key_char == 0 && count > 0) {
      switch (in.key_scan) {
        case kScanTab:  // Shift+Tab
          back = true;
          break;
        case kScanLeft:
          way = FocusDirection::Left;
          break;
        case kScanRight:
          way = FocusDirection::Right;
          break;
        case kScanUp:
          way = FocusDirection::Up;
          break;
        case kScanDown:
          way = FocusDirection::Down;
          break;
        default:
          break;
      }
    }
    if (back || way) {
      int from = 0;
      for (int i = 1; i <= count; ++i) {
        if (cells[static_cast<size_t>(i - 1)].Contains(in.mouse_x, in.mouse_y)) from = i;
      }
      int16_t k = ctx.memory.grid_tab_position;
      if (k > count || k < 1) k = 1;
      if (from != 0) {
        const int to = back ? NextInReadingOrder(cells, from - 1, false)
                            : NearestInDirection(cells, from - 1, *way);
        k = static_cast<int16_t>(to + 1);
      }
      point_at(k);
    }
    if (in.mouse_buttons == 1 || in.mouse_buttons == 2 || in.key_char == kCharEnter ||
        in.key_char == ' ') {
      for (int i = 1; i <= count; ++i) {
        const Rect& cell = cells[static_cast<size_t>(i - 1)];
        if (in.mouse_x != 0 && cell.Contains(in.mouse_x, in.mouse_y)) {
          chosen = static_cast<int16_t>(i);
        }
      }
    }
  }
  ctx.screen.HideFocus();

  // The flash: the chosen cell drawn four times more, its bevel turned over each time, so that it
  // ends as it began. The drawings follow one another without a pause.
  const Rect& cell = cells[static_cast<size_t>(chosen - 1)];
  const Text caption = captions.Get(chosen);
  CellStyle flashed = look(chosen);
  for (int flash = 0; flash < 4; ++flash) {
    flashed.style = TurnedOver(flashed.style);
    DrawCell(ctx.screen, flashed, cell, caption);
  }
}

}  // namespace talvo
