// The REFERENCE scaler: the old code, unchanged but for its names (see sdl_scaler_reference.h).
#include "sdl/sdl_scaler_reference.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_layout.h"

namespace talvo::reference {

namespace {

// Blends two pixels channel by channel, whatever the channels' order: q's share is weight/256.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Two channels at a time, each in a 16-bit lane that the products cannot overflow.
  uint32_t odd = ((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight + 0x00800080u) >> 8;
  uint32_t even = ((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight + 0x00800080u;
  return (odd & 0x00FF00FFu) | (even & 0xFF00FF00u);
}

}  // namespace

void ReferenceScaler::ScaleRow(const Framebuffer& fb, const PictureColours& colours,
                               PointerView pointer, int y, uint32_t* out) const {
  uint8_t indices[kScreenWidth];
  talvo::ComposeRow(fb, pointer, y, indices);
  uint32_t row[kScreenWidth];
  for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[indices[x]];
  for (int x = 0; x < w_; ++x) {
    const ScaleTap& t = columns_[static_cast<size_t>(x)];
    out[x] = t.weight == 0 ? row[t.a] : Blend(row[t.a], row[t.b], t.weight);
  }
}

void ReferenceScaler::Draw(const Framebuffer& fb, const PictureColours& colours,
                           PointerView pointer, int w, int h, uint32_t* out, int pitch) {
  if (w <= 0 || h <= 0) return;
  if (w != w_ || h != h_) {
    Prescale k = PrescaleFor(OutputRect{0, 0, w, h});
    columns_ = talvo::ScaleTaps(kScreenWidth, w, k.x);
    rows_ = talvo::ScaleTaps(kScreenHeight, h, k.y);
    for (auto& line : lines_) line.assign(static_cast<size_t>(w), 0);
    w_ = w;
    h_ = h;
  }
  // The rows an output row needs are one screen row or two neighbours, one odd and one even, and
  // they only ever move down: two lines, by the row's parity, hold every row while it is needed.
  int held[2] = {-1, -1};
  auto line = [&](int y) -> const uint32_t* {
    std::vector<uint32_t>& l = lines_[y & 1];
    if (held[y & 1] != y) {
      ScaleRow(fb, colours, pointer, y, l.data());
      held[y & 1] = y;
    }
    return l.data();
  };
  for (int oy = 0; oy < h; ++oy) {
    const ScaleTap& t = rows_[static_cast<size_t>(oy)];
    uint32_t* dst = out + static_cast<ptrdiff_t>(oy) * pitch;
    const uint32_t* a = line(t.a);
    if (t.weight == 0) {
      std::memcpy(dst, a, static_cast<size_t>(w) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = line(t.b);
    for (int x = 0; x < w; ++x) dst[x] = Blend(a[x], b[x], t.weight);
  }
}

}  // namespace talvo::reference
