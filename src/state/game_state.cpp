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
