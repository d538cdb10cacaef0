#include "procs/palette_mouse.h"

namespace talvo {

void SetEgaPalette(Screen& screen, const std::array<int16_t, 16>& values, uint8_t& result) {
  if (screen.GetScreenInfo().colors <= 2) {
    result = 2;
    return;
  }
  // The hardware waited for a vertical retrace and wrote the attribute controller; our screen layer
  // recolours the whole frame from the new registers when it next shows it.
  EgaPalette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(values[i] & 0x3F);
  screen.LoadPalette(palette);
  result = 1;
}

void SetDriverTextFlag(Screen& screen, int16_t n) {
  screen.SetGlyphMode((n - 1) & 0xFF);
}

void MouseRestore(Screen& screen) {
  screen.ShowMouse();
}

void MouseLimit(Screen& screen, int16_t bottom, int16_t right, int16_t top, int16_t left) {
  screen.SetMouseLimits(left, right, top, bottom);
}

void MouseUnlimit(Screen& screen) {
  screen.FreeMouse();
}

void MouseMoveTo(Screen& screen, int16_t x, int16_t y) {
  screen.MoveMouse(x, y);
}

void MouseEnable(Screen& screen, int16_t n) {
  screen.EnableMouse(n - 1 != 0);
}

}  // namespace talvo
