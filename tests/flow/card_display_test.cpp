// The card display: one card's picture, and a ticket's picks as a fanned row.
#include "flow/card_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"
#include "state/game_state.h"
#include "test_game.h"

namespace talvo {
namespace {

// Checks the card display by comparing whole screens and the backend's log of sounds and waits.
// Each test sets up game state, calls one drawing function, then compares the pixels with a
// reference screen drawn picture by picture. The state that matters is the shared drawing box: a
// card is drawn at it, and a ticket row places it and moves it along after each pick. The log
// gives the order and time of clicks and pauses, so timing is checked without real delays.
constexpr int kBackground = 9;

struct Cards : TestGame {
  Cards() {
    CreateLists(g.s);
    Clear(kBackground);
  }
  void SetBox(const Rect& r) {
    g.s.draw.Box.left = static_cast<int16_t>(r.left);
    g.s.draw.Box.top = static_cast<int16_t>(r.top);
    g.s.draw.Box.right = static_cast<int16_t>(r.right);
    g.s.draw.Box.bottom = static_cast<int16_t>(r.bottom);
  }
  Rect Box() const {
    return {g.s.draw.Box.left, g.s.draw.Box.top, g.s.draw.Box.right, g.s.draw.Box.bottom};
  }
};

// A screen of the background with the cards' pictures (those the game has) drawn by hand, each at
// its box's top-left corner and cut at the box, in this order.
Framebuffer Expected(const std::vector<std::pair<int, Rect>>& cards) {
  // A second fixture gives the reference the same background as the screen under test, so any
  // pixel outside the cards must match too.
  Cards ref;
  for (const auto& [card, box] : cards) {
    // A missing picture is skipped, so comparisons still hold when the card pictures are not
    // there.
    if (const Picture* p = FindPicture("card_" + std::to_string(card)))
      ref.screen.DrawPicture(*p, box.left, box.top, box.right, box.bottom);
  }
  return ref.screen.Pixels();
}

bool HasCardPictures() {
  for (int n = 1; n <= 52; ++n)
    if (FindPicture("card_" + std::to_string(n)) == nullptr) return false;
  return true;
}

// --- DrawCardPicture
// ------------------------------------------------------------------------------

TEST(DrawCardPicture, NoCardDrawsNothingButStillClicks) {
  // Values just outside and far outside the range 1 to 52.
  for (int16_t card : {0, -1, 53, 1000}) {
    Cards t;
    // Starts at another pitch, so the 100 found afterwards must have been set by the call.
    t.g.s.draw.ClickPitch = 500;
    t.SetBox({460, 63, 530, 158});
    const Framebuffer before = t.screen.Pixels();
    DrawCardPicture(t.g, card, 0);
    EXPECT_EQ(t.screen.Pixels(), before) << card;
    // Must stop the test on failure, since the next check reads the first log entry.
    ASSERT_EQ(t.backend.Log().size(), 1u) << card;
    EXPECT_EQ(t.backend.Log()[0], "0 tone 100 10") << card;
    EXPECT_EQ(t.g.s.draw.ClickPitch, 100);
  }
}

TEST(DrawCardPicture, EveryCardAtTheBoxCutToIt) {
  for (int card = 1; card <= 52; ++card) {
    Cards t;
    t.g.s.core.SoundOff = 1;
    const Rect box{129, 228, 199, 323};  // 71 wide: the picture's last column is cut off
    t.SetBox(box);
    DrawCardPicture(t.g, static_cast<int16_t>(card), 0);
    ASSERT_EQ(t.screen.Pixels(), Expected({{card, box}})) << "card " << card;
    // An empty log also shows that a pause of 0 makes no wait entry.
    EXPECT_TRUE(t.backend.Log().empty()) << "silent with sound off";
  }
}

TEST(DrawCardPicture, ThePictureComesAfterThePause) {
  // The screen as it was when the pause began, seen from inside the wait.
  struct WatchedBackend : HeadlessBackend {
    WatchedBackend() : HeadlessBackend({}, {}) {}
    std::function<void()> on_wait;
    void Wait(int ms) override {
      // The hook runs before the base class logs the wait, so it sees the screen as the pause
      // begins.
      if (on_wait) on_wait();
      HeadlessBackend::Wait(ms);
    }
  } backend;
  Screen screen(backend);
  Runtime rt(screen, ".");
  Game g(rt);
  screen.FillRect(kBackground, 0, 0, kScreenWidth, kScreenHeight);
  const Framebuffer blank = screen.Pixels();
  bool blank_during_wait = false;
  backend.on_wait = [&] { blank_during_wait = screen.Pixels() == blank; };

  g.s.draw.Box.left = 159, g.s.draw.Box.top = 172, g.s.draw.Box.right = 229,
  g.s.draw.Box.bottom = 267;
  DrawCardPicture(g, 27, 1000);
  EXPECT_EQ(backend.Log(), (std::vector<std::string>{"0 wait 1000", "1000 tone 100 10"}));
  EXPECT_EQ(screen.Pixels(), Expected({{27, {159, 172, 229, 267}}}));
  // Without pictures the screen stays blank throughout, so the last check here would fail for no
  // good reason.
  if (HasCardPictures()) {
    EXPECT_TRUE(blank_during_wait) << "nothing drawn before the pause ends";
    EXPECT_NE(screen.Pixels(), blank);
  }
}

// --- Ticket rows
// ------------------------------------------------------------------------------------

TEST(DrawTicketRow, RowsStackTwentyTwoPixelsApartAroundTheOneTicketRow) {
  struct Case {
    int16_t tickets, ticket_no;
    int top;
  };
  // The expected top is 63 + 22 * ticket - 11 * (tickets + 1): ticket 1 of 5 gives 63 + 22 - 66 =
  // 19, and ticket 2 of 2 gives 63 + 44 - 33 = 74.
  const Case cases[] = {
      {1, 1, 63},  {5, 1, 19}, {5, 2, 41}, {5, 3, 63}, {5, 4, 85},
      {5, 5, 107}, {2, 1, 52}, {2, 2, 74}, {3, 2, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tickets) + " tickets, ticket " + std::to_string(c.ticket_no));
    Cards t;
    t.g.s.menu.Tickets = c.tickets;
    t.g.s.picker.TicketNo = c.ticket_no;
    t.g.s.picker.Picks.Put(1, 3);
    // The slot is one past the last pick, so with 2 only pick 1 is drawn.
    t.g.s.picker.PickSlot = 2;
    DrawTicketRow(t.g);
    const Rect first{460, c.top, 530, c.top + 95};
    EXPECT_EQ(t.screen.Pixels(), Expected({{3, first}}));
    EXPECT_EQ(t.Box(), (Rect{480, c.top, 550, c.top + 95})) << "the box moved on by one card";
  }
}

TEST(DrawTicketRow, PicksFanOutTwentyPixelsApart) {
  Cards t;
  GameState& s = t.g.s;
  s.menu.Tickets = 1;
  s.picker.TicketNo = 1;
  s.picker.Picks.Put(1, 14);  // 2 of clubs
  s.picker.Picks.Put(2, 40);  // 2 of spades, over all of the 2 of clubs but its left strip
  s.picker.Picks.Put(3, 0);
  s.picker.Picks.Put(4, 0);
  s.picker.PickSlot = 3;
  DrawTicketRow(t.g);
  // Order matters: the second card covers the first from x 480 on, leaving columns 460 to 479 of
  // the first visible.
  EXPECT_EQ(t.screen.Pixels(), Expected({{14, {460, 63, 530, 158}}, {40, {480, 63, 550, 158}}}));
  EXPECT_EQ(t.backend.Log(), (std::vector<std::string>{"0 tone 100 10", "10 tone 100 10"}))
      << "one click per pick, none for the empty slots";
  // Two picks move the box from 460 by 2 * 20.
  EXPECT_EQ(s.draw.Box.left, 500);
}

TEST(DrawTicketRow, NoPicksDrawNothing) {
  Cards t;
  t.g.s.menu.Tickets = 3;
  t.g.s.picker.TicketNo = 3;
  t.g.s.picker.PickSlot = 1;
  const Framebuffer before = t.screen.Pixels();
  DrawTicketRow(t.g);
  EXPECT_EQ(t.screen.Pixels(), before);
  EXPECT_TRUE(t.backend.Log().empty());
  // The box is placed even when no card follows: ticket 3 of 3 has its top at 63 + 66 - 44 = 85.
  EXPECT_EQ(t.Box(), (Rect{460, 85, 530, 180}));
}

TEST(ClearTicketRow, PaintsTheWholeFanInColourThree) {
  Cards t;
  t.g.s.menu.Tickets = 2;
  t.g.s.picker.TicketNo = 2;  // the row at y 74
  ClearTicketRow(t.g);
  size_t painted = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Room for four cards: the fourth starts at 460 + 3 * 20 = 520 and ends at 590. Both edges
      // are inclusive, hence 131 by 96 pixels.
      const bool inside = x >= 460 && x <= 590 && y >= 74 && y <= 169;
      ASSERT_EQ(t.Pixel(x, y), inside ? 3 : kBackground) << x << "," << y;
      painted += inside;
    }
  }
  EXPECT_EQ(painted, 131u * 96u);
  EXPECT_TRUE(t.backend.Log().empty()) << "no click";
}

}  // namespace
}  // namespace talvo
