#include "options/color_schemes.h"

#include "procs/palette_mouse.h"

namespace talvo {

void ApplySchemePalette(Game& g) {
  const GameState& s = g.s;
  SetEgaPalette(g,
                {0, s.SchemeColor1, s.SchemeColor2, s.SchemeColor2, 4, 0, 63, 63, s.SchemeColor4,
                 63, 0, 63, s.SchemeColor1, s.SchemeColor2, 62, 63},
                g.s.PaletteStatus);
}

}  // namespace talvo
