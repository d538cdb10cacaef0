// Direct control over the EGA palette, the driver's glyph mode and the mouse pointer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen/screen.h"

namespace talvo {

// The sixteen palette values the game installs at start-up and leaves behind at the end.
inline constexpr std::array<int16_t, 16> kStandardEgaPalette{0,  1,  2,  3,  4,  5,  20, 7,
                                                             56, 57, 58, 59, 60, 61, 62, 63};

// Loads palette registers 0..15 with the sixteen 6-bit EGA values (the low byte of each, the top
// two bits ignored). What is on the screen takes the new colours at once, without being redrawn.
// result: 1 done, 2 the display has 2 colours or fewer and no palette (nothing changes).
void SetEgaPalette(Screen& screen, const std::array<int16_t, 16>& values, uint8_t& result);

// The driver's glyph mode := n - 1 (low byte): the game passes 2 at start-up and 1 at the end.
void SetDriverTextFlag(Screen& screen, int16_t n);

// The pointer's visibility back to what the last hide remembered.
void MouseRestore(Screen& screen);

// The pointer confined to x in left..right, y in top..bottom (the box comes bottom first).
void MouseLimit(Screen& screen, int16_t bottom, int16_t right, int16_t top, int16_t left);

// The pointer free over the whole screen again.
void MouseUnlimit(Screen& screen);

// The pointer moved to (x, y), kept inside its range. Without a mouse this counts only while the
// emulated pointer is on.
void MouseMoveTo(Screen& screen, int16_t x, int16_t y);

// The driver's emulated pointer: on for n - 1 != 0 (the game passes 2), off for n = 1.
void MouseEnable(Screen& screen, int16_t n);

}  // namespace talvo
