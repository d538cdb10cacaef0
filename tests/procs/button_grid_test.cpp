// The button grid: layout, drawing, the choice by mouse, Tab and Enter, and the flash.
#include "procs/button_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "state/game.h"
#include "state/game_state.h"
#include "test_keys.h"

namespace talvo {
namespace {

constexpr int kBackground = 9;
constexpr int16_t kCaptionColor = 14;

using test_keys::kTab, test_keys::kEnter, test_keys::kEsc, test_keys::kDown, test_keys::kUp,
    test_keys::kLeft, test_keys::kRight, test_keys::kShiftTab;

// The headless backend with a hook that runs each time the game asks for input: the test's way to
// look at the screen and the pointer while the grid is waiting.
class HookedBackend : public HeadlessBackend {
 public:
  explicit HookedBackend(Options options) : HeadlessBackend({}, std::move(options)) {}
  std::function<void()> before_input;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override {
    if (before_input) before_input();
    return HeadlessBackend::NextInput(filter, deadline_ms);
  }
};

HeadlessBackend::Options WithMouse(bool mouse) {
  HeadlessBackend::Options o;
  o.mouse = mouse;
  return o;
}

// The look of the betting menu's buttons: raised, two rings, grey with a light and a dark edge,
// outlined in black.
struct GridGame {
  explicit GridGame(bool mouse = true)
      : backend(WithMouse(mouse)),
        screen(backend),
        rt(screen, std::filesystem::temp_directory_path()),
        g(rt) {
    CreateLists(g.s);
    screen.FillRect(kBackground, 0, 0, kScreenWidth, kScreenHeight);
    SetTextColor(g.screen, kCaptionColor);
    PackCellStyle({.style = 0,
                   .depth = 2,
                   .fill_color = 7,
                   .shadow_color = 8,
                   .light_color = 15,
                   .outline = 1,
                   .outline_color = 0,
                   .corners = 0},
                  style);
    for (int i = 1; i <= 12; ++i) g.s.draw.Captions.Put(i, Text("$" + std::to_string(i)));
  }

  // The twelve-cell menu: two columns from (20,40)-(120,60), gaps 11 and 3.
  int16_t Run(int16_t count, int16_t wait, std::vector<int16_t> pressed = {}) {
    int16_t chosen = -7;
    RunButtonGrid(g.ForProcs(), style, count, g.s.draw.Captions, 20, 40, 120, 60, 2, 11, 3, chosen,
                  wait, pressed);
    return chosen;
  }

  uint8_t Pixel(int x, int y) const { return screen.PixelAt(x, y); }
  std::pair<int, int> Pointer() const { return {screen.MouseX(), screen.MouseY()}; }

  HookedBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
  Text style;
};

// Cell i of the twelve-cell menu.
Rect MenuCell(int i) {
  const int col = (i - 1) % 2, row = (i - 1) / 2;
  return Rect{20 + 111 * col, 40 + 23 * row, 120 + 111 * col, 60 + 23 * row};
}

std::pair<int, int> Centre(const Rect& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The same cell drawn by hand: the bevelled box, then the caption centred in the ring's inside;
// style 1 is the cell pressed in.
void DrawCellByHand(Game& g, const Rect& r, const Text& caption, int16_t style = 0) {
  DrawBevelBox(g.screen, r.left, r.top, r.right, r.bottom,
               {.outline = 1,
                .style = style,
                .depth = 2,
                .outline_color = 0,
                .fill_color = 7,
                .shadow_color = 8,
                .light_color = 15,
                .corners = 0});
  DrawCenteredCaption(g.screen, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2, caption, 0, 0);
}

size_t Count(const Framebuffer& fb, const Rect& r, int color) {
  size_t n = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) n += fb[y * kScreenWidth + x] == color;
  return n;
}

bool SameArea(const Framebuffer& a, const Framebuffer& b, const Rect& r) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (a[y * kScreenWidth + x] != b[y * kScreenWidth + x]) return false;
  return true;
}

// --- PackCellStyle
// --------------------------------------------------------------------------------

TEST(PackCellStyle, WritesEightNumbersEachFollowedByASemicolon) {
  struct Case {
    CellStyle cell;  // in the text's order
    const char* old_text;
    const char* expected;
  };
  const Case cases[] = {
      {{0, 1, 16, 7, 15, 0, 0, 0}, "", "0;1;16;7;15;0;0;0;"},
      {{1, 1, 2, 7, 15, 1, 0, 0}, "old text is thrown away", "1;1;2;7;15;1;0;0;"},
      {{-1, 32767, -32768, 0, 0, 0, 0, 9}, "x", "-1;32767;-32768;0;0;0;0;9;"},
  };
  for (const Case& c : cases) {
    Text text(c.old_text);
    PackCellStyle(c.cell, text);
    EXPECT_EQ(std::string(text.view()), c.expected);
  }
}

// --- Layout and drawing
// ------------------------------------------------------------------------------

TEST(RunButtonGrid, LaysOutTwelveCellsInTwoColumns) {
  GridGame t;
  EXPECT_EQ(t.Run(12, 0), 0) << "without waiting nothing is chosen";

  // The cells the betting menu relies on, by their outline corners and the gaps around them.
  struct Cell {
    int i;
    Rect box;
  };
  for (const Cell& c :
       {Cell{2, {131, 40, 231, 60}}, Cell{3, {20, 63, 120, 83}}, Cell{12, {131, 155, 231, 175}}}) {
    SCOPED_TRACE("cell " + std::to_string(c.i));
    EXPECT_EQ(MenuCell(c.i), c.box);
    for (auto [x, y] : {std::pair{c.box.left, c.box.top},
                        {c.box.right, c.box.top},
                        {c.box.left, c.box.bottom},
                        {c.box.right, c.box.bottom}}) {
      EXPECT_EQ(t.Pixel(x, y), 0) << "outline at " << x << "," << y;
    }
    EXPECT_EQ(t.Pixel(c.box.left - 1, c.box.top + 5), kBackground);
    EXPECT_EQ(t.Pixel(c.box.right + 1, c.box.top + 5), kBackground);
    EXPECT_EQ(t.Pixel(c.box.left + 5, c.box.top - 1), kBackground);
    EXPECT_EQ(t.Pixel(c.box.left + 5, c.box.bottom + 1), kBackground);
  }

  // Every cell exactly as the bevel and caption procedures draw it, and nothing else.
  GridGame ref;
  for (int i = 1; i <= 12; ++i) DrawCellByHand(ref.g, MenuCell(i), ref.g.s.draw.Captions.Get(i));
  EXPECT_EQ(t.screen.Pixels(), ref.screen.Pixels());
  EXPECT_GT(Count(t.screen.Pixels(), MenuCell(12), kCaptionColor), 0u) << "caption \"$12\" shown";

  EXPECT_EQ(t.backend.NowMs(), 0u);
  EXPECT_TRUE(t.backend.Log().empty()) << "wait 0 reads no input";
}

TEST(RunButtonGrid, CountZeroDrawsNothing) {
  GridGame t;
  const Framebuffer before = t.screen.Pixels();
  EXPECT_EQ(t.Run(0, 0), 0);
  EXPECT_EQ(t.screen.Pixels(), before);
}

TEST(RunButtonGrid, CellsBeyondTheCaptionListShowNoCaption) {
  GridGame t;
  t.g.s.draw.Captions.Create(52);
  for (int i = 1; i <= 3; ++i) t.g.s.draw.Captions.Put(i, Text("Cap"));
  t.Run(5, 0);
  for (int i = 1; i <= 5; ++i) {
    const size_t ink = Count(t.screen.Pixels(), MenuCell(i), kCaptionColor);
    if (i <= 3) {
      EXPECT_GT(ink, 0u) << "cell " << i;
    } else {
      EXPECT_EQ(ink, 0u) << "cell " << i;
      EXPECT_EQ(t.Pixel(70, MenuCell(i).top + 10), 7) << "cell " << i << " is drawn, only empty";
    }
  }
}

TEST(RunButtonGrid, CaptionIsCutAtTheInnerBoxRightAndBottomOnly) {
  GridGame t;
  t.g.s.draw.Captions.Put(1, Text("A CAPTION FAR WIDER THAN ITS CELL"));
  int16_t chosen = 1;
  // One cell (100,100)-(140,114), two rings: the caption may reach (138,112) and no further.
  RunButtonGrid(t.g.ForProcs(), t.style, 1, t.g.s.draw.Captions, 100, 100, 140, 114, 1, 0, 0,
                chosen, 0);
  int leftmost = kScreenWidth;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (t.Pixel(x, y) != kCaptionColor) continue;
      EXPECT_LE(x, 138) << "ink right of the inner box at " << x << "," << y;
      EXPECT_LE(y, 112) << "ink below the inner box at " << x << "," << y;
      leftmost = std::min(leftmost, x);
    }
  }
  EXPECT_LT(leftmost, 100) << "a wide caption starts left of the cell, centred on it";
}

TEST(RunButtonGrid, StyleTextIsReadUpToTheLastSemicolonAndOnlyEightValuesCount) {
  GridGame packed, longer, none;
  packed.Run(4, 0);
  longer.style = Text("0;2;7;8;15;1;0;0;5;5;5;5;5;5;5;5;5;5;");
  longer.Run(4, 0);
  EXPECT_EQ(longer.screen.Pixels(), packed.screen.Pixels());

  none.style = Text("0,2,7,8,15,1,0,0");  // no semicolon: every value 0, so no outline, no rings
  none.Run(4, 0);
  EXPECT_EQ(none.Pixel(20, 40), kBackground);
  EXPECT_EQ(none.Pixel(21, 41), kBackground);
  EXPECT_GT(Count(none.screen.Pixels(), MenuCell(1), kCaptionColor), 0u) << "the caption still";
}

// --- The choice ----------------------------------------------------------------------------------

struct ChoiceCase {
  const char* what;
  std::vector<std::function<void(HeadlessBackend&)>> inputs;
  int chosen;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.what;
}

auto Key_(Key k) {
  return [k](HeadlessBackend& b) { b.PushKey(k); };
}
auto Click(int x, int y, int buttons = 1) {
  return [=](HeadlessBackend& b) { b.PushPress(x, y, buttons); };
}
auto Move(int x, int y) {
  return [=](HeadlessBackend& b) { b.PushMove(x, y); };
}

class Choices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choices, PickTheCellUnderThePointer) {
  const ChoiceCase& c = GetParam();
  GridGame t;
  for (const auto& push : c.inputs) push(t.backend);
  EXPECT_EQ(t.Run(12, 1), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    RunButtonGrid, Choices,
    ::testing::Values(
        ChoiceCase{"Enter with the pointer over cell 5", {Move(70, 96), Key_(kEnter)}, 5},
        ChoiceCase{"a click on cell 5", {Click(70, 96)}, 5},
        ChoiceCase{"a right click on cell 5", {Click(70, 96, 2)}, 5},
        ChoiceCase{"a click on the last pixel of cell 5", {Click(120, 106)}, 5},
        ChoiceCase{"a click on the first pixel of cell 12", {Click(131, 155)}, 12},
        ChoiceCase{"clicks in the gaps and beside the grid are ignored",
                   {Click(125, 50), Click(70, 61), Click(70, 62), Click(232, 50), Click(300, 300),
                    Click(181, 50)},
                   2},
        ChoiceCase{"Enter with the pointer beside every cell is ignored",
                   {Key_(kEnter), Click(181, 50)},
                   2},
        ChoiceCase{"both buttons at once are ignored", {Click(70, 96, 3), Click(181, 50)}, 2},
        ChoiceCase{"other keys are ignored, even with the pointer on a cell",
                   {Move(70, 96), Key_(Key{30, 'a'}), Key_(kEsc), Key_(kDown), Click(181, 50)},
                   2}));

TEST(RunButtonGrid, PointerAtXZeroNeverPicks) {
  GridGame t;
  // Two cells (0,0)-(50,20) and (55,0)-(105,20): the first one covers x = 0.
  t.backend.PushPress(0, 10);
  t.backend.PushMove(0, 10);
  t.backend.PushKey(kEnter);
  t.backend.PushPress(80, 10);
  int16_t chosen = 0;
  RunButtonGrid(t.g.ForProcs(), t.style, 2, t.g.s.draw.Captions, 0, 0, 50, 20, 2, 5, 0, chosen, 1);
  EXPECT_EQ(chosen, 2);
}

TEST(RunButtonGrid, TabWalksTheCellsAndCarriesOnInTheNextCall) {
  GridGame t;
  std::vector<std::pair<int, int>> seen;  // the pointer each time the grid asks for input
  t.backend.before_input = [&] { seen.push_back(t.Pointer()); };

  // First call, three cells: the first Tab of the run goes to cell 1, then 2, 3, and round to 1.
  for (int i = 0; i < 4; ++i) t.backend.PushKey(kTab);
  t.backend.PushKey(kEnter);
  EXPECT_EQ(t.Run(3, 1), 1);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1], Centre(MenuCell(1)));
  EXPECT_EQ(seen[2], Centre(MenuCell(2)));
  EXPECT_EQ(seen[3], Centre(MenuCell(3)));
  EXPECT_EQ(seen[4], Centre(MenuCell(1)));

  // A later call goes on from there: cell 2, 3, 4, 5 of twelve.
  for (int i = 0; i < 4; ++i) t.backend.PushKey(kTab);
  t.backend.PushKey(kEnter);
  EXPECT_EQ(t.Run(12, 1), 5);
  EXPECT_EQ(t.Pointer(), Centre(MenuCell(5)));

  // The next Tab would go to cell 6, beyond a three-cell grid: it starts again at cell 1.
  t.backend.PushKey(kTab);
  t.backend.PushKey(kEnter);
  EXPECT_EQ(t.Run(3, 1), 1);
  EXPECT_EQ(t.g.procs.grid_tab_position, 2);
}

// The arrows move the pointer to the cell beside the one it is on, round the grid's ends; from
// anywhere else they go where Tab would. Tab goes on from the cell they reached.
TEST(RunButtonGrid, TheArrowsMoveThePointerToTheNeighbouringCell) {
  const struct {
    const char* what;
    int from;  // the cell the pointer is on first (0: on none)
    std::vector<Key> keys;
    int to;
  } cases[] = {
      {"Right", 3, {kRight}, 4},
      {"Left", 3, {kLeft}, 2},
      {"Shift+Tab", 3, {kShiftTab}, 2},
      {"Down a row", 3, {kDown}, 5},
      {"Up a row", 3, {kUp}, 1},
      {"Down from the last row, round to the first", 11, {kDown}, 1},
      {"Up from the first row, round to the last", 2, {kUp}, 12},
      {"Left from the first cell, round to the last", 1, {kLeft}, 12},
      {"Right from the last cell, round to the first", 12, {kRight}, 1},
      {"Down twice, then Tab on from there", 3, {kDown, kDown, kTab}, 8},
      {"off the cells: where Tab goes (the first Tab of the run: cell 1)", 0, {kDown}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GridGame t;
    const auto [x, y] = c.from == 0 ? std::pair<int, int>{300, 300} : Centre(MenuCell(c.from));
    t.screen.MoveMouse(x, y);
    for (const Key& k : c.keys) t.backend.PushKey(k);
    t.backend.PushKey(kEnter);
    EXPECT_EQ(t.Run(12, 1), c.to);
    EXPECT_EQ(t.Pointer(), Centre(MenuCell(c.to)));
  }
}

// Cells chosen before are drawn pressed in, the others as the style says; the flash of a pressed
// cell ends with it pressed in again.
TEST(RunButtonGrid, PressedCellsAreDrawnPressedIn) {
  GridGame t;
  t.Run(12, 0, {3, 8});
  GridGame hand;
  for (int i = 1; i <= 12; ++i) {
    DrawCellByHand(hand.g, MenuCell(i), hand.g.s.draw.Captions.Get(i), i == 3 || i == 8 ? 1 : 0);
  }
  for (int i = 1; i <= 12; ++i) {
    EXPECT_TRUE(SameArea(t.screen.Pixels(), hand.screen.Pixels(), MenuCell(i))) << "cell " << i;
  }
  const auto [x, y] = Centre(MenuCell(3));
  t.backend.PushPress(x, y);
  EXPECT_EQ(t.Run(12, 1, {3}), 3);
  EXPECT_TRUE(SameArea(t.screen.Pixels(), hand.screen.Pixels(), MenuCell(3)))
      << "pressed in again after the flash";
}

TEST(RunButtonGrid, TabAndEnterWorkWithoutAMouse) {
  GridGame t(/*mouse=*/false);
  t.backend.PushPress(70, 96);  // no mouse: a click cannot come
  t.backend.PushKey(kTab);
  t.backend.PushKey(kTab);
  t.backend.PushKey(kEnter);
  EXPECT_EQ(t.Run(12, 1), 2);
  EXPECT_TRUE(t.screen.PointerVisible()) << "the driver's own pointer is on";
}

TEST(RunButtonGrid, CellsDrawnAgainComeOutAsDrawnAnew) {
  // A grid's cells are drawn once and then put down as they came out: over another screen, in
  // another caption colour, in another frame, with a caption too wide for its cell, each time as
  // the cells drawn anew (a bevel observer has every bevel drawn each time).
  struct Round {
    int16_t caption_color;
    Rect frame;
    const char* first_caption;
  } rounds[] = {
      {kCaptionColor, kScreenRect, "$1"},
      {kCaptionColor, kScreenRect, "$1"},
      {3, kScreenRect, "$1"},
      {kCaptionColor, {7, 5, 639, 349}, "$1"},
      {kCaptionColor, kScreenRect, "$1,000,000.00 and more"},
  };
  int round = 0;
  for (const Round& r : rounds) {
    SCOPED_TRACE(testing::Message() << "round " << ++round);
    GridGame drawn, anew;
    for (GridGame* t : {&drawn, &anew}) {
      for (int x = 0; x < kScreenWidth; ++x)
        t->screen.FillRect((x + round) % 16, x, 0, 1, kScreenHeight);
      SetTextColor(t->screen, r.caption_color);
      t->screen.SetFrame(r.frame);
      t->g.s.draw.Captions.Put(1, Text(r.first_caption));
    }
    drawn.Run(12, 0, {4});
    SetBevelObserver([](const Screen&, const BevelDraw&) {});
    anew.Run(12, 0, {4});
    SetBevelObserver({});
    ASSERT_EQ(drawn.screen.Pixels(), anew.screen.Pixels());
  }
}

TEST(RunButtonGrid, TheFlashRedrawsOnlyTheChosenCellAndEndsAsItBegan) {
  GridGame drawn;
  drawn.Run(12, 0);
  const Framebuffer as_drawn = drawn.screen.Pixels();

  GridGame t;
  // While the grid waits, everything is painted over: whatever shows a cell afterwards was drawn
  // after the choice.
  bool painted = false;
  t.backend.before_input = [&] {
    if (!painted) t.screen.FillRect(5, 0, 0, kScreenWidth, kScreenHeight);
    painted = true;
  };
  t.backend.PushPress(70, 96);
  EXPECT_EQ(t.Run(12, 1), 5);

  const Framebuffer& after = t.screen.Pixels();
  EXPECT_TRUE(SameArea(after, as_drawn, MenuCell(5))) << "cell 5 shows its first look again";
  for (int i = 1; i <= 12; ++i) {
    if (i == 5) continue;
    const Rect r = MenuCell(i);
    EXPECT_EQ(Count(after, r, 5),
              static_cast<size_t>((r.right - r.left + 1) * (r.bottom - r.top + 1)))
        << "cell " << i << " not redrawn";
  }
  // The flash takes no time of its own: after the click nothing is waited or sounded.
  ASSERT_FALSE(t.backend.Log().empty());
  EXPECT_NE(t.backend.Log().back().find("input click 70 96"), std::string::npos);
  EXPECT_EQ(t.backend.NowMs(), 0u);
}

}  // namespace
}  // namespace talvo
