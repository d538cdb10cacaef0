// Rows of equal bevelled buttons with centred captions, drawn and chosen by mouse, Tab and Enter.
#pragma once

#include <cstdint>
#include <span>

#include "procs/proc_context.h"
#include "values/value_rules.h"

namespace talvo {

// The eight numbers of a button's look, in their order in the cell style text.
struct CellStyle {
  int16_t style = 0;          // 1: 0 raised, 1 sunken
  int16_t depth = 0;          // 2: bevel rings
  int16_t fill_color = 0;     // 3: 16 = no fill
  int16_t shadow_color = 0;   // 4
  int16_t light_color = 0;    // 5
  int16_t outline = 0;        // 6: 1 = outline drawn
  int16_t outline_color = 0;  // 7
  int16_t corners = 0;        // 8: 1 = corner pixels in the fill colour
};

// The cell style text: the eight numbers in that order, each written as a plain integer and
// followed by ";". The text's old content is dropped.
void PackCellStyle(const CellStyle& cell, Text& text);

// Lays out and draws count cells from the first cell's box, columns to a row, with the gaps; cell i
// shows captions[i]. With wait = 1 it waits for a pick (a click, or Enter with the pointer on a
// cell), flashes the picked cell and sets chosen to its number; otherwise chosen is 0. Tab moves
// the pointer from cell to cell in their order, the Tab position living on in the procedures'
// memory from one call to the next; the arrow keys move it to the neighbouring cell (Shift+Tab
// and Left back by one, Right forward, Up and Down by a row), round from the last to the first.
// The cells listed in `pressed` are drawn pressed in (their bevel turned over): choices made
// before that still hold.
void RunButtonGrid(ProcContext ctx, const Text& style, int16_t count, const List<Text>& captions,
                   int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t columns,
                   int16_t h_gap, int16_t v_gap, int16_t& chosen, int16_t wait,
                   std::span<const int16_t> pressed = {});

}  // namespace talvo
