// The draw and the payout: one card of each suit drawn at random and turned up, then every ticket
// compared with the draw suit by suit and paid by its number of matches, F(m) x wager x
// (6 - tickets) with F = 0, 1, 5, 50, 5000: more tickets, more chances, less for each ticket.
#include "game/draw_results.h"

#include "flow/data_files.h"
#include "flow/opening.h"
#include "flow/shared_elements.h"
#include "flow/sounds.h"
#include "procs/bevel_boxes.h"
#include "procs/button_grid.h"
#include "procs/random_numbers.h"
#include "procs/text_helpers.h"

namespace talvo {

namespace {

constexpr int16_t kRejected = 60;  // a rank that is drawn again

// The last notes of TALVO.SNG: the fanfare of a win.
constexpr int32_t kFanfareFirst = 139;

constexpr char kSkull = static_cast<char>(0xE6);  // skull and crossbones of the caption font

// The banner, a single cell in the box PanelLeft, PanelTop .. OuterRight, OuterBottom, showing
// Captions[1]; with wait = 1 it stays until the player chooses it.
void DrawBanner(Game& g, int16_t wait) {
  GameState& s = g.s;
  int16_t chosen = 0;
  RunButtonGrid(g.ForProcs(), s.CellStyle, 1, s.Captions, s.PanelLeft, s.PanelTop, s.OuterRight,
                s.OuterBottom, 1, -1, -1, chosen, wait);
}

// The matches: the picks stand in suit order, so slot i is the ticket's card of suit i - 1.
void CountMatches(Game& g) {
  GameState& s = g.s;
  for (s.TicketNo = 1; s.TicketNo <= s.Tickets; s.TicketNo = StoreInteger(s.TicketNo + 1.0)) {
    CopyList(TicketPicks(s, s.TicketNo), s.Picks);
    for (int16_t Index = 1; Index <= 4; Index = StoreInteger(Index + 1.0)) {
      if (ListGet(s.Picks, Index) == ListGet(s.DrawnCards, Index)) {
        ListPut(s.TicketResult, s.TicketNo, ListGet(s.TicketResult, s.TicketNo) + 1);
      }
    }
  }
}

// The table's texts: a heading row, then per ticket its number, its matches and what it won. Each
// ticket's result turns from its matches into its winnings here.
void FillResultsTable(Game& g) {
  GameState& s = g.s;
  ListPut(s.Captions, 1, Text("Ticket"));
  ListPut(s.Captions, 2, Text("Matched"));
  ListPut(s.Captions, 3, Text("Won"));
  for (s.TicketNo = 1; s.TicketNo <= s.Tickets; s.TicketNo = StoreInteger(s.TicketNo + 1.0)) {
    const int row = 3 * s.TicketNo;
    Text Word;
    FormatInt(s.TicketNo, Word, 1, 1, 0);
    ListPut(s.Captions, row + 1, Word);
    s.NewColor1 = StoreInteger(ListGet(s.TicketResult, s.TicketNo));
    Word.clear();
    FormatInt(s.NewColor1, Word, 1, 1, 0);
    ListPut(s.Captions, row + 2, Word);
    ListPut(s.TicketResult, s.TicketNo, TicketPayout(s.NewColor1, s.Wager, s.Tickets));
    Word.clear();
    FormatReal(ListGet(s.TicketResult, s.TicketNo), Word, 1, 2, 4);
    ListPut(s.Captions, row + 3, WonCaption(Word));
  }
}

// The results panel, one 20-pixel row per ticket and one for the heading.
void DrawResultsTable(Game& g, int16_t lift) {
  GameState& s = g.s;
  s.PanelLeft = 106;
  s.PanelTop = StoreInteger(82.0 - lift);
  s.OuterRight = 381;
  s.OuterBottom = StoreInteger(s.PanelTop + (s.Tickets + 1) * 20.0 + 16);
  DrawBevelBox(g.screen, s.PanelLeft, s.PanelTop, s.OuterRight, s.OuterBottom,
               {.outline = 1,
                .style = 1,
                .depth = 2,
                .outline_color = 0,
                .fill_color = 8,
                .shadow_color = 15,
                .light_color = 0,
                .corners = 0});

  PackCellStyle({.style = 0,
                 .depth = 1,
                 .fill_color = 16,
                 .shadow_color = 15,
                 .light_color = 0,
                 .outline = 0,
                 .outline_color = 0,
                 .corners = 0},
                s.CellStyle);
  int16_t chosen = 0;
  RunButtonGrid(g.ForProcs(), s.CellStyle, StoreInteger(3.0 * s.Tickets + 3), s.Captions, 114,
                StoreInteger(89.0 - lift), 201, StoreInteger(110.0 - lift), 3, -1, -1, chosen, 0);
}

// The picks are put away and the tickets' winnings added up; returns them as the banner shows
// them.
Text AddUpWinnings(Game& g) {
  GameState& s = g.s;
  for (int16_t Index = 4; Index >= 1; Index = StoreInteger(Index - 1.0)) {
    g.rt.DeleteListElement(s.Picks, Index);
  }
  s.PictureCard = 0;

  s.Winnings = 0;
  for (int16_t Index = 1; Index <= 5; Index = StoreInteger(Index + 1.0)) {
    s.Winnings = s.Winnings + ListGet(s.TicketResult, Index);
  }
  Text Word;
  FormatReal(s.Winnings, Word, 1, 2, 4);
  return Word;
}

// The banner under the panel, with the pointer on it, drawn the first time: what was won, or the
// skulls of a lost deal. `won` is the winnings as money text.
void ShowResultBanner(Game& g, const Text& won) {
  GameState& s = g.s;
  s.PanelTop = s.OuterBottom;
  s.OuterBottom = StoreInteger(s.PanelTop + 21.0);
  PackCellStyle({.style = 1,
                 .depth = 2,
                 .fill_color = 8,
                 .shadow_color = 15,
                 .light_color = 0,
                 .outline = 1,
                 .outline_color = 0,
                 .corners = 0},
                s.CellStyle);
  PointAtPanel(g);
  // The results are shown from the banner's first drawing on: a click made while the cards were
  // turning does not close them.
  g.rt.NewScreen();

  if (s.Winnings > 0) {
    ListPut(s.Captions, 1, Text("You Won ") + won);
  } else {
    ListPut(s.Captions, 1,
            Text() + kSkull + ' ' + kSkull + ' ' + kSkull + "      You Lost      " + kSkull + ' ' +
                kSkull + ' ' + kSkull);
  }
  DrawBanner(g, 0);
}

// The fanfare of a win, or the warning of a loss.
void PlayResultSound(Game& g) {
  GameState& s = g.s;
  if (s.Winnings > 0) {
    s.SongRecordNo = g.rt.MoveToRecord(s.SongFile, RecordMove::To, kFanfareFirst);
    while (s.SongRecordNo <= kLastSongNote) {
      PlayNextNote(g);
      // Esc or Enter cuts the fanfare short, as it does the opening's song.
      CheckStopKey(g);
    }
  } else {
    PlayWarning(g);
  }
}

}  // namespace

int16_t DrawSuitRank(Game& g) {
  int16_t DrawnRank = kRejected;
  while (DrawnRank >= 14 || DrawnRank == 0) DrawUniformUpTo(g.ForProcs(), 60, DrawnRank);
  return DrawnRank;
}

List<int16_t>& TicketPicks(GameState& s, int ticket) {
  switch (ticket) {
    case 1:
      return s.TicketPicks1;
    case 2:
      return s.TicketPicks2;
    case 3:
      return s.TicketPicks3;
    case 4:
      return s.TicketPicks4;
    default:
      return s.TicketPicks5;
  }
}

double TicketPayout(int16_t matches, double wager, int16_t tickets) {
  static constexpr double kFactor[5] = {0, 1, 5, 50, 5000};
  if (matches < 0 || matches > 4) return 0;
  return kFactor[matches] * wager * (6 - tickets);
}

// The Won column's cell is 88 pixels wide; its lines run one pixel inside it (x 287 and 372 in the
// table), and between them lie 84 pixels: 14 characters of the caption font, centred. Six spaces
// before the amount push it to the right: every amount of up to 8 characters keeps them all
// ("$6250.00" then reaches x 369), a longer one ("$31250.00") as many as still fit.
Text WonCaption(const Text& amount) {
  constexpr int kCellChars = 14;
  constexpr int kSpaces = 6;
  int16_t length = 0;
  TextLength(amount, length);
  Text caption;
  for (int i = 0; i < kSpaces && i < kCellChars - length; ++i) caption += " ";
  return caption + amount;
}

void DrawFourCards(Game& g) {
  GameState& s = g.s;
  ClearTableArea(g);

  s.Title = "G O O D  L U C K ! ! !";
  s.PanelLeft = 156;
  s.PanelTop = 96;
  s.OuterRight = 408;
  s.OuterBottom = 135;
  DrawShadowedTitle(g);

  for (int suit = 0; suit <= 3; ++suit) {
    const int16_t DrawnRank = DrawSuitRank(g);
    ListPut(s.DrawnCards, suit + 1, StoreInteger(DrawnRank + 13.0 * suit));
  }
  RevealCardRow(g);
}

void ShowResults(Game& g) {
  GameState& s = g.s;
  s.MenuChoice = 0;
  ClearWorkValues(g.s);
  ClearTableArea(g);

  // Everything moves up by 9 pixels for every ticket after the first, so the table stays centred.
  const int16_t lift = s.Tickets > 1 ? StoreInteger(9.0 * (s.Tickets - 1)) : int16_t{0};

  s.Title = ". . . A N D  T H E  R E S U L T S  A R E . . .";
  s.PanelLeft = 113;
  s.PanelTop = StoreInteger(57.0 - lift);
  s.OuterRight = 413;
  s.OuterBottom = StoreInteger(79.0 - lift);
  TitleText(g);

  CountMatches(g);
  FillResultsTable(g);
  DrawResultsTable(g, lift);
  const Text won = AddUpWinnings(g);

  ShowResultBanner(g, won);
  // What the banner shows is paid the moment it is shown: the fanfare cut short, or the game ended
  // while it plays (the window closed, the system's signal), keeps it. The money display shows it
  // from the next betting menu on.
  s.Bankroll = s.Bankroll + s.Winnings;
  // And it reaches the disk before the fanfare: a game killed from here on, or one whose display
  // goes away, still has it at the next start. A refusal is told once the results are left.
  KeepAsPlayed(g);

  PlayResultSound(g);
  DrawBanner(g, 1);
}

}  // namespace talvo
