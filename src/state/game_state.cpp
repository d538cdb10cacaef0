#include "state/game_state.h"

namespace talvo {

void CreateLists(GameState& s) {
  s.CardBtnLeft.Create(DeckSize);
  s.CardBtnTop.Create(DeckSize);
  s.CardBtnRight.Create(DeckSize);
  s.CardBtnBottom.Create(DeckSize);
  s.Captions.Create(52);
  s.Picks.Create(4);
  s.DrawnCards.Create(4);
  s.TicketPicks1.Create(4);
  s.TicketPicks2.Create(4);
  s.TicketPicks3.Create(4);
  s.TicketPicks4.Create(4);
  s.TicketPicks5.Create(4);
  s.TicketResult.Create(5);
  s.TipShown.Create(5);
}

void ClearWorkValues(GameState& s) {
  s.NewColor1 = 0;
  s.NewColor2 = 0;
  s.NewColor3 = 0;
  s.NewColor4 = 0;
  s.NewColor5 = 0;
  for (int16_t Index = 1; Index <= 5; Index = StoreInteger(Index + 1.0)) {
    ListPut(s.TicketResult, Index, 0.0);
    ListPut(s.Captions, Index, Text());
  }
}

}  // namespace talvo
