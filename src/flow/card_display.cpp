#include "flow/card_display.h"

#include <array>
#include <string>

#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr int kDeck = DeckSize;

// The face pictures "card_1" to "card_52", looked up once. A card whose picture is not there draws
// nothing.
const Picture* CardPicture(int card) {
  static const std::array<const Picture*, kDeck + 1> pictures = [] {
    std::array<const Picture*, kDeck + 1> p{};
    for (int n = 1; n <= kDeck; ++n) p[n] = FindPicture("card_" + std::to_string(n));
    return p;
  }();
  return card >= 1 && card <= kDeck ? pictures[card] : nullptr;
}

// The first card box of ticket TicketNo's row: (460, R) to (530, R + 95), with the rows of all
// tickets stacked 22 pixels apart and centred on the one-ticket row at R = 63.
void SetTicketRowBox(GameState& s) {
  s.draw.Box = Rect{460, 63, 530, 158};
  if (s.menu.Tickets != 1) {
    const double up = 11.0 * (s.menu.Tickets - 1);
    s.draw.Box.top = StoreInteger(s.draw.Box.top - up);
    s.draw.Box.bottom = StoreInteger(s.draw.Box.bottom - up);
  }
  if (s.picker.TicketNo >= 2) {
    const double down = 22.0 * (s.picker.TicketNo - 1);
    s.draw.Box.top = StoreInteger(s.draw.Box.top + down);
    s.draw.Box.bottom = StoreInteger(s.draw.Box.bottom + down);
  }
}

// The next card of a fanned row: 20 pixels to the right.
void StepRight(GameState& s) {
  s.draw.Box.left = StoreInteger(s.draw.Box.left + 20.0);
  s.draw.Box.right = StoreInteger(s.draw.Box.right + 20.0);
}

}  // namespace

void DrawCardPicture(Game& g, int16_t PictureCard, int16_t PauseMs) {
  GameState& s = g.s;
  g.screen.WaitMs(PauseMs);
  if (PictureCard >= 1 && PictureCard <= kDeck) {
    if (const Picture* picture = CardPicture(PictureCard)) {
      g.rt.DrawPicture(*picture, s.draw.Box.left, s.draw.Box.top, s.draw.Box.right,
                       s.draw.Box.bottom);
    }
  }
  s.draw.ClickPitch = 100;
  PlayClick(g);
}

void DrawTicketRow(Game& g) {
  GameState& s = g.s;
  SetTicketRowBox(s);
  for (int16_t DrawSlot = 1; DrawSlot < s.picker.PickSlot;
       DrawSlot = StoreInteger(DrawSlot + 1.0)) {
    DrawCardPicture(g, s.picker.Picks.Get(DrawSlot), 0);
    StepRight(s);
  }
}

void ClearTicketRow(Game& g) {
  GameState& s = g.s;
  SetTicketRowBox(s);
  for (int i = 0; i < 4; ++i) {
    g.screen.FillBox(3, s.draw.Box);
    StepRight(s);
  }
}

}  // namespace talvo
