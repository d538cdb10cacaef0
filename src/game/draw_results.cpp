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

// The banner, a single cell in the outer panel's box, showing Captions[1]; with wait = 1 it stays
// until the player chooses it.
void DrawBanner(Game& g, int16_t wait) {
  GameState& s = g.s;
  int16_t chosen = 0;
  RunButtonGrid(g.ForProcs(), s.results.CellStyle, 1, s.draw.Captions, s.draw.Outer.left,
                s.draw.Outer.top, s.draw.Outer.right, s.draw.Outer.bottom, 1, -1, -1, chosen, wait);
}

// The matches: the picks stand in suit order, so slot i is the ticket's card of suit i - 1.
void CountMatches(Game& g) {
  GameState& s = g.s;
  for (s.picker.TicketNo = 1; s.picker.TicketNo <= s.menu.Tickets;
       s.picker.TicketNo = StoreInteger(s.picker.TicketNo + 1.0)) {
    CopyList(TicketPicks(s, s.picker.TicketNo), s.picker.Picks);
    for (int16_t Index = 1; Index <= 4; Index = StoreInteger(Index + 1.0)) {
      if (ListGet(s.picker.Picks, Index) == ListGet(s.draw.DrawnCards, Index)) {
        ListPut(s.results.TicketResult, s.picker.TicketNo,
                ListGet(s.results.TicketResult, s.picker.TicketNo) + 1);
      }
    }
  }
}

// The table's texts: a heading row, then per ticket its number, its matches and what it won. Each
// ticket's result turns from its matches into its winnings here.
void FillResultsTable(Game& g) {
  GameState& s = g.s;
  ListPut(s.draw.Captions, 1, Text("Ticket"));
  ListPut(s.draw.Captions, 2, Text("Matched"));
  ListPut(s.draw.Captions, 3, Text("Won"));
  for (s.picker.TicketNo = 1; s.picker.TicketNo <= s.menu.Tickets;
       s.picker.TicketNo = StoreInteger(s.picker.TicketNo + 1.0)) {
    const int row = 3 * s.picker.TicketNo;
    Text Word;
    FormatInt(s.picker.TicketNo, Word, 1, 1, 0);
    ListPut(s.draw.Captions, row + 1, Word);
    const int16_t matches = StoreInteger(ListGet(s.results.TicketResult, s.picker.TicketNo));
    Word.clear();
    FormatInt(matches, Word, 1, 1, 0);
    ListPut(s.draw.Captions, row + 2, Word);
    ListPut(s.results.TicketResult, s.picker.TicketNo,
            TicketPayout(matches, s.menu.Wager, s.menu.Tickets));
    Word.clear();
    FormatReal(ListGet(s.results.TicketResult, s.picker.TicketNo), Word, 1, 2, 4);
    ListPut(s.draw.Captions, row + 3, WonCaption(Word));
  }
}

// The results panel, one 20-pixel row per ticket and one for the heading.
void DrawResultsTable(Game& g, int16_t lift) {
  GameState& s = g.s;
  const int16_t top = StoreInteger(82.0 - lift);
  s.draw.SetOuter(Rect{106, top, 381, StoreInteger(top + (s.menu.Tickets + 1) * 20.0 + 16)});
  DrawBevelBox(g.screen, s.draw.Outer.left, s.draw.Outer.top, s.draw.Outer.right,
               s.draw.Outer.bottom,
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
                s.results.CellStyle);
  int16_t chosen = 0;
  RunButtonGrid(g.ForProcs(), s.results.CellStyle, StoreInteger(3.0 * s.menu.Tickets + 3),
                s.draw.Captions, 114, StoreInteger(89.0 - lift), 201, StoreInteger(110.0 - lift), 3,
                -1, -1, chosen, 0);
}

// The picks are put away and the tickets' winnings added up; returns them as the banner shows
// them.
Text AddUpWinnings(Game& g) {
  GameState& s = g.s;
  for (int16_t Index = 4; Index >= 1; Index = StoreInteger(Index - 1.0)) {
    g.rt.DeleteListElement(s.picker.Picks, Index);
  }

  s.results.Winnings = 0;
  for (int16_t Index = 1; Index <= 5; Index = StoreInteger(Index + 1.0)) {
    s.results.Winnings = s.results.Winnings + ListGet(s.results.TicketResult, Index);
  }
  Text Word;
  FormatReal(s.results.Winnings, Word, 1, 2, 4);
  return Word;
}

// The banner under the panel, with the pointer on it, drawn the first time: what was won, or the
// skulls of a lost deal. `won` is the winnings as money text.
void ShowResultBanner(Game& g, const Text& won) {
  GameState& s = g.s;
  // Right under the table, as wide as it.
  const Rect& table = s.draw.Outer;
  s.draw.SetOuter(Rect{table.left, table.bottom, table.right, StoreInteger(table.bottom + 21.0)});
  PackCellStyle({.style = 1,
                 .depth = 2,
                 .fill_color = 8,
                 .shadow_color = 15,
                 .light_color = 0,
                 .outline = 1,
                 .outline_color = 0,
                 .corners = 0},
                s.results.CellStyle);
  PointAtPanel(g);
  // The results are shown from the banner's first drawing on: a click made while the cards were
  // turning does not close them.
  g.rt.NewScreen();

  if (s.results.Winnings > 0) {
    ListPut(s.draw.Captions, 1, Text("You Won ") + won);
  } else {
    ListPut(s.draw.Captions, 1,
            Text() + kSkull + ' ' + kSkull + ' ' + kSkull + "      You Lost      " + kSkull + ' ' +
                kSkull + ' ' + kSkull);
  }
  DrawBanner(g, 0);
}

// The fanfare of a win, or the warning of a loss.
void PlayResultSound(Game& g) {
  GameState& s = g.s;
  if (s.results.Winnings > 0) {
    s.core.SongRecordNo = g.rt.MoveToRecord(s.core.SongFile, RecordMove::To, kFanfareFirst);
    while (s.core.SongRecordNo <= kLastSongNote) {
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
      return s.picker.TicketPicks1;
    case 2:
      return s.picker.TicketPicks2;
    case 3:
      return s.picker.TicketPicks3;
    case 4:
      return s.picker.TicketPicks4;
    default:
      return s.picker.TicketPicks5;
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

  s.draw.SetOuter(Rect{156, 96, 408, 135});
  DrawShadowedTitle(g, Text("G O O D  L U C K ! ! !"));

  for (int suit = 0; suit <= 3; ++suit) {
    const int16_t DrawnRank = DrawSuitRank(g);
    ListPut(s.draw.DrawnCards, suit + 1, StoreInteger(DrawnRank + 13.0 * suit));
  }
  RevealCardRow(g);
}

void ShowResults(Game& g) {
  GameState& s = g.s;
  s.menu.MenuChoice = 0;
  ClearWorkValues(g.s);
  ClearTableArea(g);

  // Everything moves up by 9 pixels for every ticket after the first, so the table stays centred.
  const int16_t lift = s.menu.Tickets > 1 ? StoreInteger(9.0 * (s.menu.Tickets - 1)) : int16_t{0};

  s.draw.SetOuter(Rect{113, StoreInteger(57.0 - lift), 413, StoreInteger(79.0 - lift)});
  TitleText(g, Text(". . . A N D  T H E  R E S U L T S  A R E . . ."));

  CountMatches(g);
  FillResultsTable(g);
  DrawResultsTable(g, lift);
  const Text won = AddUpWinnings(g);

  ShowResultBanner(g, won);
  // What the banner shows is paid the moment it is shown: the fanfare cut short, or the game ended
  // while it plays (the window closed, the system's signal), keeps it. The money display shows it
  // from the next betting menu on.
  s.core.Bankroll = s.core.Bankroll + s.results.Winnings;
  // And it reaches the disk before the fanfare: a game killed from here on, or one whose display
  // goes away, still has it at the next start. A refusal is told once the results are left.
  KeepAsPlayed(g);

  PlayResultSound(g);
  DrawBanner(g, 1);
}

}  // namespace talvo
