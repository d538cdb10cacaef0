/*
 * Calls the palette, glyph mode and mouse procedures on a game's screen and reads the outcome back
 * from the screen object. The palette tests also look at the framebuffer, and one at the backend's
 * log, to tell a change of colours from a redraw. Each test builds its own TestGame, so limits,
 * visibility and palette do not carry over.
 */
#include "procs/palette_mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "procs/bevel_boxes.h"
#include "test_game.h"

namespace talvo {
namespace {

// Narrows to 8 bits without masking to six, so it suits expected values that already lie in 0 to
// 63.
EgaPalette AsPalette(const std::array<int16_t, 16>& values) {
  EgaPalette p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(values[i]);
  return p;
}

// Builds the text the backend logs for a palette: the word, then the sixteen values in decimal,
// each after a space.
std::string PaletteLogLine(const EgaPalette& p) {
  std::string line = "palette";
  for (uint8_t v : p) line += " " + std::to_string(v);
  return line;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The length is compared first; with a longer tail the unsigned subtraction would wrap round.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// --- SetEgaPalette -------------------------------------------------------------------------------

TEST(SetEgaPalette, StandardValuesGiveTheUsualColours) {
  TestGame t;
  uint8_t result = 0;
  SetEgaPalette(t.g.screen, std::array<int16_t, 16>{}, result);  // start from something else
  SetEgaPalette(t.g.screen, kStandardEgaPalette, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(t.screen.Palette(), AsPalette(kStandardEgaPalette));
  // 20 is 16 + 4: bit 2 gives red 0xAA, bit 4 gives green 0x55, and no blue bit is set.
  const Rgb brown = EgaToRgb(t.screen.Palette()[6]);  // colour 6 from value 20
  EXPECT_EQ(brown.r, 0xAA);
  EXPECT_EQ(brown.g, 0x55);
  EXPECT_EQ(brown.b, 0x00);
  const Rgb white = EgaToRgb(t.screen.Palette()[15]);
  // A channel holds at most 0xFF, so this sum is reached only if all three are full.
  EXPECT_EQ(white.r + white.g + white.b, 3 * 0xFF);
  // And the display was told.
  ASSERT_FALSE(t.backend.Log().empty());
  EXPECT_TRUE(EndsWith(t.backend.Log().back(), PaletteLogLine(AsPalette(kStandardEgaPalette))));
}

TEST(SetEgaPalette, BlackThenStandardAgainRestoresTheScreenWithoutRedrawing) {
  TestGame t;
  uint8_t result = 0;
  SetEgaPalette(t.g.screen, kStandardEgaPalette, result);
  DrawBevelBox(t.g.screen, 100, 50, 300, 200,
               {.outline = 1,
                .style = 0,
                .depth = 2,
                .outline_color = 1,
                .fill_color = 3,
                .shadow_color = 0,
                .light_color = 15,
                .corners = 0});
  DrawGrooveLine(t.g.screen, 20, 250, 600, 260, 14, 6, 0, 1);
  // A copy of the colour numbers, to compare with the screen after each palette change. The
  // palette alters what a number looks like, not the numbers stored.
  const Framebuffer drawn = t.screen.Pixels();

  SetEgaPalette(t.g.screen, std::array<int16_t, 16>{}, result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(t.screen.Pixels() == drawn);
  for (uint8_t v : t.screen.Palette()) EXPECT_EQ(v, 0);  // every colour number shows black

  SetEgaPalette(t.g.screen, kStandardEgaPalette, result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(t.screen.Pixels() == drawn);
  EXPECT_EQ(t.screen.Palette(), AsPalette(kStandardEgaPalette));
}

TEST(SetEgaPalette, UsesTheLowSixBitsOfEachValue) {
  TestGame t;
  std::array<int16_t, 16> values{};
  // 0x1C0 is 7 * 64, so its low six bits are zero and entry 9, set to 0x1C9, must come out as 9.
  // The -1 below has all bits set and gives 63.
  for (int i = 0; i < 16; ++i) values[i] = static_cast<int16_t>(0x1C0 + i);  // high bits set
  values[5] = -1;
  uint8_t result = 0;
  SetEgaPalette(t.g.screen, values, result);
  EXPECT_EQ(result, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.screen.Palette()[i], i == 5 ? 63 : i) << i;
}

// --- SetDriverTextFlag ---------------------------------------------------------------------------

TEST(SetDriverTextFlag, SetsTheGlyphModeToNMinusOne) {
  TestGame t;
  const struct {
    int16_t n;
    int mode;
  } cases[] = {{2, 1}, {1, 0}, {0, 255}, {257, 0}};
  for (const auto& c : cases) {
    SetDriverTextFlag(t.g.screen, c.n);
    EXPECT_EQ(t.screen.GlyphMode(), c.mode) << "n = " << c.n;
  }
}

// --- Mouse ---------------------------------------------------------------------------------------

struct Point {
  int x, y;
};

// Gives the position the screen reports after the move, which may differ from the one asked for.
Point MovedTo(TestGame& t, int16_t x, int16_t y) {
  MouseMoveTo(t.g.screen, x, y);
  return Point{t.screen.MouseX(), t.screen.MouseY()};
}

TEST(Mouse, LimitConfinesAndUnlimitReachesEveryCornerAgain) {
  TestGame t;                                 // with a mouse
  MouseLimit(t.g.screen, 200, 300, 100, 50);  // bottom, right, top, left
  // In the same order as corners: a move to a screen corner must end at the matching corner of the
  // limits, so (639, 0) becomes (300, 100).
  const Point corners_limited[] = {{50, 100}, {300, 100}, {50, 200}, {300, 200}};
  const Point corners[] = {{0, 0}, {639, 0}, {0, 349}, {639, 349}};
  for (int i = 0; i < 4; ++i) {
    const Point p =
        MovedTo(t, static_cast<int16_t>(corners[i].x), static_cast<int16_t>(corners[i].y));
    EXPECT_EQ(p.x, corners_limited[i].x) << "corner " << i;
    EXPECT_EQ(p.y, corners_limited[i].y) << "corner " << i;
  }
  const Point inside = MovedTo(t, 120, 150);
  EXPECT_EQ(inside.x, 120);
  EXPECT_EQ(inside.y, 150);

  MouseUnlimit(t.g.screen);
  for (const Point& c : corners) {
    const Point p = MovedTo(t, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(Mouse, WithoutAMouseTheEmulatedPointerIsClampedToTheScreen) {
  TestGame t(WithoutMouse());
  MouseEnable(t.g.screen, 2);
  // A limit of 20 is set and lifted again; had it stayed, x would end at 20 instead of 639.
  MouseLimit(t.g.screen, 20, 20, 0, 0);
  MouseUnlimit(t.g.screen);
  const Point p = MovedTo(t, 700, 10);
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 10);
}

// MouseEnable with 2 turns the emulated pointer on and with 1 turns it off. While it is off, moves
// do not count.
TEST(Mouse, WithoutAMouseAndTheEmulationOffThePointerStaysAtOrigin) {
  TestGame t(WithoutMouse());
  MouseEnable(t.g.screen, 1);
  MouseUnlimit(t.g.screen);
  const Point p = MovedTo(t, 700, 10);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  // Switched on, it counts; switched off again, the position reads as the origin.
  MouseEnable(t.g.screen, 2);
  EXPECT_EQ(MovedTo(t, 30, 40).x, 30);
  MouseEnable(t.g.screen, 1);
  EXPECT_EQ(t.screen.MouseX(), 0);
  EXPECT_EQ(t.screen.MouseY(), 0);
}

// Hiding remembers one earlier state, not a count. After a single hide that state is "visible", so
// restoring shows the pointer.
TEST(Mouse, RestoreBringsBackTheVisibilityTheLastHideRemembered) {
  TestGame t;
  ASSERT_TRUE(t.screen.PointerVisible());
  t.screen.HideMouse();
  ASSERT_FALSE(t.screen.PointerVisible());
  MouseRestore(t.g.screen);
  EXPECT_TRUE(t.screen.PointerVisible());

  // Hidden twice: the second hide remembered "hidden".
  t.screen.HideMouse();
  t.screen.HideMouse();
  MouseRestore(t.g.screen);
  EXPECT_FALSE(t.screen.PointerVisible());
}

}  // namespace
}  // namespace talvo
