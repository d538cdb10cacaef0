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
// Each screen row is scaled across once into a line of output colours, and each output row is one
// line copied, or two neighbouring lines blended with one share for the whole row; both passes go
// four pixels at a time, or eight where the processor has 256-bit lanes (AVX2). The lines are kept
// from one picture to the next, and only the rows that changed (their bytes, the pointer over them,
// the colours or the size) are scaled again: the window's memory grows by the lines, 350 x 4 bytes
// per output column (1.5 MiB at 1120 wide).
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
  // as a whole drawing would give it. The tables are made again only when the size changes, the
  // lines for the rows that changed since they were last looked at.
  void Draw(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int w, int h,
            uint32_t* out, int pitch, int first_row = 0, int last_row = INT_MAX, int first_col = 0,
            int last_col = INT_MAX);

 private:
  void Resize(int w, int h);
  static bool UnderPointer(PointerView pointer, int y);
  // Screen row y scaled across, from the last picture when nothing in it has changed.
  const uint8_t* Line(const Framebuffer& fb, const PictureColours& colours, PointerView pointer,
                      int y);
  // One screen row scaled across into out, 4 bytes per output column (padded to whole blocks).
  void ScaleRow(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int y,
                uint8_t* out);

  bool wide_ = false;
  int w_ = 0, h_ = 0;
  size_t bytes_ = 0;  // one scaled line: 4 bytes per output column, rounded up to whole blocks
  std::vector<ScaleTap> rows_;
  // Per output column the screen column it shows, or the first of the two it blends (the second
  // is always the next one); per output byte, the second one's share.
  std::vector<uint16_t> first_;
  std::vector<uint16_t> take_;
  // The colours the lines are in, and the colour for each framebuffer byte (whose colour number
  // is its low four bits).
  PictureColours colours_{};
  std::array<uint32_t, 256> by_byte_{};
  uint8_t planes_[4][16] = {};  // byte c of colour i, for looking up 16 pixels at a time

  // Every screen row scaled across, kept from one picture to the next: most of a screen stays as
  // it was between pictures, and a row is scaled again only when its framebuffer bytes, the
  // pointer over it, the colours or the size have changed.
  struct Made {
    uint32_t drawing = 0;  // the last picture that looked at it
    bool scaled = false;
    bool pointer = false;  // the pointer over it, from pointer_x, its row pointer_row of the arrow
    int pointer_x = 0, pointer_row = 0;
    bool Same(const Made& m) const {
      return scaled && m.scaled && pointer == m.pointer && pointer_x == m.pointer_x &&
             pointer_row == m.pointer_row;
    }
  };
  uint32_t drawing_ = 0;
  std::vector<uint8_t> lines_;  // kScreenHeight lines of bytes_ each
  std::vector<Made> made_;
  Framebuffer sources_{};  // the framebuffer bytes each line was scaled from
};

}  // namespace talvo
