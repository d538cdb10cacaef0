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
  s.PanelLeft = ListGet(s.CardBtnLeft, k);
  s.PanelTop = ListGet(s.CardBtnTop, k);
  s.PanelRight = ListGet(s.CardBtnRight, k);
  s.PanelBottom = ListGet(s.CardBtnBottom, k);
}

// The completion button pressed three times, then its caption again, centred as it was drawn.
void FlashCompletionButton(Game& g) {
  GameState& s = g.s;
  for (int i = 0; i < 3; ++i) {
    PanelBoxOfButton(g, kCompletionButton);
    s.ButtonRaised = 0;
    DrawCardButton(g);
    PanelBoxOfButton(g, kCompletionButton);
    s.ButtonRaised = 1;
    DrawCardButton(g);
  }
  PanelBoxOfButton(g, kCompletionButton);
  DrawCompletionCaption(g);
}

// A finished ticket: its picks become the ticket's row of cards over the completion button, are
// kept in the ticket's own list, and leave the grid unmarked for the next ticket.
void FinishTicket(Game& g) {
  GameState& s = g.s;
  FlashCompletionButton(g);
  s.PickSlot = 5;
  DrawTicketRow(g);
  CopyList(s.Picks, TicketPicks(s, s.TicketNo));

  s.ButtonCount = 52;
  g.rt.DeleteListElement(s.CardBtnLeft, kCompletionButton);
  g.rt.DeleteListElement(s.CardBtnTop, kCompletionButton);
  g.rt.DeleteListElement(s.CardBtnRight, kCompletionButton);
  g.rt.DeleteListElement(s.CardBtnBottom, kCompletionButton);

  for (int16_t Index = 1; Index <= 4; Index = StoreInteger(Index + 1.0)) {
    SelectCardButton(g, ListGet(s.Picks, Index));
    s.ButtonRaised = 1;
    DrawCardButton(g);
    ListPut(s.Picks, Index, int16_t{0});
  }
  for (int16_t Index = 4; Index >= 1; Index = StoreInteger(Index - 1.0)) {
    g.rt.DeleteListElement(s.Picks, Index);
  }
  s.TicketNo = StoreInteger(s.TicketNo + 1.0);
  s.FinishKey = -1;
}

// One deal after the betting menu has sold the tickets: the grid, every ticket picked, the draw and
// the results.
void PlayDeal(Game& g) {
  GameState& s = g.s;
  // The grid's box (25, 10)-(565, 210) centred on the screen; its first card button sits 25 pixels
  // in and 10 down.
  s.PanelLeft = 25;
  s.PanelTop = 10;
  s.OuterRight = 565;
  s.OuterBottom = 210;
  CenterPanel(g);
  s.PanelLeft = StoreInteger(s.PanelLeft + 25.0);
  s.PanelTop = StoreInteger(s.PanelTop + 10.0);
  s.PanelRight = StoreInteger(s.PanelLeft + 10.0);
  s.PanelBottom = StoreInteger(s.PanelTop + 10.0);
  LayOutCardGrid(g);
  // A second click on the tickets button must not pick the card that now lies under the pointer.
  g.rt.NewScreen();

  s.LastCard = 52;
  s.TicketNo = 1;
  s.NewColor1 = 0;  // the ticket area still shows the money: it is cleared at the first pick
  while (s.TicketNo <= s.Tickets) {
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
  while (g.s.MenuChoice != kQuitChoice) {
    PlayDeal(g);
    BettingMenu(g);
  }
  QuitGame(g);
}

}  // namespace talvo
