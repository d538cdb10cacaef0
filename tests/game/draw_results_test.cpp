// The draw and the results: the four cards drawn one per suit, every ticket matched suit by suit
// and paid by the table, the results table and the banner where they belong for 1 to 5 tickets, the
// fanfare or the lose sound, and the bankroll.
#include "game/draw_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "deal_fixture.h"
#include "game/betting_menu.h"
#include "golden_picture.h"
#include "payout_table.h"
#include "picture_facts.h"
#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"
#include "procs/bevel_boxes.h"
#include "procs/button_grid.h"
#include "procs/random_numbers.h"
#include "procs/text_helpers.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEsc, test_keys::kEnter, test_keys::kLetterA;

using deal::Banner;
using deal::Card;
using deal::DealGame;

constexpr char kSkull = static_cast<char>(0xE6);

// Ticket picks in suit order, as the picker leaves them.
using Picks = std::array<int16_t, 4>;

void SetTicket(GameState& s, int t, const Picks& picks) {
  List<int16_t>& list = TicketPicks(s, t);
  for (int i = 0; i < 4; ++i) list.Put(i + 1, picks[i]);
}
void SetDraw(GameState& s, const Picks& drawn) {
  for (int i = 0; i < 4; ++i) s.draw.DrawnCards.Put(i + 1, drawn[i]);
}

// A ticket that matches the draw in exactly the first m suits.
Picks MatchingFirst(const Picks& drawn, int m) {
  Picks p = drawn;
  for (int i = m; i < 4; ++i)
    p[i] = static_cast<int16_t>(drawn[i] % 13 == 0 ? drawn[i] - 1 : drawn[i] + 1);
  return p;
}

const Picks kDraw{Card(0, 5), Card(1, 13), Card(2, 1), Card(3, 9)};

TEST(TicketPayout, FollowsTheTable) {
  struct Case {
    int16_t matches;
    double wager;
    int16_t tickets;
    double won;
  } cases[] = {
      {0, 1.0, 1, 0},     {1, 1.0, 1, 5},      {2, 1.0, 1, 25},    {3, 1.0, 1, 250},
      {4, 1.0, 1, 25000}, {0, 1.0, 5, 0},      {1, 1.0, 5, 1},     {2, 1.0, 5, 5},
      {3, 1.0, 5, 50},    {4, 1.0, 5, 5000},   {4, 0.25, 1, 6250}, {1, 1.25, 5, 1.25},
      {3, 0.5, 2, 100},   {2, 0.75, 3, 11.25}, {1, 0.25, 4, 0.5},  {5, 1.0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.matches << " matches, $" << c.wager << ", " << c.tickets << " tickets");
    EXPECT_EQ(TicketPayout(c.matches, c.wager, c.tickets), c.won);
  }
  // And every entry of the table, at every wager the menu offers.
  for (int tickets = 1; tickets <= 5; ++tickets) {
    for (double wager : {0.25, 0.5, 0.75, 1.0, 1.25}) {
      for (int m = 0; m <= 4; ++m) {
        EXPECT_EQ(TicketPayout(static_cast<int16_t>(m), wager, static_cast<int16_t>(tickets)),
                  TicketPays(m, wager, tickets))
            << m << " matches, $" << wager << ", " << tickets << " tickets";
      }
    }
  }
}

TEST(DrawFourCards, DrawsOneCardOfEachSuitAndTurnsThemUp) {
  for (uint32_t ticks : {0u, 1u, 777u, 40000u, 65535u}) {
    SCOPED_TRACE(ticks);
    HeadlessBackend::Options o;
    o.start_ticks = ticks;
    DealGame d(100.0, o);
    GameState& s = d.g->s;
    d.screen.FillRect(7, 0, 0, kScreenWidth, kScreenHeight);
    DrawFourCards(*d.g);
    // The draw's source seeded from the clock as the draw starts, 0 to 60 drawn until it gives a
    // rank 1 to 13, for each suit in turn.
    uint64_t state = DrawSeed(ticks);
    for (int suit = 0; suit < 4; ++suit) {
      uint16_t rank = 0;
      while (rank == 0 || rank >= 14) rank = NextUniformUpTo(state, 60);
      const int16_t card = s.draw.DrawnCards.Get(suit + 1);
      EXPECT_EQ(card, rank + 13 * suit) << "suit " << suit;
      EXPECT_GE(card, 13 * suit + 1) << "suit " << suit;
      EXPECT_LE(card, 13 * suit + 13) << "suit " << suit;
    }
    EXPECT_EQ(s.draw.CardsFaceDown, 0);
    // The table area cleared and "G O O D  L U C K" in its box; one second before every card and
    // one after the last.
    EXPECT_EQ(d.Pixel(61, 20), 3);
    EXPECT_EQ(d.Pixel(436, 203), 3);
    EXPECT_EQ(d.Pixel(60, 20), 7) << "nothing left of the table area";
    EXPECT_GT(deal::CountColor(d.screen.Pixels(), 8, {156, 96, 408, 135}), 100)
        << "the title's face";
    EXPECT_EQ(d.CountLog(" wait 1000"), 5);
  }
}

TEST(DrawFourCards, TheSameClockGivesTheSameDraw) {
  auto draw = [](uint32_t ticks) {
    HeadlessBackend::Options o;
    o.start_ticks = ticks;
    DealGame d(100.0, o);
    DrawFourCards(*d.g);
    Picks out{};
    for (int i = 0; i < 4; ++i) out[i] = d.g->s.draw.DrawnCards.Get(i + 1);
    return out;
  };
  EXPECT_EQ(draw(4321), draw(4321));
  // Over a handful of clocks the draws differ: the clock seeds the draw.
  std::set<Picks> seen;
  for (uint32_t t = 100; t < 110; ++t) seen.insert(draw(t * 997));
  EXPECT_GT(seen.size(), 5u);
}

// --- ShowResults
// ----------------------------------------------------------------------------------

struct ResultsCase {
  const char* what;
  double wager;
  std::vector<int> matches;  // per ticket
  std::string banner;
  std::vector<std::string> won;  // the Won column, per ticket
  double winnings;
};

// The results run on a prepared deal; the banner is then chosen with a click.
void RunResults(DealGame& d, const ResultsCase& c) {
  GameState& s = d.g->s;
  s.menu.Wager = c.wager;
  s.menu.Tickets = static_cast<int16_t>(c.matches.size());
  SetDraw(s, kDraw);
  for (size_t t = 0; t < c.matches.size(); ++t) {
    SetTicket(s, static_cast<int>(t + 1), MatchingFirst(kDraw, c.matches[t]));
  }
  d.screen.FillRect(3, 0, 0, kScreenWidth, kScreenHeight);
  const deal::Point banner = Banner(s.menu.Tickets);
  d.Click(banner.x, banner.y);
  ShowResults(*d.g);
}

// The Won column's text: six spaces and the amount (every amount a deal pays has 9 characters or
// fewer; only "$31250.00" has 9, and 5 spaces).
std::string Won(const std::string& amount) {
  return std::string(amount.size() <= 8 ? 6 : 5, ' ') + amount;
}

// An amount as the results show it: "$", two decimals, never a comma.
std::string Dollars(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "$%.2f", amount);
  return text;
}

const std::string kLostBanner = std::string() + kSkull + ' ' + kSkull + ' ' + kSkull +
                                "      You Lost      " + kSkull + ' ' + kSkull + ' ' + kSkull;

// The results as the player sees them, read from the screen. The block stands at y 82 for one
// ticket and 9 pixels higher for every further ticket: the panel from (106, top) to
// (381, top + 20 x (tickets + 1) + 16), outlined in colour 0 and grey (8) inside; in it the table's
// cells, 88 x 22 pixels from (114, top + 7), three to a row, sharing their border lines, each
// set off by a ring one pixel inside it (dark 0 at the left, light 15 at the right) with its caption
// centred on the panel's grey; under the panel the banner, 22 pixels high, outlined, its text
// centred on its grey face. `cells` are the table's captions, row by row.
void ExpectResultsShown(const Framebuffer& fb, int tickets, const std::vector<std::string>& cells,
                        const std::string& banner) {
  const facts::ColorAt at = facts::IndexesOf(fb);
  const int top = 82 - 9 * (tickets - 1), bottom = top + 20 * (tickets + 1) + 16;
  EXPECT_EQ(facts::LineMisses(at, 106, top, 381, top, 0), 0) << "the panel's top line";
  EXPECT_EQ(facts::LineMisses(at, 106, top, 106, bottom, 0), 0) << "its left line";
  EXPECT_EQ(facts::LineMisses(at, 381, top, 381, bottom, 0), 0) << "its right line";
  ASSERT_EQ(cells.size(), static_cast<size_t>(3 * tickets + 3));
  for (size_t i = 0; i < cells.size(); ++i) {
    const int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
    const deal::Box cell{114 + 86 * col, top + 7 + 20 * row, 114 + 86 * col + 87,
                         top + 7 + 20 * row + 21};
    const deal::Box face{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
    SCOPED_TRACE("cell " + std::to_string(i + 1) + " \"" + cells[i] + "\"");
    EXPECT_EQ(facts::CaptionMisses(at, cell, face, cells[i], 0, 8), 0) << "the caption";
    EXPECT_EQ(facts::LineMisses(at, cell.left + 1, face.top, cell.left + 1, face.bottom, 0), 0)
        << "the dark line at the left";
    EXPECT_EQ(facts::LineMisses(at, cell.right - 1, face.top, cell.right - 1, face.bottom, 15), 0)
        << "the light line at the right";
  }
  const deal::Box box{106, bottom, 381, bottom + 21};
  EXPECT_EQ(facts::LineMisses(at, 106, box.bottom, 381, box.bottom, 0), 0) << "the banner's foot";
  EXPECT_EQ(facts::LineMisses(at, 106, box.top, 106, box.bottom, 0), 0) << "its left line";
  EXPECT_EQ(facts::LineMisses(at, 381, box.top, 381, box.bottom, 0), 0) << "its right line";
  EXPECT_EQ(facts::CaptionMisses(
                at, box, {box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, banner, 0, 8),
            0)
      << "the banner's text";
}

// The table's captions of a deal, row by row: the heading, then number, matches and Won caption
// of each ticket.
std::vector<std::string> TableCells(const std::vector<int>& matches,
                                    const std::vector<std::string>& won) {
  std::vector<std::string> cells{"Ticket", "Matched", "Won"};
  for (size_t t = 0; t < matches.size(); ++t) {
    cells.push_back(std::to_string(t + 1));
    cells.push_back(std::to_string(matches[t]));
    cells.push_back(won[t]);
  }
  return cells;
}

TEST(ShowResults, TheTableAndTheBannerForOneToFiveTickets) {
  const ResultsCase cases[] = {
      {"one ticket, all four suits at $.25",
       0.25,
       {4},
       "You Won $6250.00",
       {Won("$6250.00")},
       6250},
      {"one ticket, nothing", 1.0, {0}, kLostBanner, {Won("$0.00")}, 0},
      {"two tickets at $.50", 0.5, {3, 1}, "You Won $102.00", {Won("$100.00"), Won("$2.00")}, 102},
      {"three tickets at $.75",
       0.75,
       {2, 0, 1},
       "You Won $13.50",
       {Won("$11.25"), Won("$0.00"), Won("$2.25")},
       13.5},
      {"four tickets at $1.00",
       1.0,
       {0, 0, 0, 0},
       kLostBanner,
       {Won("$0.00"), Won("$0.00"), Won("$0.00"), Won("$0.00")},
       0},
      {"five tickets at $1.25, one match each",
       1.25,
       {1, 1, 1, 1, 1},
       "You Won $6.25",
       {Won("$1.25"), Won("$1.25"), Won("$1.25"), Won("$1.25"), Won("$1.25")},
       6.25},
      {"five tickets at $1.00, one of them all four",
       1.0,
       {0, 4, 0, 0, 0},
       "You Won $5000.00",
       {Won("$0.00"), Won("$5000.00"), Won("$0.00"), Won("$0.00"), Won("$0.00")},
       5000},
  };
  for (const ResultsCase& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100.0);
    GameState& s = d.g->s;
    s.core.Bankroll = 97.5;
    RunResults(d, c);
    const int tickets = static_cast<int>(c.matches.size());

    EXPECT_EQ(s.results.Winnings, c.winnings);
    EXPECT_EQ(s.core.Bankroll, 97.5 + c.winnings);
    EXPECT_EQ(s.menu.MenuChoice, 0);
    EXPECT_EQ(s.picker.Picks.Count(), 0);
    EXPECT_EQ(s.draw.Captions.Get(1).view(), c.banner);
    EXPECT_EQ(s.draw.Captions.Get(2).view(), "Matched");
    EXPECT_EQ(s.draw.Captions.Get(3).view(), "Won");
    for (int t = 1; t <= tickets; ++t) {
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 1).view(), std::to_string(t));
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 2).view(), std::to_string(c.matches[t - 1]));
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 3).view(), c.won[t - 1]);
      EXPECT_EQ(s.results.TicketResult.Get(t), TicketPays(c.matches[t - 1], c.wager, tickets));
    }

    // Where everything stands: the whole block moves up 9 pixels for every ticket after the first.
    const int lift = 9 * (tickets - 1);
    const int top = 82 - lift, bottom = top + (tickets + 1) * 20 + 16;
    const int banner_bottom = bottom + 21;
    if (tickets == 3) {
      EXPECT_EQ(top, 64);
      EXPECT_EQ(bottom, 160);
      EXPECT_EQ(banner_bottom, 181);
    }

    // What the panel, the table and the banner show, read from the screen; for three of the
    // deals, the whole block as the golden picture of it shows it.
    ExpectResultsShown(d.screen.Pixels(), tickets, TableCells(c.matches, c.won), c.banner);
    const std::pair<const char*, const char*> kPictures[] = {
        {"one ticket, all four suits at $.25", "results_one_ticket"},
        {"three tickets at $.75", "results_three_tickets"},
        {"five tickets at $1.00, one of them all four", "results_five_tickets"},
    };
    for (const auto& [what, picture] : kPictures) {
      if (std::string_view(what) != c.what) continue;
      EXPECT_EQ(golden::Differing(d.screen.Pixels(), d.screen.Palette(),
                                  {100, top - 3, 390, banner_bottom + 3}, picture),
                0)
          << picture;
    }

    // The title's face in its box, which moves up with the rest.
    EXPECT_GT(deal::CountColor(d.screen.Pixels(), 8, {113, 57 - lift, 413, 79 - lift}), 100);
    EXPECT_EQ(deal::CountColor(d.screen.Pixels(), 8, {113, banner_bottom + 1, 413, 203}), 0)
        << "nothing of it below the banner";
  }
}

// The Won cell's caption for amounts short and long: six spaces before every amount of up to 8
// characters, fewer only for longer ones, as many as fit. Put where the caption font's centring
// puts it in the Won cell of the first row ((286, 89) to (373, 110), centred inside its one-pixel
// ring, clipped at x 372), the amount is whole (every pixel of its glyphs inside the clip) and lies
// between the cell's lines at x 287 and 372.
TEST(WonCaption, KeepsSixSpacesWhereverTheAmountFitsInsideTheCellsLines) {
  const struct Case {
    const char* amount;
    int spaces;
  } cases[] = {
      {"$0.00", 6},      {"$1.25", 6},    {"$62.50", 6},    {"$100.00", 6}, {"$5000.00", 6},
      {"$6250.00", 6},   {"$9999.99", 6}, {"$31250.00", 5},  // the largest a ticket wins
      {"$312500.00", 4},                                     // none reaches it: what would fit
  };
  const Font& font = facts::CaptionFont();
  const deal::Box cell{286, 89, 373, 110};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const Text caption = WonCaption(Text(c.amount));
    EXPECT_EQ(caption.view(), std::string(c.spaces, ' ') + c.amount);

    const deal::Point place = facts::CaptionPlace(cell, caption.view());
    deal::Box ink{kScreenWidth, kScreenHeight, -1, -1};
    int pixels = 0, clipped = 0;
    ForEachTextPixel(font, caption.view(), place.x, place.y, [&](int x, int y) {
      ++pixels;
      clipped += x > cell.right - 1 || y > cell.bottom - 1;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
             std::max(ink.bottom, y)};
    });
    int glyph_pixels = 0;
    ForEachTextPixel(font, c.amount, 0, 0, [&](int, int) { ++glyph_pixels; });
    EXPECT_EQ(pixels, glyph_pixels) << "the spaces put down nothing";
    EXPECT_EQ(clipped, 0) << "the amount whole";
    EXPECT_GT(ink.left, 287) << "right of the cell's left line";
    EXPECT_LT(ink.right, 372) << "left of its right line";
    EXPECT_GT(ink.top, 89);
    EXPECT_LT(ink.bottom, 110);
    if (std::string_view(c.amount).size() == 8) {
      EXPECT_EQ(ink.right, 369) << "an 8-character amount after six spaces";
    }
  }
}

// Every amount a ticket can win, on every ticket count: the table's lines stay whole, every cell
// shows its caption centred and nothing else (ExpectResultsShown), and each amount keeps two pixels
// clear of its cell's lines at x 287 and 372.
TEST(ShowResults, EveryAmountStaysInsideItsCell) {
  for (int tickets = 1; tickets <= 5; ++tickets) {
    for (double wager : {0.25, 0.5, 0.75, 1.0, 1.25}) {
      for (int m = 0; m <= 4; ++m) {
        const std::string what = std::to_string(tickets) + " tickets, $" + std::to_string(wager) +
                                 ", " + std::to_string(m) + " matches";
        SCOPED_TRACE(what);
        DealGame d(100.0);
        RunResults(d, {what.c_str(), wager, std::vector<int>(tickets, m), "", {}, 0});
        // Each ticket wins what the payout table says, shown with two decimals and no comma.
        const double pays = TicketPays(m, wager, tickets);
        const std::vector<std::string> won(tickets, Won(Dollars(pays)));
        const std::string banner = pays > 0 ? "You Won " + Dollars(pays * tickets) : kLostBanner;
        ExpectResultsShown(d.screen.Pixels(), tickets,
                           TableCells(std::vector<int>(tickets, m), won), banner);

        const int lift = 9 * (tickets - 1);
        int amount_pixels = 0;
        for (int t = 1; t <= tickets; ++t) {
          const int cell_top = 89 - lift + 20 * t;
          const facts::Ink ink = facts::InkIn(facts::IndexesOf(d.screen.Pixels()),
                                              {288, cell_top + 2, 371, cell_top + 19}, 8);
          amount_pixels += ink.pixels;
          EXPECT_GE(ink.box.left, 287 + 3) << "ticket " << t << ": " << won[t - 1];
          EXPECT_LE(ink.box.right, 372 - 3) << "ticket " << t << ": " << won[t - 1];
        }
        EXPECT_GT(amount_pixels, 0) << "the amounts are drawn";
      }
    }
  }
}

TEST(ShowResults, TicketsNotBoughtThisDealAddNothing) {
  DealGame d(100.0);
  GameState& s = d.g->s;
  // A five-ticket deal before left its results and captions behind.
  for (int t = 1; t <= 5; ++t) {
    s.results.TicketResult.Put(t, 1000.0);
    s.draw.Captions.Put(t, Text("old"));
  }
  SetTicket(s, 2, kDraw);  // a ticket of the old deal that would have won everything
  ResultsCase c{"one ticket", 1.0, {1}, "You Won $5.00", {Won("$5.00")}, 5};
  RunResults(d, c);
  EXPECT_EQ(s.results.Winnings, 5);
  for (int t = 2; t <= 5; ++t) EXPECT_EQ(s.results.TicketResult.Get(t), 0) << t;
  EXPECT_EQ(s.draw.Captions.Get(1).view(), "You Won $5.00");
  EXPECT_EQ(s.draw.Captions.Get(4).view(), "1");
  EXPECT_EQ(s.draw.Captions.Get(5).view(), "1");
}

// Tones of the fanfare notes (records 139 to 142 of the test's song have frequencies 1139..1142).
std::vector<int> FanfareNotes(const DealGame& d) {
  std::vector<int> notes;
  for (int r = 139; r <= 142; ++r) {
    const std::string tone = " tone " + std::to_string(deal::NoteFrequency(r)) + " ";
    if (d.CountLog(tone) > 0) notes.push_back(r);
  }
  return notes;
}

TEST(ShowResults, AWinPlaysTheFanfareAndEscOrEnterCutsItShort) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // pressed before the results start
    std::vector<int> notes;
  } cases[] = {
      {"no key", {}, {139, 140, 141, 142}},
      {"Esc", {kEsc}, {139}},
      {"Enter", {kEnter}, {139}},
      {"another key", {kLetterA}, {139, 140, 141, 142}},
      {"another key, then Esc", {kLetterA, kEsc}, {139, 140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100.0);
    for (const Key& k : c.keys) d.TypeAhead(k);
    RunResults(d, {"", 1.0, {2}, "You Won $25.00", {Won("$25.00")}, 25});
    EXPECT_EQ(FanfareNotes(d), c.notes);
    EXPECT_EQ(d.CountLog(" tone 200 200"), 0) << "no lose sound";
    EXPECT_EQ(d.g->s.core.Bankroll, 125) << "the amount shown is paid however short the fanfare";
    EXPECT_GE(d.g->s.core.SongRecordNo, 143);
  }
}

TEST(ShowResults, ALossSoundsTheWarningAndPaysNothing) {
  DealGame d(100.0);
  RunResults(d, {"", 0.5, {0, 0}, kLostBanner, {Won("$0.00"), Won("$0.00")}, 0});
  EXPECT_EQ(d.CountLog(" tone 200 200"), 1);
  EXPECT_EQ(d.CountLog(" tone 100 300"), 1);
  EXPECT_TRUE(FanfareNotes(d).empty());
  EXPECT_EQ(d.g->s.core.Bankroll, 100);
}

TEST(ShowResults, WithSoundOffTheFanfareKeepsItsLengthInSilence) {
  DealGame d(100.0, {}, {}, /*sound_off=*/1);
  RunResults(d, {"", 1.0, {1}, "You Won $5.00", {Won("$5.00")}, 5});
  EXPECT_EQ(d.CountLog(" tone "), 0);
  EXPECT_EQ(d.CountLog(" wait 250"), 4);
  DealGame lost(100.0, {}, {}, 1);
  RunResults(lost, {"", 1.0, {0}, kLostBanner, {Won("$0.00")}, 0});
  EXPECT_EQ(lost.CountLog(" tone "), 0);
}

TEST(ShowResults, ThePointerStandsOnTheBannerSoEnterTakesThePlayerOn) {
  for (int tickets : {1, 3, 5}) {
    SCOPED_TRACE(tickets);
    DealGame d(100.0);
    GameState& s = d.g->s;
    s.menu.Wager = 1;
    s.menu.Tickets = static_cast<int16_t>(tickets);
    SetDraw(s, kDraw);
    for (int t = 1; t <= tickets; ++t) SetTicket(s, t, MatchingFirst(kDraw, 0));
    // The pointer somewhere else entirely; Enter alone must choose the banner.
    d.screen.MoveMouse(5, 5);
    d.Press(kEnter);
    ShowResults(*d.g);
    const deal::Point banner = Banner(tickets);
    EXPECT_EQ(d.screen.MouseX(), 243);
    EXPECT_EQ(d.screen.MouseY(), banner.y);
  }
}

}  // namespace
}  // namespace talvo
