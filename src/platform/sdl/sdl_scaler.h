// The picture in the window: the 640 x 350 colour numbers through the palette, our pointer on top,
// scaled to the 4:3 picture area of sdl_layout.h. No SDL here: it draws into any 32-bit pixels with
// four 8-bit channels (the window's surface), in whatever order the display keeps them.
//
// The scaling is the "sharp bilinear" of sdl_layout.h: what a whole-factor nearest-neighbour
// enlargement followed by a bilinear reduction to the picture would give, but without the enlarged
// copy. Per output column and row a table says which one or two screen pixels it shows and how
// much of the second; only an output pixel that straddles the edge between two screen pixels
// blends them, every other one is a screen pixel's colour exactly.
//
// Each screen row a drawing needs is scaled across once into a line of output colours, and each
// output row is one line copied, or two neighbouring lines blended with one share for the whole
// row; both passes go four pixels at a time, or eight where the processor has 256-bit lanes (AVX2).
// A drawing of part of the picture (a changed box, the pointer's old and new places) scales its
// rows only over its own columns, so it costs the box's size whatever the window's. Our pointer is
// put over the screen's pixels in the rows it covers before they are scaled, so it is shown at the
// picture's scale as a 640 x 350 pixel would be, blended edges and all; where it was, the box is
// drawn again from the screen alone. Nothing scaled is kept between drawings: the window's surface
// holds the picture, and the scaler two lines of it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace talvo {

// The colours the picture is drawn with, already in the output's pixel format: the 16 palette
// colours, then the pointer's black outline and white fill.
inline constexpr int kPointerBlack = 16;
inline constexpr int kPointerWhite = 17;
using PictureColours = std::array<uint32_t, 18>;

// One screen row as indices into PictureColours: the framebuffer's colour numbers with our pointer
// drawn over them when it is visible. The framebuffer itself is never touched.
void ComposeRow(const Framebuffer& fb, PointerView pointer, int y, uint8_t* out);

// What one output column (or row) shows: screen pixel a, blended with b by weight/256. Where the
// output pixel lies within one screen pixel, b == a and weight is 0.
struct ScaleTap {
  uint16_t a = 0, b = 0;
  uint16_t weight = 0;
  bool operator==(const ScaleTap&) const = default;
};

// The taps for size output pixels showing source screen pixels, enlarged by the whole factor first
// (PrescaleFor in sdl_layout.h): the bilinear sample at each output pixel's centre, as a texture
// unit takes it from the enlarged picture, clamped at the ends.
std::vector<ScaleTap> ScaleTaps(int source, int size, int factor);

// How many pixels the sums take at a time: 128-bit lanes (SSE2, on every x86-64) or 256-bit ones
// (AVX2), where the processor has them. Both give the same bytes; the tests try each.
enum class Lanes { k128, k256 };
bool Has256BitLanes();

class PictureScaler {
 public:
  explicit PictureScaler(Lanes lanes = Has256BitLanes() ? Lanes::k256 : Lanes::k128)
      : wide_(lanes == Lanes::k256 && Has256BitLanes()) {}

  // Draws the picture, w x h output pixels, at out (pitch in pixels): its output rows first_row to
  // last_row and in them the columns first_col to last_col (all of them unless told), each pixel
  // as a whole drawing would give it, from fb and pointer as they are now. The tables are made
  // again only when the size or the colours change.
  void Draw(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int w, int h,
            uint32_t* out, int pitch, int first_row = 0, int last_row = INT_MAX, int first_col = 0,
            int last_col = INT_MAX);

 private:
  void Resize(int w, int h);
  static bool UnderPointer(PointerView pointer, int y);
  // Screen row y scaled across output columns from to to - 1, in one of the two lines (the other
  // keeps row keep, the other one an output row blends, when that is there).
  const uint8_t* Line(const Framebuffer& fb, const PictureColours& colours, PointerView pointer,
                      int y, int keep, size_t from, size_t to);
  // Screen row y, our pointer over it where it is, scaled across output columns from to to - 1
  // (whole blocks of four) into out, 4 bytes per output column.
  void ScaleRow(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int y,
                size_t from, size_t to, uint8_t* out);

  bool wide_ = false;
  int w_ = 0, h_ = 0;
  size_t bytes_ = 0;  // one scaled line: 4 bytes per output column, rounded up to whole blocks
  std::vector<ScaleTap> rows_;
  // Per output column the screen column it shows, or the first of the two it blends (the second
  // is always the next one); per output byte, the second one's share.
  std::vector<uint16_t> first_;
  std::vector<uint16_t> take_;
  // The colours the tables are for, and the colour for each framebuffer byte (whose colour number
  // is its low four bits).
  PictureColours colours_{};
  std::array<uint32_t, 256> by_byte_{};
  uint8_t planes_[4][16] = {};  // byte c of colour i, for looking up 16 pixels at a time

  // The two screen rows an output row shows, scaled across (row_: which, -1 for none). Nothing is
  // kept from one drawing to the next: a drawing scales only the columns it draws, so a small box
  // (the pointer's old and new places) costs its own size whatever the window's, and the window
  // holds two lines, not one per screen row.
  std::vector<uint8_t> lines_[2];
  int row_[2] = {-1, -1};
};

}  // namespace talvo
