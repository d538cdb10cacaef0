// The betting menu: the screen on which every deal starts. The player picks a wager per ticket and
// a number of tickets (in either order; a later pick of the same kind replaces the earlier one), or
// Options, or Quit. As soon as both are chosen the tickets are paid for from the bankroll, whatever
// it holds: it may go below zero.
#include "game/betting_menu.h"

#include <array>
#include <span>

#include "flow/help_tips.h"
#include "flow/shared_elements.h"
#include "flow/sounds.h"
#include "options/options_screen.h"
#include "platform/assets/assets.h"
#include "procs/bevel_boxes.h"
#include "procs/button_grid.h"
#include "procs/text_helpers.h"

namespace talvo {

namespace {

// The menu's buttons, two to a row: the wagers on the left, the ticket counts on the right.
constexpr const char* kMenuCaptions[12] = {"$.25",  "1 Ticket",  "$.50",    "2 Tickets",
                                           "$.75",  "3 Tickets", "$1.00",   "4 Tickets",
                                           "$1.25", "5 Tickets", "Options", "Quit"};
constexpr int16_t kMenuButtons = 12;
constexpr int16_t kOptionsButton = 11;
constexpr int16_t kQuitButton = 12;
constexpr int16_t kQuitMark = 20;  // Wager and Tickets while the player is quitting

void FillMenuCaptions(Game& g) {
  for (int i = 1; i <= kMenuButtons; ++i) ListPut(g.s.draw.Captions, i, Text(kMenuCaptions[i - 1]));
}

// The first menu cell as the current panel box: where the button grid starts.
void SetFirstMenuCell(Game& g) {
  GameState& s = g.s;
  s.draw.Panel = Rect{158, 52, 249, 73};
}

// The four cards face down, the title, the money panels with the money bag and the money text.
void DrawBettingScreen(Game& g) {
  GameState& s = g.s;
  s.draw.CardsFaceDown = 1;
  DrawCardRow(g);

  s.draw.SetOuter(Rect{119, 20, 419, 42});
  TitleText(g, Text("S E L E C T  W A G E R  A N D  T I C K E T S"));

  DrawBevelBox(g.screen, 451, 33, 598, 190,
               {.outline = 1,
                .style = 1,
                .depth = 1,
                .outline_color = 0,
                .fill_color = 8,
                .shadow_color = 15,
                .light_color = 0,
                .corners = 0});
  DrawBevelBox(g.screen, 461, 43, 588, 150,
               {.outline = 0,
                .style = 0,
                .depth = 1,
                .outline_color = 0,
                .fill_color = 2,
                .shadow_color = 15,
                .light_color = 0,
                .corners = 0});
  if (const Picture* bag = FindPicture("money_bag")) g.rt.DrawPicture(*bag, 479, 65, 570, 127);
  ShowMoney(g);
  // Clicks made on the screen before (the results' banner, the options, the opening) choose
  // nothing here.
  g.rt.NewScreen();
}

// The menu's buttons, drawn, and with wait = 1 chosen (into MenuChoice). The wager and the ticket
// count chosen so far are shown pressed in, so that the player sees the half of the pair that is
// already made.
void RunMenuGrid(Game& g, int16_t wait) {
  GameState& s = g.s;
  std::array<int16_t, 2> pressed{};
  size_t held = 0;
  if (s.menu.Wager > 0 && s.menu.Wager < kQuitMark) {
    pressed[held++] =
        StoreInteger(s.menu.Wager / 0.25 * 2 - 1);  // $.25 is button 1, $1.25 button 9
  }
  if (s.menu.Tickets > 0 && s.menu.Tickets < kQuitMark)
    pressed[held++] = StoreInteger(s.menu.Tickets * 2.0);
  RunButtonGrid(g.ForProcs(), s.menu.CellStyle, kMenuButtons, s.draw.Captions, s.draw.Panel.left,
                s.draw.Panel.top, s.draw.Panel.right, s.draw.Panel.bottom, 2, 11, 3,
                s.menu.MenuChoice, wait, std::span<const int16_t>(pressed.data(), held));
}

// What the chosen button does to the wager and the ticket count.
void ApplyMenuChoice(Game& g) {
  GameState& s = g.s;
  switch (s.menu.MenuChoice) {
    case 1:
      s.menu.Wager = 0.25;
      break;
    case 3:
      s.menu.Wager = 0.5;
      break;
    case 5:
      s.menu.Wager = 0.75;
      break;
    case 7:
      s.menu.Wager = 1;
      break;
    case 9:
      s.menu.Wager = 1.25;
      break;
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
      s.menu.Tickets = StoreInteger(s.menu.MenuChoice / 2.0);
      break;
    case kOptionsButton:
      RunOptions(g);
      DrawBettingScreen(g);
      break;
    case kQuitButton:
      s.menu.Wager = kQuitMark;
      s.menu.Tickets = kQuitMark;
      break;
    default:
      break;
  }
}

}  // namespace

void ShowHelpTip(Game& g) {
  GameState& s = g.s;
  SetFirstMenuCell(g);
  if (ListGet(s.help.TipShown, s.help.TipNo) == 0) {
    // The menu is drawn (without waiting) so that the help window has it underneath.
    RunMenuGrid(g, 0);
    ShowTipOnce(g, s.help.TipNo, kTipPlaceCentre);
  }
  SetFirstMenuCell(g);
}

void BuildCardCaptions(Game& g) {
  static constexpr const char* kValues[13] = {"2", "3",  "4",    "5",     "6",    "7",  "8",
                                              "9", "10", "Jack", "Queen", "King", "Ace"};
  GameState& s = g.s;
  for (int16_t SuitBase = 0; SuitBase <= 39; SuitBase = StoreInteger(SuitBase + 13.0)) {
    const char suit = static_cast<char>(0xDA + SuitBase / 13);
    for (int16_t Index = 1; Index <= 13; Index = StoreInteger(Index + 1.0)) {
      ListPut(s.draw.Captions, SuitBase + Index, Text() + suit + "  " + kValues[Index - 1]);
    }
  }
}

void BettingMenu(Game& g) {
  GameState& s = g.s;
  DrawGameFrame(g);
  s.menu.Wager = 0;
  s.menu.Tickets = 0;
  FillMenuCaptions(g);
  DrawBettingScreen(g);
  PackCellStyle({.style = 1,
                 .depth = 1,
                 .fill_color = 2,
                 .shadow_color = LightColor,
                 .light_color = ShadowColor,
                 .outline = 1,
                 .outline_color = 0,
                 .corners = 0},
                s.menu.CellStyle);

  while (s.menu.Tickets == 0 || s.menu.Wager == 0) {
    DrawDoubleBevelBox(g.screen, 150, 44, 359, 200,
                       {.outline = 0,
                        .style = 0,
                        .depth = 1,
                        .outline_color = 0,
                        .fill_color = 8,
                        .shadow_color = 15,
                        .light_color = 0,
                        .corners = 0},
                       0);
    DrawGrooveLine(g.screen, 150, 47, 360, 197, 0, 15, 1, 1);
    s.help.TipNo = 1;
    ShowHelpTip(g);
    RunMenuGrid(g, 1);
    PlayClick(g);
    ApplyMenuChoice(g);
    FillMenuCaptions(g);
    s.draw.ClickPitch = 500;
    if (s.menu.MenuChoice <= 10) {
      if (s.menu.Tickets == 0) {  // a wager is chosen, the tickets are still missing
        ListPut(s.help.TipShown, 3, int16_t{1});
        s.help.TipNo = 2;
        ShowHelpTip(g);
      }
      if (s.menu.Wager == 0) {  // tickets are chosen, the wager is still missing
        ListPut(s.help.TipShown, 2, int16_t{1});
        s.help.TipNo = 3;
        ShowHelpTip(g);
      }
    }
  }

  // Quit buys nothing, whatever was chosen before it.
  if (s.menu.Wager == kQuitMark) {
    s.menu.Wager = 0;
    s.menu.Tickets = 0;
  }
  s.core.Bankroll = s.core.Bankroll - s.menu.Wager * s.menu.Tickets;
  ShowMoney(g);
  ClearTableArea(g);
  BuildCardCaptions(g);
}

}  // namespace talvo
