// Rows of equal bevelled buttons with centred captions, drawn and chosen by mouse, Tab and Enter.
#pragma once

#include <cstdint>

#include "procs/proc_context.h"
#include "state/game.h"

namespace talvo {

// The eight numbers of a button's look, each followed by ";": bevel style, depth, fill colour,
// shadow colour, light colour, outline, outline colour, corners.
void PackCellStyle(Game& g, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6,
                   int16_t a7, int16_t a8, Text& text);

// Lays out and draws count cells from the first cell's box, columns to a row, with the gaps; cell i
// shows captions[i]. With wait = 1 it waits for a pick (a click, or Enter with the pointer on a
// cell; Tab moves the pointer from cell to cell), flashes the picked cell and sets chosen to its
// number; otherwise chosen is 0. The Tab position lives on in the procedures' memory from one call
// to the next.
void RunButtonGrid(ProcContext ctx, const Text& style, int16_t count, const List<Text>& captions,
                   int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t columns,
                   int16_t h_gap, int16_t v_gap, int16_t& chosen, int16_t wait);

}  // namespace talvo
