// The parts of the framebuffer drawn on since the screen was last shown, as a few rectangles that
// do not overlap, so that a backend can send the display only what changed. Every drawing call
// adds the rectangle it touched.
//
// A rectangle that overlaps or touches one already there is merged with it; past kMost rectangles
// the two whose merging adds the fewest pixels are merged. The rectangles cover every pixel drawn
// on, and never much more than that.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/backend.h"

namespace talvo {

class ChangedArea {
 public:
  static constexpr size_t kMost = 8;

  void Add(const Rect& r) {
    // The common case, kept in line: drawing again inside the rectangle last added to.
    if (last_ < count_ && Holds(rects_[last_], r)) return;
    AddNew(r);
  }
  void AddAll() {
    rects_[0] = kScreenRect;
    last_ = 0;
    count_ = 1;
  }
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  std::span<const Rect> Rects() const { return {rects_.data(), count_}; }

 private:
  static bool Holds(const Rect& outer, const Rect& r) {
    return r.left >= outer.left && r.right <= outer.right && r.top >= outer.top &&
           r.bottom <= outer.bottom;
  }
  // Overlapping, or side by side with no pixel between them.
  static bool Near(const Rect& a, const Rect& b) {
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 &&
           b.top <= a.bottom + 1;
  }

  void AddNew(Rect r);
  // Two rectangles into one: the pair that adds the fewest pixels.
  void MergeClosest();

  std::array<Rect, kMost + 1> rects_{};
  size_t count_ = 0;
  size_t last_ = 0;  // the one added to last
};

}  // namespace talvo
