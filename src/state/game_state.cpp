/*
 * Sizes the game state's lists and zeroes shared working values; CreateLists must run first, since
 * a list without room ignores every write.
 */
#include "state/game_state.h"

namespace talvo {

void CreateLists(GameState& s) {
  s.picker.CardBtn.Create(56);  // room 56: a card button each, then the completion button
  s.draw.Captions.Create(52);
  s.picker.Picks.Create(4);
  s.draw.DrawnCards.Create(4);
  s.picker.TicketPicks1.Create(4);
  s.picker.TicketPicks2.Create(4);
  s.picker.TicketPicks3.Create(4);
  s.picker.TicketPicks4.Create(4);
  s.picker.TicketPicks5.Create(4);
  s.results.TicketResult.Create(5);
  s.help.TipShown.Create(5);
}

void ClearWorkValues(GameState& s) {
  s.editor.NewColor1 = 0;
  s.editor.NewColor2 = 0;
  s.editor.NewColor3 = 0;
  s.editor.NewColor4 = 0;
  s.editor.NewColor5 = 0;
  // Five writes fit TicketResult's room of 6, and raise either list's count to 5 if it was lower.
  for (int16_t Index = 1; Index <= 5; Index = StoreInteger(Index + 1.0)) {
    ListPut(s.results.TicketResult, Index, 0.0);
    ListPut(s.draw.Captions, Index, Text());
  }
}

}  // namespace talvo
