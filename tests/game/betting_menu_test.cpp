// The betting menu: what every choice does, what the tickets cost, the money display and the
// screen the menu draws.
#include "game/betting_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "flow/help_tips.h"
#include "flow/shared_elements.h"
#include "golden_picture.h"
#include "picture_facts.h"
#include "procs/bevel_boxes.h"
#include "procs/button_grid.h"
#include "procs/text_helpers.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kTab, test_keys::kEnter, test_keys::kEsc;

using deal::DealGame;
using deal::kOptions;
using deal::kQuit;
using deal::kWager100;
using deal::kWager125;
using deal::kWager25;
using deal::kWager50;
using deal::kWager75;
using deal::MenuButton;
using deal::TicketsButton;

void Choose(DealGame& d, int button) {
  const deal::Point p = MenuButton(button);
  d.Click(p.x, p.y);
}

TEST(BettingMenu, ChoicesChargeTheTicketsOnceBothAreChosen) {
  struct Case {
    const char* what;
    double bankroll;
    std::vector<int> buttons;
    double wager;
    int16_t tickets;
    double after;
    int16_t choice;
  } cases[] = {
      {"$.50 then 3 Tickets", 100, {kWager50, TicketsButton(3)}, 0.5, 3, 98.5, 6},
      {"2 Tickets then $1.25", 100, {TicketsButton(2), kWager125}, 1.25, 2, 97.5, 9},
      {"a later wager replaces the earlier",
       100,
       {kWager25, kWager100, TicketsButton(1)},
       1.0,
       1,
       99,
       2},
      {"a later ticket count replaces the earlier",
       100,
       {TicketsButton(5), TicketsButton(4), kWager75},
       0.75,
       4,
       97,
       5},
      {"$.25 then Quit charges nothing", 100, {kWager25, kQuit}, 0, 0, 100, 12},
      {"3 Tickets then Quit charges nothing", 100, {TicketsButton(3), kQuit}, 0, 0, 100, 12},
      {"Quit at once", 100, {kQuit}, 0, 0, 100, 12},
      {"Options comes back to the menu, the wager kept",
       100,
       {kWager75, kOptions, TicketsButton(5)},
       0.75,
       5,
       96.25,
       10},
      {"no money is no obstacle", 1, {kWager125, TicketsButton(5)}, 1.25, 5, -5.25, 10},
      {"nor is debt", -3.5, {kWager25, TicketsButton(1)}, 0.25, 1, -3.75, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(c.bankroll);
    for (int b : c.buttons) {
      Choose(d, b);
      if (b == kOptions) d.Click(deal::options_panel::kPlay);  // "Play Game" on the options screen
    }
    BettingMenu(*d.g);
    const GameState& s = d.g->s;
    EXPECT_EQ(s.menu.Wager, c.wager);
    EXPECT_EQ(s.menu.Tickets, c.tickets);
    EXPECT_EQ(s.core.Bankroll, c.after);
    EXPECT_EQ(s.menu.MenuChoice, c.choice);
    EXPECT_EQ(d.CountLog(" input click "),
              static_cast<int>(c.buttons.size() +
                               std::count(c.buttons.begin(), c.buttons.end(), kOptions)))
        << "the menu ends at the choice that completes the pair";
  }
}

// The half of the pair chosen so far is shown pressed in (its bevel turned over) until the other
// half completes it; a later choice of the same kind takes the place of the earlier one.
TEST(BettingMenu, TheHalfOfThePairAlreadyChosenIsShownPressedIn) {
  const struct {
    const char* what;
    std::vector<int> buttons;
    std::vector<std::vector<int>> pressed;  // the cells pressed in as each button is clicked
  } cases[] = {
      {"$.25, $1.00, 1 Ticket", {kWager25, kWager100, TicketsButton(1)}, {{}, {1}, {7}}},
      {"5 Tickets, 4 Tickets, $.75",
       {TicketsButton(5), TicketsButton(4), kWager75},
       {{}, {10}, {8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);
    // The bottom ring of cell k, two cells to a row from (158,52)-(249,73), 111 across and 24 down.
    auto ring = [&](int k) {
      const int left = 158 + 111 * ((k - 1) % 2), top = 52 + 24 * ((k - 1) / 2);
      return d.Pixel(left + 45, top + 20);
    };
    std::vector<std::vector<int>> seen;
    d.backend.on_log = [&](const std::string& line) {
      if (line.find(" input click ") == std::string::npos) return;
      std::vector<int> pressed;
      for (int k = 1; k <= 10; ++k) {
        if (ring(k) != ring(11)) pressed.push_back(k);  // "Options" is never chosen here
      }
      seen.push_back(pressed);
    };
    for (int b : c.buttons) Choose(d, b);
    BettingMenu(*d.g);
    d.backend.on_log = nullptr;
    EXPECT_EQ(seen, c.pressed);
  }
}

TEST(BettingMenu, TheKeyboardChoosesWithTabAndEnter) {
  DealGame d(100);
  // Tab moves the pointer from cell to cell: three times to "$.50", then once more to "2 Tickets".
  for (const Key& k : {kTab, kTab, kTab, kEnter, kTab, kEnter}) d.Press(k);
  BettingMenu(*d.g);
  EXPECT_EQ(d.g->s.menu.Wager, 0.5);
  EXPECT_EQ(d.g->s.menu.Tickets, 2);
  EXPECT_EQ(d.g->s.core.Bankroll, 99);
}

TEST(BettingMenu, ClicksBesideTheButtonsChangeNothing) {
  DealGame d(100);
  d.Click(154, 62);   // in the menu's frame, left of "$.25"
  d.Click(254, 62);   // between the two columns
  d.Click(203, 75);   // between two rows
  d.Click(500, 100);  // on the money
  Choose(d, kWager50);
  Choose(d, TicketsButton(1));
  BettingMenu(*d.g);
  EXPECT_EQ(d.g->s.menu.Wager, 0.5);
  EXPECT_EQ(d.g->s.menu.Tickets, 1);
  EXPECT_EQ(d.CountLog(" input click "), 6);
}

TEST(BettingMenu, TheFirstChoiceClicksLowAndTheLaterOnesHigh) {
  DealGame d(100);
  Choose(d, kWager50);
  Choose(d, kWager75);
  Choose(d, TicketsButton(2));
  BettingMenu(*d.g);
  std::vector<std::string> after_inputs;
  const std::vector<std::string>& log = d.backend.Log();
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].find(" input click ") != std::string::npos) {
      after_inputs.push_back(log[i + 1].substr(log[i + 1].find(' ') + 1));
    }
  }
  EXPECT_EQ(after_inputs, (std::vector<std::string>{"tone 100 10", "tone 500 10", "tone 500 10"}));
}

TEST(BettingMenu, WithSoundOffNothingIsHeard) {
  DealGame d(100, {}, {}, /*sound_off=*/1);
  Choose(d, kWager50);
  Choose(d, TicketsButton(2));
  BettingMenu(*d.g);
  EXPECT_EQ(d.CountLog(" tone "), 0);
}

// The tones of a menu where the wager and the ticket count are chosen with help off: the picks'
// clicks only.
int MenuTonesWithoutHelp(int first, int second) {
  DealGame d(100);
  Choose(d, first);
  Choose(d, second);
  BettingMenu(*d.g);
  return d.CountLog(" tone ");
}

// With help on, the first menu explains the betting (tip 1); the first choice then explains what
// is still missing (tip 2 for the tickets, tip 3 for the wager) and marks the other tip as not
// needed. Each help window is closed with a key and sounds its click as it closes, so the clicks
// beyond the menu's own count the windows shown.
TEST(BettingMenu, WithHelpOnTheTipsExplainWhatIsStillMissing) {
  struct Case {
    const char* what;
    int first, second;
    std::array<int16_t, 5> marks;  // TipShown[1..5] afterwards
  } cases[] = {
      {"a wager first: tip 2 on the tickets", kWager50, TicketsButton(2), {1, 1, 1, 0, 0}},
      {"tickets first: tip 3 on the wager", TicketsButton(2), kWager50, {1, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);
    d.g->s.core.HelpOff = 0;
    ResetTips(*d.g);
    d.Press(kEsc);  // closes tip 1
    Choose(d, c.first);
    d.Press(kEsc);  // closes the tip on what is missing
    Choose(d, c.second);
    BettingMenu(*d.g);
    EXPECT_EQ(d.CountLog(" tone "), MenuTonesWithoutHelp(c.first, c.second) + 2)
        << "two help windows";
    for (int tip = 1; tip <= 5; ++tip) {
      EXPECT_EQ(d.g->s.help.TipShown.Get(tip), c.marks[tip - 1]) << "tip " << tip;
    }
    EXPECT_EQ(d.g->s.core.HelpOff, 0) << "two tips are still due";
    EXPECT_DOUBLE_EQ(d.g->s.core.Bankroll, 99.0);
  }
}

// Tips already seen are not shown again: the menu takes its clicks at once.
TEST(BettingMenu, ATipSeenOnceIsNotShownAgain) {
  DealGame d(100);
  d.g->s.core.HelpOff = 0;
  ResetTips(*d.g);
  for (int tip : {1, 2, 3}) ListPut(d.g->s.help.TipShown, tip, int16_t{1});
  Choose(d, kWager50);
  Choose(d, TicketsButton(2));
  BettingMenu(*d.g);
  EXPECT_EQ(d.CountLog(" tone "), MenuTonesWithoutHelp(kWager50, TicketsButton(2)));
  EXPECT_DOUBLE_EQ(d.g->s.core.Bankroll, 99.0);
}

// The pixels of the money box that do not show `expected` as the money display shows it: colour 8
// behind, the text in colour 0 centred in the caption font.
int MoneyTextDiffers(const DealGame& d, const std::string& expected) {
  return facts::MoneyMisses(facts::IndexesOf(d.screen.Pixels()), expected);
}

TEST(ShowMoney, TheBankrollAsMoneyTextWithCommasAbove999_99) {
  struct Case {
    double bankroll;
    const char* text;
  } cases[] = {
      {100, "You Have $100.00"},
      {98.5, "You Have $98.50"},
      {999.99, "You Have $999.99"},
      {1000, "You Have $1,000.00"},
      {1234.5, "You Have $1,234.50"},
      {6349.75, "You Have $6,349.75"},
      {12345.75, "You Have $12,345.75"},
      {1234567.25, "You Have $1,234,567.25"},
      {0, "You Have $0.00"},
      {0.25, "You Have $0.25"},
      {-0.75, "You Have -$0.75"},
      {-1500, "You Have -$1500.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DealGame d(c.bankroll);
    d.screen.FillRect(5, 0, 0, kScreenWidth, kScreenHeight);
    ShowMoney(*d.g);
    EXPECT_EQ(MoneyTextDiffers(d, c.text), 0);
    EXPECT_EQ(d.Pixel(456, 154), 5) << "nothing outside the money box";
    EXPECT_EQ(d.Pixel(594, 185), 5);
  }
}

// The money box holds 22 characters of the caption font. A bankroll whose money text would not fit
// (from $10,000,000.00 up, from -$100,000,000.00 down: far beyond what deals pay, but a TALVO.DAT
// may hold it) shows the largest whole amount that fits, marked as a bound: ">" more than, "<" less
// than. Up to there the text is the usual one.
TEST(ShowMoney, ABankrollTooLargeForTheBoxIsShownAsABoundThatFits) {
  const struct {
    double bankroll;
    const char* text;
  } cases[] = {
      {9999999.99, "You Have $9,999,999.99"},
      {9999999.999, "You Have $9,999,999.99"},
      {10000000, "You Have >$9,999,999"},
      {123456789012.34, "You Have >$9,999,999"},
      {1e300, "You Have >$9,999,999"},
      {std::numeric_limits<double>::max(), "You Have >$9,999,999"},
      {-99999999.99, "You Have -$99999999.99"},
      {-100000000, "You Have <-$99999999"},
      {-1e300, "You Have <-$99999999"},
      {std::numeric_limits<double>::lowest(), "You Have <-$99999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DealGame d(c.bankroll);
    d.screen.FillRect(5, 0, 0, kScreenWidth, kScreenHeight);
    ShowMoney(*d.g);
    EXPECT_EQ(MoneyTextDiffers(d, c.text), 0);
    EXPECT_EQ(
        deal::CountPixels(deal::kMoneyBox, false, [&](int x, int y) { return d.Pixel(x, y) != 5; }),
        0)
        << "nothing outside the money box";
    // The text stands clear of the box's edges.
    for (int y = 154; y <= 185; ++y) {
      EXPECT_EQ(d.Pixel(457, y), 8);
      EXPECT_EQ(d.Pixel(593, y), 8);
    }
    EXPECT_EQ(d.g->s.core.Bankroll, c.bankroll) << "only the text is bounded";
  }
}

TEST(BettingMenu, TheScreenItDraws) {
  DealGame d(1234.5);
  d.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  GameState& s = d.g->s;
  // The screen as the menu waits for the first choice.
  Framebuffer waiting{};
  bool taken = false;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input ") != std::string::npos && !taken) {
      waiting = d.screen.Pixels();
      taken = true;
    }
  };
  Choose(d, kQuit);
  BettingMenu(*d.g);
  auto at = [&](int x, int y) { return waiting[y * kScreenWidth + x]; };

  // The card table: two framed panels and the divider at x 446.
  EXPECT_EQ(at(32, 100), 1) << "the screen outside the table";
  EXPECT_EQ(at(33, 10), 0) << "the upper panel's outline";
  EXPECT_EQ(at(606, 210), 0);
  EXPECT_EQ(at(33, 212), 0) << "the lower panel's outline";
  EXPECT_EQ(at(606, 339), 0);
  EXPECT_EQ(at(446, 100), 0) << "the divider, dark then light";
  EXPECT_EQ(at(447, 100), 15);
  EXPECT_EQ(at(70, 30), 3) << "the panel's fill";

  // The money panels: outlined, grey outside, the inner one on colour 2; the money text below.
  EXPECT_EQ(at(451, 100), 0);
  EXPECT_EQ(at(598, 100), 0);
  EXPECT_EQ(at(455, 160), 8);
  EXPECT_EQ(at(462, 100), 0) << "the inner panel raised: dark at the left";
  EXPECT_EQ(at(587, 100), 15) << "light at the right";
  EXPECT_EQ(at(470, 140), 2);
  EXPECT_EQ(facts::MoneyMisses(facts::IndexesOf(waiting), "You Have $1,234.50"), 0)
      << "You Have $1,234.50";

  // The title's grey face in its box.
  int face = 0;
  for (int y = 20; y <= 42; ++y) {
    for (int x = 119; x <= 419; ++x) face += at(x, y) == 8;
  }
  EXPECT_GT(face, 200);

  // The menu: its frame, and the twelve buttons two to a row from (158, 52)-(249, 73), 11 pixels
  // apart and rows 3 pixels apart, each caption centred on the button's face (colour 2) inside its
  // outline and bevel; and the whole menu as the golden picture shows it.
  const char* names[] = {"$.25",  "1 Ticket",  "$.50",  "2 Tickets", "$.75",    "3 Tickets",
                         "$1.00", "4 Tickets", "$1.25", "5 Tickets", "Options", "Quit"};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(names[i]);
    const int left = 158 + (i % 2) * (91 + 11), top = 52 + (i / 2) * (21 + 3);
    const deal::Box button{left, top, left + 91, top + 21};
    const deal::Box face_box{left + 2, top + 2, left + 89, top + 19};
    EXPECT_EQ(facts::CaptionMisses(facts::IndexesOf(waiting), button, face_box, names[i], 0, 2), 0);
    EXPECT_EQ(facts::LineMisses(facts::IndexesOf(waiting), left, top, left, top + 21, 0), 0)
        << "the outline's left line is whole";
  }
  EXPECT_EQ(golden::Differing(waiting, d.screen.Palette(), {150, 44, 359, 200}, "betting_menu"), 0)
      << "the menu";
  EXPECT_EQ(at(158, 60), 0) << "a button's outline";
  EXPECT_EQ(at(351, 193), 0) << "the last button's corner";

  // The four cards face down, each framed and with its click.
  EXPECT_EQ(s.draw.CardsFaceDown, 1);
  EXPECT_EQ(d.CountLog(" tone 100 10"), 4 + 1) << "four cards and the choice";

  // After Quit: the money shown again, the table area cleared, the card captions made.
  EXPECT_EQ(d.Pixel(61, 20), 3);
  EXPECT_EQ(d.Pixel(436, 203), 3);
  EXPECT_EQ(d.Pixel(200, 60), 3) << "the menu is gone";
}

TEST(BuildCardCaptions, SuitSymbolTwoSpacesAndTheValue) {
  DealGame d(100);
  Choose(d, kQuit);
  BettingMenu(*d.g);
  const List<Text>& c = d.g->s.draw.Captions;
  EXPECT_EQ(c.Count(), 52);
  EXPECT_EQ(c.Get(1).view(), "\xDA  2");
  EXPECT_EQ(c.Get(9).view(), "\xDA  10");
  EXPECT_EQ(c.Get(10).view(), "\xDA  Jack");
  EXPECT_EQ(c.Get(13).view(), "\xDA  Ace");
  EXPECT_EQ(c.Get(14).view(), "\xDB  2");
  EXPECT_EQ(c.Get(24).view(), "\xDB  Queen");
  EXPECT_EQ(c.Get(38).view(), "\xDC  King");
  EXPECT_EQ(c.Get(40).view(), "\xDD  2");
  EXPECT_EQ(c.Get(52).view(), "\xDD  Ace");
}

}  // namespace
}  // namespace talvo
