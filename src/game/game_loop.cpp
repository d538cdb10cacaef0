// The game loop: the card table, then deal after deal (bet, pick every ticket, draw, pay) until the
// player quits from the betting menu; then the bankroll and the settings go back into TALVO.DAT,
// the files are closed, and the screen goes black.
#include "game/game_loop.h"

#include "flow/card_display.h"
#include "flow/data_files.h"
#include "flow/shared_elements.h"
#include "flow/sorry_window.h"
#include "game/betting_menu.h"
#include "game/card_picker.h"
#include "game/draw_results.h"
#include "platform/records/record_file.h"
#include "procs/text_helpers.h"

namespace talvo {

namespace {

constexpr int16_t kQuitChoice = 12;
constexpr int kCompletionButton = 53;  // the completion button's entry in the hit rectangles

void FillScreen(Game& g, int color) {
  g.screen.FillRect(color, 0, 0, 640, 350);
}

// The hit rectangle of button k as the panel box.
void PanelBoxOfButton(Game& g, int k) {
  GameState& s = g.s;
  s.draw.Panel = ListGet(s.picker.CardBtn, k);
}

// The completion button pressed three times, then its caption again, centred as it was drawn.
void FlashCompletionButton(Game& g) {
  for (int i = 0; i < 3; ++i) {
    PanelBoxOfButton(g, kCompletionButton);
    DrawCardButton(g, false);
    PanelBoxOfButton(g, kCompletionButton);
    DrawCardButton(g, true);
  }
  PanelBoxOfButton(g, kCompletionButton);
  DrawCompletionCaption(g);
}

// A finished ticket: its picks become the ticket's row of cards over the completion button, are
// kept in the ticket's own list, and leave the grid unmarked for the next ticket.
void FinishTicket(Game& g) {
  GameState& s = g.s;
  FlashCompletionButton(g);
  s.picker.PickSlot = 5;
  DrawTicketRow(g);
  CopyList(s.picker.Picks, TicketPicks(s, s.picker.TicketNo));

  s.picker.ButtonCount = 52;
  g.rt.DeleteListElement(s.picker.CardBtn, kCompletionButton);

  for (int16_t Index = 1; Index <= 4; Index = StoreInteger(Index + 1.0)) {
    SelectCardButton(g, ListGet(s.picker.Picks, Index));
    DrawCardButton(g, true);
    ListPut(s.picker.Picks, Index, int16_t{0});
  }
  for (int16_t Index = 4; Index >= 1; Index = StoreInteger(Index - 1.0)) {
    g.rt.DeleteListElement(s.picker.Picks, Index);
  }
  s.picker.TicketNo = StoreInteger(s.picker.TicketNo + 1.0);
  s.picker.FinishKey = -1;
}

// One deal after the betting menu has sold the tickets: the grid, every ticket picked, the draw and
// the results.
void PlayDeal(Game& g) {
  GameState& s = g.s;
  // The grid's box (25, 10)-(565, 210) centred on the screen; its first card button sits 25 pixels
  // in and 10 down.
  s.draw.SetOuter(Rect{25, 10, 565, 210});
  CenterPanel(g);
  s.draw.Panel.left = StoreInteger(s.draw.Panel.left + 25.0);
  s.draw.Panel.top = StoreInteger(s.draw.Panel.top + 10.0);
  s.draw.Panel.right = StoreInteger(s.draw.Panel.left + 10.0);
  s.draw.Panel.bottom = StoreInteger(s.draw.Panel.top + 10.0);
  LayOutCardGrid(g);
  // A second click on the tickets button must not pick the card that now lies under the pointer.
  g.rt.NewScreen();

  s.picker.LastCard = 52;
  s.picker.TicketNo = 1;
  s.picker.TicketsShown =
      0;  // the ticket area still shows the money: it is cleared at the first pick
  while (s.picker.TicketNo <= s.menu.Tickets) {
    PickTicket(g);
    FinishTicket(g);
  }
  DrawFourCards(g);
  ShowResults(g);
  // The payout was saved as it was paid; a save the disk refused is told now, over the results.
  TellIfNotKept(g);
}

// The bankroll and the settings into record 1, the files closed, the screen black. A save the
// disk refuses is told to the player before the game ends; the file keeps what it held. Another
// copy of the game holding the file is waited for longer than during play, with a window.
void QuitGame(Game& g) {
  const uint8_t saved = SaveSettingsRecordAtQuit(g);
  if (saved != kRecordDone) {
    SetTextColor(g.screen, 0);
    SaveFailedWindow(g, saved);
  }
  SetTextColor(g.screen, 0);
  CloseDataFiles(g);
  FillScreen(g, 0);
}

}  // namespace

void PlayGame(Game& g) {
  FillScreen(g, 1);
  DrawGameFrame(g);
  BettingMenu(g);
  while (g.s.menu.MenuChoice != kQuitChoice) {
    PlayDeal(g);
    BettingMenu(g);
  }
  QuitGame(g);
}

}  // namespace talvo
