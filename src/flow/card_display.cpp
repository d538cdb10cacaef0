#include "flow/card_display.h"

#include <array>
#include <string>

#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr int kDeck = 52;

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
  s.BoxLeft = 460;
  s.BoxTop = 63;
  s.BoxRight = 530;
  s.BoxBottom = 158;
  if (s.Tickets != 1) {
    const double up = 11.0 * (s.Tickets - 1);
    s.BoxTop = StoreInteger(s.BoxTop - up);
    s.BoxBottom = StoreInteger(s.BoxBottom - up);
  }
  if (s.TicketNo >= 2) {
    const double down = 22.0 * (s.TicketNo - 1);
    s.BoxTop = StoreInteger(s.BoxTop + down);
    s.BoxBottom = StoreInteger(s.BoxBottom + down);
  }
}

// The next card of a fanned row: 20 pixels to the right.
void StepRight(GameState& s) {
  s.BoxLeft = StoreInteger(s.BoxLeft + 20.0);
  s.BoxRight = StoreInteger(s.BoxRight + 20.0);
}

}  // namespace

void DrawCardPicture(Game& g) {
  GameState& s = g.s;
  g.screen.WaitMs(s.PauseMs);
  if (s.PictureCard >= 1 && s.PictureCard <= kDeck) {
    if (const Picture* picture = CardPicture(s.PictureCard)) {
      g.rt.DrawPicture(*picture, s.BoxLeft, s.BoxTop, s.BoxRight, s.BoxBottom);
    }
  }
  s.ClickPitch = 100;
  PlayClick(g);
}

void DrawTicketRow(Game& g) {
  GameState& s = g.s;
  SetTicketRowBox(s);
  for (int16_t DrawSlot = 1; DrawSlot < s.PickSlot; DrawSlot = StoreInteger(DrawSlot + 1.0)) {
    s.PictureCard = s.Picks.Get(DrawSlot);
    DrawCardPicture(g);
    StepRight(s);
  }
}

void ClearTicketRow(Game& g) {
  GameState& s = g.s;
  SetTicketRowBox(s);
  for (int i = 0; i < 4; ++i) {
    g.screen.FillBox(3, Rect{s.BoxLeft, s.BoxTop, s.BoxRight, s.BoxBottom});
    StepRight(s);
  }
}

}  // namespace talvo
