// The REFERENCE picture scaler: the window's scaler as it was before it was made faster, kept
// word for word so that the fast one can be checked against it byte for byte, and measured
// beside it. Used only by the tests and the benchmarks; the game never links it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_scaler.h"

namespace talvo::reference {

// The rows' composing and the taps (ComposeRow, ScaleTaps) are the scaler's own, which did not
// change; the scaling is the old one.
class ReferenceScaler {
 public:
  void Draw(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int w, int h,
            uint32_t* out, int pitch);

 private:
  void ScaleRow(const Framebuffer& fb, const PictureColours& colours, PointerView pointer, int y,
                uint32_t* out) const;

  int w_ = 0, h_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<uint32_t> lines_[2];
};

}  // namespace talvo::reference
