// The game state: the named variables of the game that outlive one procedure, kept for the whole
// run. What every screen shares is the core (GameCore); what one screen owns is that screen's own
// part; the drawing procedures are handed their boxes and texts in DrawingValues. A GameState is
// zero when it is made (numbers 0, texts empty, lists without room, statuses 0, panel choices
// empty, record files closed); start-up then creates the lists (CreateLists) and loads the saved
// values.
//
// Kinds: integer int16_t, long int32_t, real double, text Text, list List<T>, status uint8_t
// (1 = done), panel choice PanelChoice, record file RecordFile. Computed values are stored into
// integers through StoreInteger (value_rules.h). Coordinates are pixels of the 640 x 350 screen,
// boxes are left, top, right, bottom, inclusive.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/records/record_file.h"
#include "values/panel_choice.h"
#include "values/value_rules.h"

namespace talvo {

// A box in a list is four 2-byte coordinates.
template <>
constexpr int ListElementSize<Rect>() {
  return 8;
}

// The game's constants.
inline constexpr int16_t DeckSize = 52;        // number of cards
inline constexpr int16_t PicksPerTicket = 4;   // cards on a ticket, one of each suit
inline constexpr int16_t CardColumns = 4;      // columns of card buttons in the card picker
inline constexpr int16_t CardButtonSize = 10;  // side of a card button square in pixels
inline constexpr int16_t CardRowGap = 4;       // extra pixels between card button rows
inline constexpr int16_t CardColumnGap = 15;   // pixels between card button columns
inline constexpr int16_t FirstButton = 1;      // first button number of the card picker
inline constexpr int16_t FillColor = 3;        // fill color of raised panels
inline constexpr int16_t LightColor = 15;      // light edge of bevels; also a text color
inline constexpr int16_t ShadowColor = 0;      // dark edge of bevels; also a text color
inline constexpr int16_t TextGrey = 8;         // grey text color
inline constexpr int16_t BevelOutline = 1;     // bevel style of the card buttons: outline drawn
inline constexpr int16_t BevelDepth = 2;       // bevel style: number of rings
inline constexpr int16_t BevelCorners = 0;     // bevel style: no corner pixels

// What every screen shares: the screen's geometry, the money, the settings, the colour scheme and
// the two data files.
struct GameCore {
  // The screen's geometry, read at start-up: 43 (25) rows, 80 columns, 640 x 350 (200), 16 colors,
  // 4 planes.
  int16_t ScreenRows{}, ScreenCols{}, ScreenWidth{}, ScreenHeight{}, ScreenColors{}, ScreenPlanes{};

  double Bankroll{};       // the player's money in dollars
  double StartBankroll{};  // the bankroll record 1 held when this run started, for "Recall"
  int16_t SoundOff{};      // 0 = sound on, 1 = off
  int16_t HelpOff{};       // 0 = help tips on, 1 = off
  // The color scheme: five 6-bit EGA color values 0 to 63.
  int16_t SchemeColor1{}, SchemeColor2{}, SchemeColor3{}, SchemeColor4{}, SchemeColor5{};
  uint8_t PaletteStatus{};  // setting the EGA palette: 1 done, 2 the display has no palette

  RecordFile DatFile;   // TALVO.DAT: the settings record and the saved color schemes
  RecordFile SongFile;  // TALVO.SNG: the opening song, one note a record
  // Current record in each file (1-based; one past the last at the end); SongRecordNo 143 = song
  // over.
  int32_t DatRecordNo{}, SongRecordNo{};
  uint8_t DatStatus{}, SongStatus{}, DatOpenStatus{}, SongOpenStatus{};  // 1 done, 2 not found, ...
  // The saves of record 1 made as the game goes (after a deal's payout, "Reset", "Recall", a
  // switch of sound or help): the status of the last one, and 1 once the player has been told
  // that they are refused (by the start's window, or the window after the first refused one).
  uint8_t KeptStatus{};
  int16_t RefusalTold{};
};

// What the drawing procedures of every screen are handed: the boxes they draw in, the captions of a
// button grid, the row of cards on the table, the click's pitch. A screen sets them just before it
// calls one; a few are left for the next screen on purpose (see ClickPitch).
struct DrawingValues {
  // The working box: drawn, captioned, filled or hit-tested; also a picture's rectangle and the
  // cell area of a help window (BoxLeft .. BoxBottom).
  Rect Box{0, 0, 0, 0};
  // The current panel box (PanelLeft .. PanelBottom; in the card picker the box of one card button).
  Rect Panel{0, 0, 0, 0};
  // The outer panel: a title's box, a framed panel, the results' table and banner. Wherever it is
  // set or moved (SetOuter), the current panel box takes its left and top as well, and a screen
  // that goes on with the panel box finds them there.
  Rect Outer{0, 0, 0, 0};
  void SetOuter(const Rect& box) {
    Outer = box;
    Panel.left = box.left;
    Panel.top = box.top;
  }
  // Button grid captions: menu captions, card captions, result rows. The betting menu leaves the
  // card captions here for the picker's grid.
  List<Text> Captions;
  // Pitch in Hz of the short feedback tone: 100 or 500. Shared on purpose: a screen's clicks sound
  // at the pitch the screen before left until it sets its own, so the betting menu's first click is
  // the card row's 100 Hz (500 after a help window), the welcome screen's the 0 of the start.
  int16_t ClickPitch{};
  // The row of four cards: where it stands (FirstShow 1 the card table, any other value the
  // credits), whether it shows card backs (CardsFaceDown 1) and which cards (the four drawn cards,
  // one of each suit, or the four aces of the credits).
  int16_t FirstShow{};
  int16_t CardsFaceDown{};
  List<int16_t> DrawnCards;
};

// The help tips: which one is shown next and which ones have been seen.
struct HelpTipValues {
  int16_t TipNo{};         // help tip to show next, 0 to 6
  List<int16_t> TipShown;  // per help tip 1 to 5: 1 = already shown
  PanelChoice HelpChoice;  // choice on the help window's panel EXIT_BUT
};

// The welcome screen's.
struct WelcomeValues {
  PanelChoice WelcomeChoice;  // choice on the welcome panel INIT_SET
};

// The betting menu's: what the player bought for this deal. The picker and the results read them.
struct MenuValues {
  int16_t MenuChoice{};  // chosen button of the betting menu, 1 to 12 (12 is "Quit"), 0 none
  double Wager{};     // dollars per ticket: 0 not chosen, 0.25 .. 1.25; 20 marks the choice to quit
  int16_t Tickets{};  // tickets bought for this deal: 0 not chosen, 1 to 5; 20 marks quit
  Text CellStyle;     // the menu buttons' eight style numbers, each followed by ";"
};

// The card picker's: the grid's buttons, the ticket being picked and the picks of every ticket.
struct PickerValues {
  int16_t TicketNo{};   // ticket being picked or evaluated
  List<int16_t> Picks;  // the current ticket's picked cards, 0 = empty slot, kept ascending
  int16_t PickSlot{};   // next free position in Picks (number of picks + 1)
  List<int16_t> TicketPicks1, TicketPicks2, TicketPicks3, TicketPicks4,
      TicketPicks5;  // saved picks
  // Hit box of each card button 1 to 52, the button and its caption; entry 53 is the completion
  // button's while the ticket is complete.
  List<Rect> CardBtn;
  int16_t ButtonCount{};   // buttons of the card picker: 52, or 53 with the completion button
  int16_t LastCard{};      // 52: a hit on a higher button number ends the ticket
  int16_t HitButton{};     // button under the mouse pointer or chosen, 0 = none
  int16_t CursorButton{};  // button at which the keyboard cursor stands
  int16_t FinishKey{};     // key character that ends a ticket: -1 none, 20 (Ctrl+T) when complete
  // The completion button's caption, "Ticket" and the ticket's number: made when the button is
  // drawn, and read again by the game loop when the button flashes as the ticket is finished.
  Text TicketLabel;
  // 0 while the tickets' area still shows the money (a deal's first pick clears it), then 1.
  int16_t TicketsShown{};
};

// The results of a deal.
struct ResultValues {
  List<double> TicketResult;  // per ticket: first the number of matches, then the amount won
  double Winnings{};          // total won in this deal, or the result being shown
  Text CellStyle;             // the style of the table's cells, then of the banner
};

// The options screen's.
struct OptionsValues {
  PanelChoice OptionsChoice;  // choice on the options panel F_OPTIONS
  int16_t ScoreSaved{};       // 1 = a bankroll has been put aside by the score reset or recall
  double SavedBankroll{};     // the bankroll put aside
};

// The colour editor's: the candidate colors of a random scheme.
struct EditorValues {
  int16_t NewColor1{}, NewColor2{}, NewColor3{}, NewColor4{}, NewColor5{};
};

struct GameState {
  GameCore core;
  DrawingValues draw;
  HelpTipValues help;
  WelcomeValues welcome;
  MenuValues menu;
  PickerValues picker;
  ResultValues results;
  OptionsValues options;
  EditorValues editor;
};

// The lists as start-up creates them, all empty: CardBtn with room 56, for the 52 cards of the deck
// and entry 53 the completion button, Captions for 52 texts, Picks,
// DrawnCards and TicketPicks1 to TicketPicks5 for 4 integers each (room 8), TicketResult for 5
// reals (room 6), TipShown for 5 integers (room 8).
void CreateLists(GameState& s);

// Clears the working values that the colour editor and the results of a deal share: both call it
// before they start, and each clears the other's too. The editor's NewColor1 .. NewColor5 go to 0,
// the results' TicketResult[1..5] to 0 and the captions Captions[1..5] to the empty text: a random
// scheme leaves the last deal's results and the first five captions cleared, a deal's results the
// editor's last candidates.
void ClearWorkValues(GameState& s);

}  // namespace talvo
