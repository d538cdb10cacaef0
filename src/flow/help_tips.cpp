/*
 * Shows the help tips one window at a time and keeps count of which have been seen. A caller
 * normally enters through ShowTipOnce, which places the window, sets TipNo, runs ShowTipWindow and
 * then lets CheckAllTipsShown see whether tips 1 to 5 are all marked. The place travels through
 * the shared s.draw.Box and the tip's number through s.help.TipNo, so both must be set before
 * ShowTipWindow is called. HelpOff silences every window, and CheckAllTipsShown sets it once the
 * last of the five has been shown.
 */
#include "flow/help_tips.h"

#include <string_view>

#include "flow/shared_elements.h"
#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr int kCellSize = 8;

// The tips' texts, one line per carriage return.
constexpr const char* kTip0 =
    "The opening screen is about to start.  To exit\r"
    "this procedure press your [ESC] key or the\r"
    "return key.  Your mouse will be temporarily\r"
    "disabled.  After the opening screen, or after you\r"
    "exit, the game will start.\r"
    "\r"
    "To exit this, and all help screens, simply press\r"
    "the \"X\" button.  After all help screens are\r"
    "displayed once, help will automatically be set to\r"
    "\"Off.\"";

constexpr const char* kTip1 =
    "Place your bet here.  The buttons to the left\r"
    "represent your wager amount, from $.25 to $1.25.\r"
    "Once you place your bet, select the number of\r"
    "tickets you wish to purchase.  The amount you\r"
    "bet times the number of tickets purchased will\r"
    "be deducted from your total.  The more tickets\r"
    "you buy, the better your odds for winning.\r"
    "However, the payoff is less since your odds\r"
    "have been increased!\r"
    "\r"
    "The buttons labeled \"Options\" and \"Quit\", are\r"
    "alternatives to placing a bet.  \"Quit\" exits the\r"
    "game (your score is saved until you play again)!\r"
    "\"Options\" let you modify sound, score, colors,\r"
    "and on-line help.  After this selection, you are\r"
    "brought back to the betting menu.";

constexpr const char* kTip2 =
    "Now select the amount of tickets you wish to\r"
    "purchase.\r"
    "\r"
    "As you buy more tickets, you increase your\r"
    "odds of winning.  However, buying more tickets\r"
    "costs more, and since you've increased your\r"
    "odds, you've decreased your payoff.\r"
    "\r"
    "Keno players may be familiar with this concept.\r"
    "Selecting more numbers increases your odds of\r"
    "matching a number, however, the amount of\r"
    "numbers you must match in order to win also\r"
    "increases.  As a result, your chances of actually\r"
    "winning is substantially decreased.";

constexpr const char* kTip3 =
    "Please select how much you wish to pay for each\r"
    "ticket.\r"
    "\r"
    "The more you wager, the higher your payoff.\r"
    "\r";

// The commas part the pages. Without one, two neighbouring literals would join into a single page
// and the last entry would be null.
constexpr const char* kTip4Pages[3] = {
    "Below is a list of many options.  Let's start from left\r"
    "to right and discuss each one.\r"
    "\r"
    "Notice the \"Talvo\" card back below.  Select\r"
    "here and you'll find credit to the author. \r"
    "\r"
    "To the right of this button are two buttons that\r"
    "pertain to the score.  Use the \"Reset\" button to\r"
    "reset the score to 0.  Use the \"Recall\" button to\r"
    "bring back the score you reset or to bring back the\r"
    "score that you started with when you last played\r"
    "the game.",

    "To the right of these two buttons are options that\r"
    "allow you to reset the default values you set when\r"
    "you started the game.  The \"Sound\" button toggles\r"
    "sound on and off.  The \"Help\" button toggles the help\r"
    "screens on and off.\r"
    "\r"
    "To the right of these two buttons are the \"Play\"\r"
    "button, which exits back to the game, and the\r"
    "\"Color Editor\" button which lets you remove\r"
    "previously saved color schemes.",

    "To the right of these options is the \"Change Color\"\r"
    "menu system.  Select the \"Random\" button and the\r"
    "screen changes color.  If you like the pattern and\r"
    "wish to save it, select the \"Save\" button.  You will\r"
    "then be asked to select a name for this pattern.\r"
    "Enter up to 20 characters.  Notice the arrow buttons\r"
    "on the left and right hand sides of this box.  These\r"
    "arrow buttons move you back and forth between the\r"
    "colors you have saved and predefined colors that I\r"
    "have included in this package.",
};

constexpr const char* kTip5 =
    "Select one card in each suit.  If you accidently\r"
    "choose the wrong card within a suit, deselect\r"
    "this card by selecting the desired card or by\r"
    "reselecting the card you accidently choose.\r"
    "\r"
    "After you've selected one card in each suit, a\r"
    "button will appear over the displayed cards which\r"
    "appear as you select them.  Select this button if\r"
    "you are finished picking cards for that ticket.  If\r"
    "you wish to change your pick, follow the instructions\r"
    "above for deselting cards.\r"
    "\r"
    "Repeat the above procedures for each ticket\r"
    "purchased.\r"
    "\r"
    "Keyboard hotkeys:  TAB, BACKSPACE, ARROWS,\r"
    "RETURN, HOME, END and CTRL+T for the\r"
    "ticket completion button.";

constexpr const char* kTip6 = "HELP IS NOW SET TO OFF!";

// The close panel sits at window cell row 24, column 32; its button 10 right and 5 down from there.
constexpr int kPanelRow = 24;
constexpr int kPanelCol = 32;
constexpr int kButtonDx = 10, kButtonDy = 5, kButtonW = 24, kButtonH = 23;

// Built on the first call and kept for the rest of the program, so the reference returned stays
// valid.
const Panel& HelpPanel() {
  static const Panel panel{
      kHelpPanelName, {PanelButton{kHelpButtonName, kButtonDx, kButtonDy, kButtonW, kButtonH}}};
  return panel;
}

// Draws the tip's text in the window's small font, its top-left corner at (x, y).
void DrawTipText(Game& g, const char* text, int x, int y) {
  g.screen.SetTextAttribute(0);
  g.screen.SetFont(FindFontOrSystem("Helv Narrow 8pt"));
  g.screen.DrawText(text, x, y);
  // Back to the system font, so that text drawn later does not come out in the tip's font.
  g.screen.SelectSystemFont();
}

// The "X" on the close button, then the wait for the panel: the button or any key closes. Every
// page is new to the player: a key or a click made before it was shown does not turn it.
void WaitForClose(Game& g) {
  // In the window's pixels: 32 * 8 + 10 = 266 across and 24 * 8 + 5 = 197 down. The picture's far
  // corner is inclusive, hence the - 1 below: (266, 197) to (289, 219). RunPanel gets the cell
  // position instead and HelpPanel the same offsets, so picture and button move together only
  // through the shared constants.
  const int left = kPanelCol * kCellSize + kButtonDx;
  const int top = kPanelRow * kCellSize + kButtonDy;
  if (const Picture* x = FindPicture("help_close")) {
    g.rt.DrawPicture(*x, left, top, left + kButtonW - 1, top + kButtonH - 1);
  }
  g.rt.NewScreen(Screen::TypeAhead::Drop);
  g.s.help.HelpChoice = g.rt.RunPanel(HelpPanel(), kPanelRow, kPanelCol);
  PlayClick(g);
}

}  // namespace

// Box carries character cells here, not pixels, and rows come first: left holds the top row, top
// the left column, right the bottom row and bottom the right column. ShowTipWindow unpacks it in
// the same order, so the two must change together. Whatever was in Box before is lost.
void SetTipWindowPlace(Game& g, const TipWindowPlace& place) {
  GameState& s = g.s;
  s.draw.Box = Rect{place.top_row, place.left_col, place.bottom_row, place.right_col};
}

// Draws tip TipNo in a window at the cells held in Box and returns once the player has closed it.
// With help off it returns at once, before any drawing or change of state.
void ShowTipWindow(Game& g) {
  GameState& s = g.s;
  if (s.core.HelpOff != 0) return;
  s.draw.ClickPitch = 500;

  const int top_row = s.draw.Box.left, left_col = s.draw.Box.top, bottom_row = s.draw.Box.right,
            right_col = s.draw.Box.bottom;
  // Both edges belong to the window, hence the + 1: rows 12 to 16 make 5.
  const int cols = right_col - left_col + 1;
  const int rows = bottom_row - top_row + 1;
  // The window area takes screen cells: the window's cells in the frame in force, made absolute.
  const int abs_row = top_row + g.screen.Frame().top / kCellSize;
  // Worked out before PushFrame puts the window's own frame in force, and kept for CloseWindowArea
  // at the end. A frame starting at pixel 16 adds 2 columns. PushFrame itself takes the cells
  // without this offset.
  const int abs_col = left_col + g.screen.Frame().left / kCellSize;
  g.rt.PushSaveBuffer(cols, rows);
  g.rt.PushFrame(top_row, left_col, bottom_row, right_col);
  g.screen.OpenWindowArea(abs_row, abs_col, cols, rows);

  MouseLimit(g.screen, 229, 299, 2, 4);

  g.screen.FillRect(2, 4, 2, 296, 33);  // the title band, (4,2)-(299,34)
  // Covers pixel rows 35 and 36, so the space for the text begins at row 37.
  g.screen.FillRect(0, 4, 35, 296, 2);  // and the dark rule under it

  s.draw.SetOuter(Rect{117, 8, 286, 32});
  DrawShadowedTitle(g, Text("H E L P"));

  // The cases only draw; the last or only page is closed by the WaitForClose after the switch.
  switch (s.help.TipNo) {
    case 0:
      DrawTipText(g, kTip0, 13, 51);
      break;
    case 1:
      DrawTipText(g, kTip1, 13, 51);
      break;
    case 2:
      DrawTipText(g, kTip2, 13, 51);
      break;
    case 3:
      DrawTipText(g, kTip3, 13, 51);
      break;
    case 4:
      // Three pages: the first two are each closed with the "X", then the page is cleared.
      for (int page = 0; page < 2; ++page) {
        DrawTipText(g, kTip4Pages[page], 13, 51);
        WaitForClose(g);
        // Starts just below the rule, so the title stays while the page's text and the button's
        // picture are painted over; WaitForClose draws the picture again for the next page.
        g.screen.FillRect(15, 4, 37, 296, 193);  // (4,37)-(299,229)
      }
      DrawTipText(g, kTip4Pages[2], 13, 51);
      break;
    case 5:
      // This text has 18 lines, against 16 in tip 1, and starts 8 pixels higher than the others.
      DrawTipText(g, kTip5, 12, 43);
      break;
    case 6:
      PlayAlertBeep(g);
      g.screen.SetTextAttribute(0);
      g.screen.SetFont(FindFontOrSystem("Draftman 12 B"));
      g.screen.DrawText(kTip6, 69, 101);
      g.screen.SelectSystemFont();
      break;
    // An unknown number still opens the titled window, without text, and waits for it to be
    // closed.
    default:
      break;
  }

  WaitForClose(g);

  // Undoes the setup above. The frame goes before the window area is closed, which works because
  // abs_row and abs_col do not depend on the frame in force.
  MouseUnlimit(g.screen);
  g.rt.PopFrame();
  g.screen.CloseWindowArea(abs_row, abs_col, cols, rows);
  g.rt.PopSaveBuffer();
}

// Tip 0 is not counted. The marks are 0 or 1, so with four tips seen the sum is 4 and nothing
// happens; at 5 the closing notice, tip 6, is shown.
void CheckAllTipsShown(Game& g) {
  GameState& s = g.s;
  int sum = 0;
  for (int k = 1; k <= 5; ++k) sum += ListGet(s.help.TipShown, k);
  if (sum != 5) return;
  s.help.TipNo = 6;
  SetTipWindowPlace(g, kTipPlaceCentre);
  ShowTipWindow(g);
  // Must come after ShowTipWindow, which would otherwise return without showing the notice.
  s.core.HelpOff = 1;
}

// Brings the marks into line with HelpOff: at 0 all five tips are due again, at 1 all count as
// seen and ShowTipOnce passes over them.
void ResetTips(Game& g) {
  GameState& s = g.s;
  for (int k = 1; k <= 5; ++k) ListPut(s.help.TipShown, k, s.core.HelpOff);
}

// Overwrites Box and TipNo when the tip is due, so a caller that needs its own Box must set it
// again afterwards.
void ShowTipOnce(Game& g, int16_t tip, const TipWindowPlace& place) {
  GameState& s = g.s;
  if (ListGet(s.help.TipShown, tip) != 0) return;
  SetTipWindowPlace(g, place);
  s.help.TipNo = tip;
  ShowTipWindow(g);
  // Marked before the check, so that the fifth tip counts itself. The mark is made even if HelpOff
  // kept the window from opening.
  ListPut(s.help.TipShown, tip, int16_t{1});
  CheckAllTipsShown(g);
}

}  // namespace talvo
