// The help tips: seven short explanations, each shown once in a framed help window over the
// current screen while help is on. Tip 0 is the opening's (shown at every start); tips 1 to 5
// belong to the betting menu, the ticket count, the wager, the options screen and the card
// picking, and each is marked in TipShown once seen. When all five have been seen, tip 6 says that
// help is now off, and HelpOff switches itself to 1.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

// A help window's place in character cells of 8 x 8 pixels (inclusive); every help window is 38
// columns by 29 rows.
struct TipWindowPlace {
  int16_t top_row = 7, left_col = 22, bottom_row = 35, right_col = 59;
};

// Over the opening, the betting menu, and for tip 6: pixels (176,56)-(479,287).
inline constexpr TipWindowPlace kTipPlaceCentre{7, 22, 35, 59};
// Over the options screen (tip 4): pixels (8,8)-(311,239).
inline constexpr TipWindowPlace kTipPlaceOptions{1, 1, 29, 38};
// Over the card picking (tip 5): pixels (176,64)-(479,295).
inline constexpr TipWindowPlace kTipPlacePicker{8, 22, 36, 59};

// The close panel of the help window: its one button "EXIT", the "X", 24 x 23 pixels at 10 right
// and 5 down from the panel's place, which is window cell row 24, column 32.
inline constexpr const char* kHelpPanelName = "EXIT_BUT";
inline constexpr const char* kHelpButtonName = "EXIT";

// The window's place into BoxLeft, BoxTop, BoxRight, BoxBottom, in the order the help window reads
// them: top row, left column, bottom row, right column.
void SetTipWindowPlace(Game& g, const TipWindowPlace& place);

// Shows tip TipNo in the window at BoxLeft..BoxBottom (cells, see SetTipWindowPlace) and returns
// when the player has closed it with the "X" button or any key (tip 4: once for each of its three
// pages). The screen under the window comes back, the pointer is confined to the window while it
// is shown and free over the whole screen afterwards. HelpChoice holds the last choice of the
// panel, ClickPitch is left at 500. Does nothing while HelpOff is not 0.
void ShowTipWindow(Game& g);

// Tip 6 and help off, once all five marks TipShown[1..5] are 1.
void CheckAllTipsShown(Game& g);

// TipShown[1..5] := HelpOff: all five tips due when help is on, all done when it is off.
void ResetTips(Game& g);

// A tip shown once: if TipShown[tip] is 0, the window is placed, TipNo := tip, the tip is shown,
// TipShown[tip] := 1 and CheckAllTipsShown runs. For tips 1 to 5.
void ShowTipOnce(Game& g, int16_t tip, const TipWindowPlace& place);

}  // namespace talvo
