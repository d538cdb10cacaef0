#include "platform/screen/changed_area.h"

namespace talvo {

void ChangedArea::AddNew(Rect r) {
  r = r.Intersect(kScreenRect);
  if (r.Empty()) return;
  for (size_t i = 0; i < count_; ++i) {
    if (Holds(rects_[i], r)) {
      last_ = i;  // drawing again where it already did
      return;
    }
  }
  // Take in every rectangle it overlaps or touches, until none is left.
  for (size_t i = 0; i < count_;) {
    if (Near(rects_[i], r)) {
      r = r.Union(rects_[i]);
      rects_[i] = rects_[--count_];
      i = 0;
    } else {
      ++i;
    }
  }
  last_ = count_;
  rects_[count_++] = r;
  if (count_ > kMost) MergeClosest();
}

// The union may now overlap others; those are taken in as Add does.
void ChangedArea::MergeClosest() {
  size_t best_i = 0, best_j = 1;
  long best = -1;
  for (size_t i = 0; i < count_; ++i) {
    for (size_t j = i + 1; j < count_; ++j) {
      const long extra = rects_[i].Union(rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
      if (best < 0 || extra < best) {
        best = extra;
        best_i = i;
        best_j = j;
      }
    }
  }
  const Rect merged = rects_[best_i].Union(rects_[best_j]);
  rects_[best_j] = rects_[--count_];
  rects_[best_i] = rects_[--count_];
  Add(merged);
}

}  // namespace talvo
