/*
 * Picks the index of the next button to focus from the boxes alone, keeping nothing between calls.
 * Steps in reading order sort the boxes afresh. A move by direction scores the boxes ahead and
 * takes the lowest score; when none is ahead, it falls back on reading order or on a second
 * scoring from the screen's edge.
 */
#include "platform/runtime/focus_moves.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

namespace talvo {

namespace {

// The buttons' numbers in reading order.
std::vector<int> ReadingOrder(std::span<const Rect> boxes) {
  std::vector<int> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  // Only equal tops make a row: a box at top 11, left 0 comes after one at top 10, left 200. Equal
  // corners keep index order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Rect& ra = boxes[static_cast<size_t>(a)];
    const Rect& rb = boxes[static_cast<size_t>(b)];
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return order;
}

// Twice the middle, so that it stays whole.
int MidX2(const Rect& r) {
  return r.left + r.right;
}
int MidY2(const Rect& r) {
  return r.top + r.bottom;
}

}  // namespace

int NextInReadingOrder(std::span<const Rect> boxes, int from, bool forward) {
  const int count = static_cast<int>(boxes.size());
  if (count == 0) return -1;
  const std::vector<int> order = ReadingOrder(boxes);
  if (from < 0 || from >= count) return forward ? order.front() : order.back();
  const int at = static_cast<int>(std::find(order.begin(), order.end(), from) - order.begin());
  // A negative remainder stays negative, hence the added count: with 3 buttons, back from place 0
  // gives -1, then 2.
  return order[static_cast<size_t>(((at + (forward ? 1 : -1)) % count + count) % count)];
}

int NearestInDirection(std::span<const Rect> boxes, int from, FocusDirection direction) {
  const int count = static_cast<int>(boxes.size());
  if (count == 0) return -1;
  const bool forward = direction == FocusDirection::Right || direction == FocusDirection::Down;
  if (from < 0 || from >= count) return NextInReadingOrder(boxes, -1, forward);
  const bool across = direction == FocusDirection::Left || direction == FocusDirection::Right;
  const Rect& here = boxes[static_cast<size_t>(from)];

  // Distance along the way, and off to the side (none for a button in line with this one).
  auto best_from = [&](int along_from) {
    int best = -1;
    long best_score = std::numeric_limits<long>::max();
    for (int i = 0; i < count; ++i) {
      if (i == from) continue;
      const Rect& r = boxes[static_cast<size_t>(i)];
      const int along = across ? MidX2(r) - along_from : MidY2(r) - along_from;
      const int ahead = forward ? along : -along;
      if (ahead <= 0) continue;
      const bool in_line = across ? (r.top <= here.bottom && here.top <= r.bottom)
                                  : (r.left <= here.right && here.left <= r.right);
      const int side = across ? std::abs(MidY2(r) - MidY2(here)) : std::abs(MidX2(r) - MidX2(here));
      // In doubled pixels: 40 ahead and 10 aside scores 60 plus the screen-width penalty, while
      // 300 ahead in line scores just 300.
      const long score = static_cast<long>(ahead) + (in_line ? 0 : 2L * side + 4L * kScreenWidth);
      if (score < best_score) {
        best_score = score;
        best = i;
      }
    }
    return best;
  };
  const int nearest = best_from(across ? MidX2(here) : MidY2(here));
  if (nearest >= 0) return nearest;
  if (across) return NextInReadingOrder(boxes, from, forward);
  // Round: as if coming in from beyond the screen's far edge.
  const int edge = forward ? -2 : 2 * kScreenHeight;
  const int round = best_from(edge);
  return round >= 0 ? round : from;
}

}  // namespace talvo
