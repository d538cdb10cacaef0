/*
 * Fills a GameState with its constants, empty lists and cleared work values. CreateLists must run
 * before ClearWorkValues, because a put into a list without room is dropped.
 */
#include "state/game_state.h"

namespace talvo {

void SetConstants(GameState& s) {
  s.DeckSize = 52;
  s.PicksPerTicket = 4;
  s.CardColumns = 4;
  s.CardButtonSize = 10;
  s.CardRowGap = 4;
  s.CardColumnGap = 15;
  s.FirstButton = 1;
  s.FillColor = 3;
  s.LightColor = 15;
  s.ShadowColor = 0;
  s.TextGrey = 8;
  s.BevelOutline = 1;
  s.BevelDepth = 2;
  s.BevelCorners = 0;
}

void CreateLists(GameState& s) {
  constexpr int kDeck = 52;  // DeckSize
  // Room comes in 16-byte blocks: floor((52 x 2 + 31) / 16) - 1 = 7 blocks, 112 bytes, 56 entries.
  s.CardBtnLeft.Create(kDeck);
  s.CardBtnTop.Create(kDeck);
  s.CardBtnRight.Create(kDeck);
  s.CardBtnBottom.Create(kDeck);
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
    // On freshly created lists these puts also raise the count from 0 to 5.
    ListPut(s.TicketResult, s.Index, 0.0);
    ListPut(s.Captions, s.Index, Text());
  }
  s.Index = 0;
}

}  // namespace talvo
