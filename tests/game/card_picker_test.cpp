// The card picker on the headless screen: the grid of card buttons and their hit rectangles, the
// suit rules of a pick, a move and a drop, the completion button and Ctrl+T, the keyboard's pointer
// moves, and the order in which a finished ticket hands its picks back.
#include "game/card_picker.h"
#include "flow/help_tips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "procs/text_helpers.h"
#include "state/game_state.h"
#include "test_game.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kUp, test_keys::kDown, test_keys::kLeft, test_keys::kRight, test_keys::kPgUp,
    test_keys::kPgDn, test_keys::kHome, test_keys::kEnd, test_keys::kTab, test_keys::kBackspace,
    test_keys::kEnter, test_keys::kCtrlT, test_keys::kLetterA;

constexpr int kTable = 3;       // the table's colour before the grid is drawn
constexpr int kButton = 2;      // face of a card button
constexpr int kMoneyPanel = 8;  // what the right part of the table showed before the first pick
constexpr std::array<int, 4> kColumnX{75, 156, 237, 318};

// The 52 card captions as the betting menu prepares them: suit symbol, two spaces, value.
void BuildCardCaptions(GameState& s) {
  static const char* const kValues[13] = {"2", "3",  "4",    "5",     "6",    "7",  "8",
                                          "9", "10", "Jack", "Queen", "King", "Ace"};
  for (int n = 1; n <= 52; ++n) {
    Text caption;
    caption += static_cast<char>(0xDA + (n - 1) / 13);
    caption += "  ";
    caption += kValues[(n - 1) % 13];
    s.draw.Captions.Put(n, caption);
  }
}

int CardX(int card) {
  return kColumnX[(card - 1) / 13];
}
int CardY(int card) {
  return 20 + 14 * ((card - 1) % 13);
}
int CaptionLength(int card) {
  static const int kLengths[13] = {4, 4, 4, 4, 4, 4, 4, 4, 5, 7, 8, 7, 6};
  return kLengths[(card - 1) % 13];
}
// Top of ticket t's row of pictures, the completion button 35 pixels below it.
constexpr int RowTop(int tickets, int ticket) {
  return 63 - 11 * (tickets - 1) + 22 * (ticket - 1);
}

class PickerTest : public ::testing::Test {
 protected:
  explicit PickerTest(HeadlessBackend::Options options = {}) : t(std::move(options)) {}

  void SetUp() override {
    GameState& s = t.g.s;
    CreateLists(s);
    BuildCardCaptions(s);
    t.Clear(kTable);
    t.screen.FillRect(kMoneyPanel, 451, 33, 148, 158);
    // As the game loop prepares a deal: the first card's button, the picker's limits.
    s.draw.Panel.left = 75;
    s.draw.Panel.top = 20;
    s.draw.Panel.right = 85;
    s.draw.Panel.bottom = 30;
    LayOutCardGrid(t.g);
    s.picker.LastCard = 52;
    s.picker.ButtonCount = 52;
    s.picker.FinishKey = -1;
    s.menu.Tickets = 1;
    s.picker.TicketNo = 1;
    s.picker.TicketsShown = 0;
    // Help off: the picking help would take the first key or click.
    s.core.HelpOff = 1;
    ResetTips(t.g);
  }

  GameState& s() { return t.g.s; }
  void Click(int card, int buttons = 1) {
    t.backend.AnswerPress(CardX(card) + 5, CardY(card) + 5, buttons);
  }
  void ClickAll(const std::vector<int16_t>& cards) {
    for (int16_t c : cards) Click(c);
  }
  // Runs the picker over the queued input: true when the ticket was finished, false when it was
  // still waiting for the player once the input had run out.
  bool RunPicker() {
    try {
      PickTicket(t.g);
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  std::vector<int16_t> Picks() {
    std::vector<int16_t> p;
    for (int i = 1; i <= 4; ++i) p.push_back(s().picker.Picks.Get(i));
    return p;
  }
  bool ToneLogged(const std::string& tone) {
    const auto& log = t.backend.Log();
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.size() >= tone.size() &&
             line.compare(line.size() - tone.size(), tone.size(), tone) == 0;
    });
  }
  // A card's button as drawn: raised, or sunken with the mark of a pick.
  void ExpectButton(int card, bool marked) {
    SCOPED_TRACE("card " + std::to_string(card));
    const int x = CardX(card), y = CardY(card);
    const int light = marked ? 0 : 15, dark = marked ? 15 : 0;
    EXPECT_EQ(t.Pixel(x + 5, y), light) << "top edge";
    EXPECT_EQ(t.Pixel(x, y + 5), light) << "left edge";
    EXPECT_EQ(t.Pixel(x + 5, y + 10), dark) << "bottom edge";
    EXPECT_EQ(t.Pixel(x + 10, y + 5), dark) << "right edge";
    for (int dy = 1; dy <= 9; ++dy) {
      for (int dx = 1; dx <= 9; ++dx) {
        const bool in_mark = marked && dx >= 2 && dx <= 7 && dy >= 2 && dy <= 7;
        ASSERT_EQ(t.Pixel(x + dx, y + dy), in_mark ? 0 : kButton)
            << "inside at +" << dx << ",+" << dy;
      }
    }
  }
  void ExpectMarks(const std::vector<int16_t>& picked) {
    for (int card = 1; card <= 52; ++card) {
      ExpectButton(card, std::find(picked.begin(), picked.end(), card) != picked.end());
    }
  }

  TestGame t;
};

// --- The grid -----------------------------------------------------------------------------------

TEST_F(PickerTest, HitRectanglesCoverEachButtonAndItsCaption) {
  ASSERT_EQ(s().picker.CardBtn.Count(), 52);
  for (int card = 1; card <= 52; ++card) {
    SCOPED_TRACE("card " + std::to_string(card));
    const int x = CardX(card), y = CardY(card);
    EXPECT_EQ(s().picker.CardBtn.Get(card), (Rect{x, y, x + 20 + 6 * CaptionLength(card), y + 11}));
  }
  // The corners named for the grid: the 2 of hearts at the top left, the Ace of spades at the
  // bottom of the last column.
  EXPECT_EQ(s().picker.CardBtn.Get(1).left, 75);
  EXPECT_EQ(s().picker.CardBtn.Get(1).top, 20);
  EXPECT_EQ(s().picker.CardBtn.Get(13).top, 188);
  EXPECT_EQ(s().picker.CardBtn.Get(52).left, 318);
  EXPECT_EQ(s().picker.CardBtn.Get(52).right, 374);
}

TEST_F(PickerTest, EveryButtonIsDrawnRaised) {
  ExpectMarks({});
}

TEST_F(PickerTest, CaptionsStandRightOfTheirButtons) {
  // The same captions drawn straight onto a second screen at their places, in the caption font.
  TestGame ref;
  ref.Clear(kTable);
  const Font* font = FindFont(kCaptionFontName);
  ASSERT_NE(font, nullptr);
  ref.screen.SetFont(font);
  WindowColors colors = ref.screen.GetWindowColors();
  colors[kWinText] = 0;
  ref.screen.SetWindowColors(colors);
  for (int card = 1; card <= 52; ++card) {
    ref.screen.DrawText(s().draw.Captions.Get(card).view(), CardX(card) + 20, CardY(card) - 1);
  }
  for (int card = 1; card <= 52; ++card) {
    SCOPED_TRACE("card " + std::to_string(card));
    const int left = CardX(card) + 11, right = CardX(card) + 20 + 6 * CaptionLength(card) + 3;
    const int top = CardY(card) - 1, bottom = CardY(card) + 12;
    int inked = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        ASSERT_EQ(t.Pixel(x, y), ref.Pixel(x, y)) << "at " << x << "," << y;
        if (t.Pixel(x, y) == 0) ++inked;
      }
    }
    EXPECT_GT(inked, 10) << "the caption is drawn";
  }
}

TEST_F(PickerTest, GridStaysInsideTheTableArea) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < 451; ++x) {
      if (x >= 61 && x <= 436 && y >= 19 && y <= 203) continue;
      ASSERT_EQ(t.Pixel(x, y), kTable) << "drawn outside at " << x << "," << y;
    }
  }
}

// --- The suit rules -----------------------------------------------------------------------------

struct SuitCase {
  const char* name;
  std::vector<int16_t> clicks;
  std::vector<int16_t> picks;  // ascending
};

class PickerSuitRules : public PickerTest, public ::testing::WithParamInterface<SuitCase> {};

TEST_P(PickerSuitRules, OneCardPerSuitKeptAscending) {
  const SuitCase& c = GetParam();
  ClickAll(c.clicks);
  EXPECT_FALSE(RunPicker()) << "the ticket ends only when it is finished";

  std::vector<int16_t> expected = c.picks;
  expected.resize(4, 0);
  EXPECT_EQ(Picks(), expected);
  EXPECT_EQ(s().picker.PickSlot, static_cast<int16_t>(c.picks.size() + 1));
  const bool complete = c.picks.size() == 4;
  EXPECT_EQ(s().picker.ButtonCount, complete ? 53 : 52);
  EXPECT_EQ(s().picker.FinishKey, complete ? 20 : -1);
  EXPECT_EQ(s().picker.CardBtn.Count(), complete ? 53 : 52) << "entry 53 only while complete";
  ExpectMarks(c.picks);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, PickerSuitRules,
    ::testing::Values(SuitCase{"APick", {19}, {19}},
                      SuitCase{"SevenThenQueenOfClubs", {19, 24}, {24}},
                      SuitCase{"SameCardTwice", {19, 19}, {}},
                      SuitCase{"DroppedThenPickedAgain", {19, 19, 19}, {19}},
                      SuitCase{"MovedAndBack", {1, 13, 1}, {1}},
                      SuitCase{"SpadesHeartsDiamondsClubs", {45, 3, 30, 17}, {3, 17, 30, 45}},
                      SuitCase{"MoveWhileComplete", {45, 3, 30, 17, 20}, {3, 20, 30, 45}},
                      SuitCase{"DropWhileComplete", {45, 3, 30, 17, 17}, {3, 30, 45}},
                      SuitCase{"DropTheFirstOfFour", {3, 17, 30, 45, 3}, {17, 30, 45}},
                      SuitCase{"DropTheLastOfFour", {3, 17, 30, 45, 45}, {3, 17, 30}},
                      SuitCase{"AceOfHeartsAndTwoOfClubs", {14, 13}, {13, 14}},
                      SuitCase{"AceOfClubsAndTwoOfDiamonds", {27, 26}, {26, 27}},
                      SuitCase{"AceOfDiamondsAndTwoOfSpades", {40, 39}, {39, 40}},
                      SuitCase{"TwoThenAceOfSpades", {40, 52}, {52}},
                      SuitCase{"AceThenTwoOfHearts", {13, 1}, {1}},
                      SuitCase{"FourAces", {52, 39, 26, 13}, {13, 26, 39, 52}}),
    [](const ::testing::TestParamInfo<SuitCase>& info) { return std::string(info.param.name); });

TEST_F(PickerTest, RightButtonPicksLikeTheLeft) {
  Click(19, 2);
  Click(24, 2);
  Click(40, 2);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{24, 40, 0, 0}));
  ExpectMarks({24, 40});
}

TEST_F(PickerTest, ClickOnACaptionPicksItsCard) {
  // The last pixel of the Queen of diamonds' caption rectangle, and the first of the 10 of spades'.
  t.backend.AnswerPress(237 + 20 + 6 * 8, CardY(37) + 11);
  t.backend.AnswerPress(318, CardY(48));
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{37, 48, 0, 0}));
}

TEST_F(PickerTest, ClicksAndEnterOutsideEveryButtonChangeNothing) {
  Click(5);
  const std::vector<std::pair<int, int>> misses{
      {74, 25},                   // just left of the 2 of hearts
      {75 + 20 + 6 * 4 + 1, 25},  // just right of its caption
      {80, 19},                   // above the top row
      {80, 32},                   // the gap between two rows
      {150, 188 + 12},            // below the Ace of hearts
      {525, RowTop(1, 1) + 43},   // where the completion button would be
      {0, 0}};
  for (auto [x, y] : misses) t.backend.AnswerPress(x, y);
  t.backend.PushMove(150, 100);
  t.backend.PushKey(kEnter);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{5, 0, 0, 0}));
  EXPECT_EQ(s().picker.HitButton, 5);
  ExpectMarks({5});
}

TEST_F(PickerTest, EnterPicksTheCardUnderThePointer) {
  t.backend.PushMove(CardX(33) + 30, CardY(33) + 3);  // on the caption of the 8 of diamonds
  t.backend.PushKey(kEnter);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{33, 0, 0, 0}));
}

TEST_F(PickerTest, OtherKeysAndCtrlTDoNothingWhileASuitIsUnpicked) {
  ClickAll({3, 17, 30});
  t.backend.PushKey(kCtrlT);
  t.backend.PushKey(kLetterA);
  t.backend.AnswerPress(100, 340, 4);  // a third mouse button
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{3, 17, 30, 0}));
  EXPECT_EQ(s().picker.ButtonCount, 52);
}

TEST_F(PickerTest, SortKeepsThePicksAscendingWhateverTheOrder) {
  const std::array<int16_t, 4> cards{7, 22, 31, 50};
  for (int n = 0; n <= 4; ++n) {
    std::array<int16_t, 4> order = cards;
    do {
      std::vector<int16_t> start(order.begin(), order.begin() + n);
      s().picker.Picks.Create(4);
      for (int i = 0; i < n; ++i) s().picker.Picks.Put(i + 1, start[i]);
      SortPicks(t.g);
      std::vector<int16_t> expected(start);
      std::sort(expected.begin(), expected.end());
      expected.resize(4, 0);
      EXPECT_EQ(Picks(), expected) << "from " << ::testing::PrintToString(start);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// --- The area at the right and the ticket's row ----------------------------------------------

TEST_F(PickerTest, FirstPickOfTheDealClearsTheMoneyDisplayOnce) {
  EXPECT_EQ(t.Pixel(455, 40), kMoneyPanel);
  Click(2);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(451, 33), kButton);
  EXPECT_EQ(t.Pixel(598, 190), kButton);
  EXPECT_EQ(s().picker.TicketsShown, 1);

  t.screen.FillRect(kMoneyPanel, 451, 33, 5, 5);
  Click(20);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(453, 35), kMoneyPanel) << "later picks leave it";
}

TEST_F(PickerTest, DropAndMoveClearTheTicketsRow) {
  const int r = RowTop(1, 1);
  ClickAll({2, 20});
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(585, r + 5), kButton);
  Click(20);  // dropped: the row is painted over and drawn again with one card
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(585, r + 5), kTable);
  EXPECT_EQ(t.Pixel(459, r + 5), kButton) << "only the row";

  t.screen.FillRect(kButton, 460, r, 131, 96);
  Click(5);  // moved within hearts
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(585, r + 5), kTable);
}

// --- The completion button ----------------------------------------------------------------------

struct PlaceCase {
  int tickets, ticket;
};

class PickerCompletionPlace : public PickerTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PickerCompletionPlace, LiesAcrossTheTicketsRow) {
  const PlaceCase& c = GetParam();
  s().menu.Tickets = static_cast<int16_t>(c.tickets);
  s().picker.TicketNo = static_cast<int16_t>(c.ticket);
  const int r = RowTop(c.tickets, c.ticket);
  ClickAll({48, 9, 35, 18});
  EXPECT_FALSE(RunPicker());

  EXPECT_TRUE(ToneLogged("tone 600 25")) << "the alert beep";
  EXPECT_EQ(s().picker.CardBtn.Get(53), (Rect{462, r + 37, 588, r + 57}));
  EXPECT_EQ(t.screen.MouseX(), 525);
  EXPECT_EQ(t.screen.MouseY(), r + 43);

  // Outline, two raised rings, the face.
  EXPECT_EQ(t.Pixel(500, r + 35), 0);
  EXPECT_EQ(t.Pixel(460, r + 47), 0);
  EXPECT_EQ(t.Pixel(500, r + 59), 0);
  EXPECT_EQ(t.Pixel(590, r + 47), 0);
  for (int ring = 1; ring <= 2; ++ring) {
    SCOPED_TRACE("ring " + std::to_string(ring));
    EXPECT_EQ(t.Pixel(500, r + 35 + ring), 15);
    EXPECT_EQ(t.Pixel(460 + ring, r + 47), 15);
    EXPECT_EQ(t.Pixel(500, r + 59 - ring), 0);
    EXPECT_EQ(t.Pixel(590 - ring, r + 47), 0);
  }

  // The caption "Ticket n", centred on the face: compare with it drawn there on a second screen.
  TestGame ref;
  ref.Clear(kButton);
  ref.screen.SetFont(FindFont(kCaptionFontName));
  WindowColors colors = ref.screen.GetWindowColors();
  colors[kWinText] = 0;
  ref.screen.SetWindowColors(colors);
  const std::string label = "\xB3icket " + std::to_string(c.ticket);
  EXPECT_EQ(s().picker.TicketLabel, label.c_str());
  ref.screen.DrawText(label, 462 + 63 - 3 * static_cast<int>(label.size()), r + 37 + 10 - 6);
  int inked = 0;
  for (int y = r + 39; y <= r + 55; ++y) {
    for (int x = 464; x <= 586; ++x) {
      ASSERT_EQ(t.Pixel(x, y), ref.Pixel(x, y)) << "at " << x << "," << y;
      if (t.Pixel(x, y) == 0) ++inked;
    }
  }
  EXPECT_GT(inked, 20);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickerCompletionPlace,
                         ::testing::Values(PlaceCase{1, 1}, PlaceCase{2, 1}, PlaceCase{2, 2},
                                           PlaceCase{5, 1}, PlaceCase{5, 3}, PlaceCase{5, 5}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           return std::to_string(info.param.tickets) + "Tickets_Ticket" +
                                  std::to_string(info.param.ticket);
                         });

TEST_F(PickerTest, DroppingAPickTakesTheButtonAwayAndPickingAgainBringsItBack) {
  const int r = RowTop(1, 1);
  ClickAll({4, 17, 30, 43});
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(t.Pixel(585, r + 47), kButton);

  Click(30);
  t.backend.PushMove(100, 300);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(s().picker.ButtonCount, 52);
  EXPECT_EQ(s().picker.CardBtn.Count(), 52);
  EXPECT_EQ(s().picker.CardBtn.Get(53), Rect{}) << "nothing left of its box";
  EXPECT_EQ(t.Pixel(585, r + 47), kTable) << "the button is painted over";
  EXPECT_EQ(t.screen.MouseX(), 100) << "the pointer stays where it was";

  Click(35);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(s().picker.ButtonCount, 53);
  EXPECT_EQ(s().picker.CardBtn.Get(53).top, r + 37);
  EXPECT_EQ(t.screen.MouseX(), 525);
  EXPECT_EQ(t.screen.MouseY(), r + 43);
  EXPECT_EQ(t.Pixel(585, r + 47), kButton);
}

struct FinishCase {
  const char* name;
  std::vector<int16_t> picks;  // clicked first
  Key key;                     // then this key, or (scan 0) a click at (x, y)
  int x, y, buttons;
  bool finishes;
};

class PickerFinishing : public PickerTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(PickerFinishing, OnlyTheCompletionButtonOrCtrlTEndsAFullTicket) {
  const FinishCase& c = GetParam();
  ClickAll(c.picks);
  if (c.key.scan != 0) {
    t.backend.PushKey(c.key);
  } else {
    t.backend.AnswerPress(c.x, c.y, c.buttons);
  }
  EXPECT_EQ(RunPicker(), c.finishes);
  std::vector<int16_t> expected = c.picks;
  std::sort(expected.begin(), expected.end());
  expected.resize(4, 0);
  EXPECT_EQ(Picks(), expected) << "finishing changes no pick";
  if (c.finishes) {
    EXPECT_EQ(s().picker.ButtonCount, 53);
    EXPECT_EQ(s().picker.FinishKey, 20);
  }
}

constexpr int kButtonTop = RowTop(1, 1) + 37;  // the face of ticket 1's completion button

INSTANTIATE_TEST_SUITE_P(
    Finish, PickerFinishing,
    ::testing::Values(
        FinishCase{"ClickOnTheButton", {50, 11, 25, 38}, {}, 525, kButtonTop + 6, 1, true},
        FinishCase{"RightClickOnTheButton", {50, 11, 25, 38}, {}, 462, kButtonTop, 2, true},
        FinishCase{
            "ClickOnItsLowerRightCorner", {50, 11, 25, 38}, {}, 588, kButtonTop + 20, 1, true},
        FinishCase{"ClickOnItsOutline", {50, 11, 25, 38}, {}, 460, kButtonTop - 2, 1, false},
        FinishCase{"ClickOnItsBevel", {50, 11, 25, 38}, {}, 461, kButtonTop + 5, 1, false},
        FinishCase{"EnterWhereThePointerWasPut", {50, 11, 25, 38}, kEnter, 0, 0, 0, true},
        FinishCase{"CtrlT", {50, 11, 25, 38}, kCtrlT, 0, 0, 0, true},
        FinishCase{"CtrlTWithThreeSuits", {50, 11, 25}, kCtrlT, 0, 0, 0, false},
        FinishCase{"AnotherKey", {50, 11, 25, 38}, kLetterA, 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

TEST_F(PickerTest, ChoosingTheButtonEndsTheTicketOnItsHit) {
  ClickAll({1, 14, 27, 40});
  t.backend.AnswerPress(525, kButtonTop + 6);
  ASSERT_TRUE(RunPicker());
  EXPECT_EQ(s().picker.HitButton, 53);
  ExpectMarks({1, 14, 27, 40});
}

// With help on, the picking help comes first, in its window over the table at (176,64)-(479,295);
// its "X" closes it, the table comes back and the picking goes on as usual. Seen once, it does
// not come again.
TEST_F(PickerTest, WithHelpOnThePickingHelpComesFirstAndOnce) {
  s().core.HelpOff = 0;
  ResetTips(t.g);
  std::vector<uint8_t> before;
  for (int x = 176; x <= 479; ++x) before.push_back(t.Pixel(x, 200));
  // What the screen shows at the moment each click is taken.
  std::vector<std::pair<std::string, uint8_t>> seen;
  t.backend.on_log = [&](const std::string& line) {
    if (line.find("input click") != std::string::npos) seen.emplace_back(line, t.Pixel(180, 70));
  };
  t.backend.AnswerPress(176 + 278, 64 + 208);  // the help window's "X"
  ClickAll({1, 14, 27, 40});
  t.backend.AnswerKey(kCtrlT);
  ASSERT_TRUE(RunPicker());
  t.backend.on_log = nullptr;
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].second, 2) << "the help window's title band is up when the X is taken";
  EXPECT_NE(seen[1].second, 2) << "and gone before the first pick";
  EXPECT_EQ(s().help.TipShown.Get(5), 1);
  EXPECT_EQ(Picks(), (std::vector<int16_t>{1, 14, 27, 40}));
  for (int x = 176; x <= 479; ++x) {
    if (x >= 75 && x <= 436) continue;  // the grid's own buttons may have changed
    ASSERT_EQ(t.Pixel(x, 200), before[x - 176]) << "the table came back at " << x;
  }

  // A second ticket: no help window, the first click picks.
  s().picker.Picks.Put(1, 0);
  s().picker.Picks.Put(2, 0);
  s().picker.Picks.Put(3, 0);
  s().picker.Picks.Put(4, 0);
  ClickAll({2, 15, 28, 41});
  t.backend.PushKey(kCtrlT);
  ASSERT_TRUE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{2, 15, 28, 41}));
}

TEST_F(PickerTest, CtrlTEndsTheTicketLikeTheButton) {
  ClickAll({1, 14, 27, 40});
  t.backend.PushKey(kCtrlT);
  ASSERT_TRUE(RunPicker());
  EXPECT_EQ(s().picker.HitButton, 40) << "the last card hit";
}

TEST_F(PickerTest, AFinishedTicketReturnsItsPicksInSuitOrder) {
  // Every order of picking the four suits, with a move in between.
  std::array<int16_t, 4> order{8, 16, 29, 51};  // hearts, clubs, diamonds, spades
  int runs = 0;
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    s().picker.Picks.Create(4);
    s().picker.ButtonCount = 52;
    s().picker.FinishKey = -1;
    s().picker.TicketsShown = 0;
    ClickAll({order[0], order[1]});
    Click(static_cast<int16_t>(order[1] == 51 ? 52 : order[1] + 1));  // moved within its suit
    Click(order[1]);                                                  // and back
    ClickAll({order[2], order[3]});
    t.backend.PushKey(kCtrlT);
    ASSERT_TRUE(RunPicker());
    EXPECT_EQ(Picks(), (std::vector<int16_t>{8, 16, 29, 51}));
    EXPECT_EQ(s().picker.PickSlot, 5);
    // Unmark for the next round, as the game loop does after a ticket.
    for (int16_t card : order) {
      SelectCardButton(t.g, card);
      DrawCardButton(t.g, true);
    }
    ++runs;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(runs, 24);
}

// --- The keyboard -------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  int16_t from;   // CursorButton before the key
  bool complete;  // four picks, the completion button shown
  Key key;
  int16_t to;
};

class PickerKeys : public PickerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickerKeys, MoveThePointerFromButtonToButton) {
  const KeyCase& c = GetParam();
  s().picker.CursorButton = c.from;
  if (c.complete) ClickAll({6, 19, 32, 45});
  t.backend.PushKey(c.key);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(s().picker.CursorButton, c.to);
  if (c.to == 53) {
    EXPECT_EQ(t.screen.MouseX(), 525);
    EXPECT_EQ(t.screen.MouseY(), RowTop(1, 1) + 43);
  } else {
    EXPECT_EQ(t.screen.MouseX(), CardX(c.to) + 5);
    EXPECT_EQ(t.screen.MouseY(), CardY(c.to) + 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, PickerKeys,
    ::testing::Values(
        KeyCase{"DownWithinASuit", 5, false, kDown, 6},
        KeyCase{"DownIntoTheNextSuit", 13, false, kDown, 14}, KeyCase{"PgDn", 5, false, kPgDn, 6},
        KeyCase{"Tab", 5, false, kTab, 6}, KeyCase{"UpIntoTheSuitBefore", 14, false, kUp, 13},
        KeyCase{"PgUp", 9, false, kPgUp, 8}, KeyCase{"Backspace", 9, false, kBackspace, 8},
        KeyCase{"UpOnCardOne", 1, false, kUp, 1}, KeyCase{"PgUpOnCardOne", 1, false, kPgUp, 1},
        KeyCase{"BackspaceOnCardOne", 1, false, kBackspace, 1},
        KeyCase{"RightToTheNextSuit", 1, false, kRight, 14},
        KeyCase{"RightOnTheTwoOfSpades", 40, false, kRight, 1},
        KeyCase{"RightOnTheAceOfSpades", 52, false, kRight, 13},
        KeyCase{"RightOnTheTwoOfSpadesWhileComplete", 40, true, kRight, 1},
        KeyCase{"LeftFromTheCompletionButton", 53, true, kLeft, 40},
        KeyCase{"LeftOnTheAceOfHearts", 13, false, kLeft, 52},
        KeyCase{"LeftOnTheTwoOfHearts", 1, false, kLeft, 40},
        KeyCase{"LeftToTheSuitBefore", 20, false, kLeft, 7}, KeyCase{"Home", 37, false, kHome, 1},
        KeyCase{"EndWhileIncomplete", 3, false, kEnd, 52},
        KeyCase{"EndWhileComplete", 3, true, kEnd, 53},
        KeyCase{"DownOnTheAceOfSpadesWhileIncomplete", 52, false, kDown, 1},
        KeyCase{"DownOnTheAceOfSpadesWhileComplete", 52, true, kDown, 53},
        KeyCase{"DownOnTheCompletionButton", 53, true, kDown, 1},
        KeyCase{"UpFromTheCompletionButton", 53, true, kUp, 52},
        KeyCase{"StaleCompletionButtonOnTheNextTicket", 53, false, kLetterA, 1},
        KeyCase{"OtherKeyGoesBackToTheCursor", 17, false, kLetterA, 17},
        KeyCase{"OtherKeyBeforeTheKeyboardWasUsed", 0, false, kLetterA, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Without a mouse: the emulated pointer that the picker switches on follows the keys, and Enter
// picks what it stands on.
class PickerKeyboardOnly : public PickerTest {
 protected:
  PickerKeyboardOnly() : PickerTest(WithoutMouse()) {}
};

TEST_F(PickerKeyboardOnly, AWholeTicketWithTheKeys) {
  for (Key k : {kDown, kDown, kEnter,            // 3 of hearts
                kRight, kEnter,                  // 3 of clubs
                kDown, kDown, kRight, kEnter,    // 5 of diamonds
                kLeft, kLeft, kLeft, kEnter}) {  // 5 of spades
    t.backend.PushKey(k);
  }
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{2, 15, 30, 43}));
  EXPECT_EQ(t.screen.MouseX(), 525) << "the pointer waits on the completion button";
  t.backend.PushKey(kEnter);
  ASSERT_TRUE(RunPicker());
  EXPECT_EQ(s().picker.HitButton, 53);
}

TEST_F(PickerKeyboardOnly, TheEmulatedPointerFollowsTheKeys) {
  // Until the picker switches it on, the driver has no pointer to move.
  EXPECT_EQ(t.screen.MouseX(), 0);
  t.backend.PushKey(kHome);
  t.backend.PushKey(kEnter);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(Picks(), (std::vector<int16_t>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace talvo
