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

void ClearWorkValues(Game& g) {
  GameState& s = g.s;
  s.RandomValue = 0;
  s.NewColor1 = 0;
  s.NewColor2 = 0;
  s.NewColor3 = 0;
  s.NewColor4 = 0;
  s.NewColor5 = 0;
  for (s.Index = 1; s.Index <= 5; s.Index = StoreInteger(s.Index + 1.0)) {
    ListPut(s.TicketResult, s.Index, 0.0);
    ListPut(s.Captions, s.Index, Text());
  }
  s.Index = 0;
}

}  // namespace talvo
