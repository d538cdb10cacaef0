// How the keys go from button to button on a screen: Tab and Shift+Tab in reading order, the
// arrows to the nearest button their way.
#pragma once

#include <span>

#include "platform/backend.h"

namespace talvo {

enum class FocusDirection { Left, Right, Up, Down };

// The button after `from` in reading order (top to bottom, and along a row left to right), or the
// one before it, round from the last to the first; from -1 (none yet) the first or the last. -1
// when there are no buttons.
int NextInReadingOrder(std::span<const Rect> boxes, int from, bool forward);

// The button nearest to `from` whose middle lies that way, buttons in line with it before those
// off to the side. None that way: Left and Right go on in reading order as Shift+Tab and Tab do,
// Up and Down round to the far end of the screen (the bottom row for Up from the top). From -1
// the first button for Right and Down, the last for Left and Up.
int NearestInDirection(std::span<const Rect> boxes, int from, FocusDirection direction);

}  // namespace talvo
