// The draw and the results: the four cards drawn one per suit, every ticket matched suit by suit
// and paid by the table, the results table and the banner where they belong for 1 to 5 tickets, the
// fanfare or the lose sound, and the bankroll.
#include "game/draw_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "deal_fixture.h"
#include "game/betting_menu.h"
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
    EXPECT_EQ(s.draw.PauseMs, 0);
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

const std::string kLostBanner = std::string() + kSkull + ' ' + kSkull + ' ' + kSkull +
                                "      You Lost      " + kSkull + ' ' + kSkull + ' ' + kSkull;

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
    EXPECT_EQ(s.draw.PictureCard, 0);
    EXPECT_EQ(s.draw.Captions.Get(1).view(), c.banner);
    EXPECT_EQ(s.draw.Captions.Get(2).view(), "Matched");
    EXPECT_EQ(s.draw.Captions.Get(3).view(), "Won");
    for (int t = 1; t <= tickets; ++t) {
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 1).view(), std::to_string(t));
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 2).view(), std::to_string(c.matches[t - 1]));
      EXPECT_EQ(s.draw.Captions.Get(3 * t + 3).view(), c.won[t - 1]);
      EXPECT_EQ(s.results.TicketResult.Get(t),
                TicketPayout(static_cast<int16_t>(c.matches[t - 1]), c.wager,
                             static_cast<int16_t>(tickets)));
    }

    // Where everything stands: the whole block moves up 9 pixels for every ticket after the first.
    const int lift = 9 * (tickets - 1);
    const int top = 82 - lift, bottom = top + (tickets + 1) * 20 + 16;
    const int banner_top = bottom, banner_bottom = bottom + 21;
    if (tickets == 3) {
      EXPECT_EQ(top, 64);
      EXPECT_EQ(bottom, 160);
      EXPECT_EQ(banner_bottom, 181);
    }

    // What the panel, the table and the banner should look like there, drawn on a second screen.
    deal::Reference ref;
    Game& rg = ref.g;
    ref.screen.FillRect(3, 0, 0, kScreenWidth, kScreenHeight);
    SetTextColor(rg.screen, 0);
    DrawBevelBox(rg.screen, 106, static_cast<int16_t>(top), 381, static_cast<int16_t>(bottom),
                 {.outline = 1,
                  .style = 1,
                  .depth = 2,
                  .outline_color = 0,
                  .fill_color = 8,
                  .shadow_color = 15,
                  .light_color = 0,
                  .corners = 0});
    List<Text> cells;
    cells.Create(52);
    cells.Put(1, "Ticket");
    cells.Put(2, "Matched");
    cells.Put(3, "Won");
    for (int t = 1; t <= tickets; ++t) {
      cells.Put(3 * t + 1, Text(std::to_string(t)));
      cells.Put(3 * t + 2, Text(std::to_string(c.matches[t - 1])));
      cells.Put(3 * t + 3, Text(c.won[t - 1]));
    }
    Text style;
    int16_t chosen = 0;
    PackCellStyle({.style = 0,
                   .depth = 1,
                   .fill_color = 16,
                   .shadow_color = 15,
                   .light_color = 0,
                   .outline = 0,
                   .outline_color = 0,
                   .corners = 0},
                  style);
    RunButtonGrid(rg.ForProcs(), style, static_cast<int16_t>(3 * tickets + 3), cells, 114,
                  static_cast<int16_t>(89 - lift), 201, static_cast<int16_t>(110 - lift), 3, -1, -1,
                  chosen, 0);
    List<Text> banner;
    banner.Create(1);
    banner.Put(1, Text(c.banner));
    PackCellStyle({.style = 1,
                   .depth = 2,
                   .fill_color = 8,
                   .shadow_color = 15,
                   .light_color = 0,
                   .outline = 1,
                   .outline_color = 0,
                   .corners = 0},
                  style);
    RunButtonGrid(rg.ForProcs(), style, 1, banner, 106, static_cast<int16_t>(banner_top), 381,
                  static_cast<int16_t>(banner_bottom), 1, -1, -1, chosen, 0);
    EXPECT_EQ(deal::Differing(d.screen.Pixels(), ref.screen.Pixels(),
                              {100, top - 3, 390, banner_bottom + 3}),
              0);

    // The title's face in its box, which moves up with the rest.
    EXPECT_GT(deal::CountColor(d.screen.Pixels(), 8, {113, 57 - lift, 413, 79 - lift}), 100);
    EXPECT_EQ(deal::CountColor(d.screen.Pixels(), 8, {113, banner_bottom + 1, 413, 203}), 0)
        << "nothing of it below the banner";
  }
}

// The Won cell's caption for amounts short and long: six spaces before every amount of up to 8
// characters, fewer only for longer ones, as many as fit; drawn in the table's third column, the
// amount is whole (as many pixels as its glyphs have) and lies between the cell's lines at x 287
// and 372.
TEST(WonCaption, KeepsSixSpacesWhereverTheAmountFitsInsideTheCellsLines) {
  const struct Case {
    const char* amount;
    int spaces;
  } cases[] = {
      {"$0.00", 6},      {"$1.25", 6},    {"$62.50", 6},    {"$100.00", 6}, {"$5000.00", 6},
      {"$6250.00", 6},   {"$9999.99", 6}, {"$31250.00", 5},  // the largest a ticket wins
      {"$312500.00", 4},                                     // none reaches it: what would fit
  };
  const Font& font = *FindFont("KVLSystem GU 8");
  // One row of the table's cells, the third one with the caption, as ShowResults lays them out.
  auto draw = [](deal::Reference& ref, const Text& won) {
    ref.screen.FillRect(8, 0, 0, kScreenWidth, kScreenHeight);
    SetTextColor(ref.g.screen, 0);
    List<Text> cells;
    cells.Create(3);
    cells.Put(1, "1");
    cells.Put(2, "4");
    cells.Put(3, won);
    Text style;
    PackCellStyle({.style = 0, .depth = 1, .fill_color = 16, .shadow_color = 15}, style);
    int16_t chosen = 0;
    RunButtonGrid(ref.g.ForProcs(), style, 3, cells, 114, 89, 201, 110, 3, -1, -1, chosen, 0);
  };
  deal::Reference empty;
  draw(empty, Text());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const Text caption = WonCaption(Text(c.amount));
    EXPECT_EQ(caption.view(), std::string(c.spaces, ' ') + c.amount);

    deal::Reference ref;
    draw(ref, caption);
    deal::Box ink{kScreenWidth, kScreenHeight, -1, -1};
    int pixels = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (ref.Pixel(x, y) == empty.Pixel(x, y)) continue;
        ++pixels;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
      }
    }
    int glyph_pixels = 0;
    ForEachTextPixel(font, c.amount, 0, 0, [&](int, int) { ++glyph_pixels; });
    EXPECT_EQ(pixels, glyph_pixels) << "the amount whole, and nothing else";
    EXPECT_GT(ink.left, 287) << "right of the cell's left line";
    EXPECT_LT(ink.right, 372) << "left of its right line";
    EXPECT_GT(ink.top, 89);
    EXPECT_LT(ink.bottom, 110);
    if (std::string_view(c.amount).size() == 8) {
      EXPECT_EQ(ink.right, 369) << "an 8-character amount after six spaces";
    }
  }
}

// Every amount a ticket can win, on every ticket count: the table's lines stay whole and each
// amount stays inside its cell, a pixel clear of its lines. The table is compared with the same
// table drawn with an empty Won column: only the amounts differ, and only inside their cells.
TEST(ShowResults, EveryAmountStaysInsideItsCell) {
  for (int tickets = 1; tickets <= 5; ++tickets) {
    for (double wager : {0.25, 0.5, 0.75, 1.0, 1.25}) {
      for (int m = 0; m <= 4; ++m) {
        const std::string what = std::to_string(tickets) + " tickets, $" + std::to_string(wager) +
                                 ", " + std::to_string(m) + " matches";
        SCOPED_TRACE(what);
        DealGame d(100.0);
        RunResults(d, {what.c_str(), wager, std::vector<int>(tickets, m), "", {}, 0});
        const int lift = 9 * (tickets - 1);

        deal::Reference ref;
        ref.screen.FillRect(3, 0, 0, kScreenWidth, kScreenHeight);
        SetTextColor(ref.g.screen, 0);
        const int top = 82 - lift, bottom = top + (tickets + 1) * 20 + 16;
        DrawBevelBox(ref.g.screen, 106, static_cast<int16_t>(top), 381,
                     static_cast<int16_t>(bottom),
                     {.outline = 1,
                      .style = 1,
                      .depth = 2,
                      .outline_color = 0,
                      .fill_color = 8,
                      .shadow_color = 15,
                      .light_color = 0,
                      .corners = 0});
        List<Text> cells;
        cells.Create(52);
        for (int i = 1; i <= 3 * tickets + 3; ++i) {
          if (i % 3 != 0 || i == 3) cells.Put(i, d.g->s.draw.Captions.Get(i));
        }
        cells.Put(1, "Ticket");  // the banner took caption 1 afterwards
        Text style;
        int16_t chosen = 0;
        PackCellStyle({.style = 0,
                       .depth = 1,
                       .fill_color = 16,
                       .shadow_color = 15,
                       .light_color = 0,
                       .outline = 0,
                       .outline_color = 0,
                       .corners = 0},
                      style);
        RunButtonGrid(ref.g.ForProcs(), style, static_cast<int16_t>(3 * tickets + 3), cells, 114,
                      static_cast<int16_t>(89 - lift), 201, static_cast<int16_t>(110 - lift), 3, -1,
                      -1, chosen, 0);

        // The Won cells: the third column, x 286 to 373, a row of 20 pixels per ticket; their
        // bevel's lines run at x 287 and 372. An amount keeps at least two pixels clear of them.
        const deal::Box table{106, top, 381, bottom};
        int amount_pixels = 0;
        for (int t = 1; t <= tickets; ++t) {
          const int cell_top = 89 - lift + 20 * t;
          const deal::Box inside{287 + 3, cell_top + 2, 372 - 3, cell_top + 21 - 2};
          amount_pixels += deal::Differing(d.screen.Pixels(), ref.screen.Pixels(), inside);
          EXPECT_EQ(deal::Differing(d.screen.Pixels(), ref.screen.Pixels(),
                                    {286, cell_top, 373, cell_top + 21}),
                    deal::Differing(d.screen.Pixels(), ref.screen.Pixels(), inside))
              << "ticket " << t << ": " << d.g->s.draw.Captions.Get(3 * t + 3).view();
        }
        EXPECT_GT(amount_pixels, 0) << "the amounts are drawn";
        EXPECT_EQ(deal::Differing(d.screen.Pixels(), ref.screen.Pixels(), table), amount_pixels)
            << "nothing else differs";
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
