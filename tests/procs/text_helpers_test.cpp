/*
 * Checks the text procedures by their visible results: pixels on a headless screen for captions,
 * boxed text and colour, and the contents of an 80-byte Text for lengths and formatted numbers.
 * Most placement tests build two separate TestGame objects, draw through the procedure in one and
 * directly through Screen in the other, then compare the pixels. The text colour has to be set
 * before drawing in both, since the drawing calls take no colour. The number tests are tables of
 * cases in which the old text of the target, the width and the flags together decide the result.
 */
#include "procs/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_game.h"

namespace talvo {
namespace {

// The tests that compare glyph positions assert that this is not null before drawing, because a
// null font passed to DrawTextInBox selects the system font, whose glyphs would give a misleading
// mismatch.
const Font* CaptionFontOrNull() {
  return FindFont("KVLSystem GU 8");
}

int CountColor(const TestGame& t, int color) {
  int n = 0;
  for (uint8_t p : t.screen.Pixels()) n += p == color;
  return n;
}

// --- DrawCenteredCaption -------------------------------------------------------------------------

struct CaptionCase {
  // Becomes part of the test's name through the lambda at the instantiation, so it must be unique
  // within the table and hold only letters, digits and underscores.
  const char* name;
  int16_t left, top, right, bottom;
  const char* text;
  // Added after centring: TenChars lands at 119,55, so a shift of -3,-2 gives 116,53.
  int16_t dx, dy;
  int expect_x, expect_y;  // where the caption's top-left corner must land
};

// Cases print by name in test listings.
void PrintTo(const CaptionCase& c, std::ostream* os) {
  *os << c.name;
}

class CenteredCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CenteredCaption, LandsWhereTheGlyphsOfTheCaptionFontPutIt) {
  const CaptionCase& c = GetParam();
  const Font* font = CaptionFontOrNull();
  ASSERT_NE(font, nullptr);

  TestGame drawn;
  SetTextColor(drawn.g.screen, 14);
  DrawCenteredCaption(drawn.g.screen, c.left, c.top, c.right, c.bottom, Text(c.text), c.dx, c.dy);

  // The same text put down by the screen itself at the expected corner, cut at the box's right and
  // bottom edges.
  TestGame ref;
  // SetWindowColors takes the whole set, so the current one is read, one entry is changed and all
  // are written back. Going round SetTextColor keeps the reference independent of the procedures
  // under test.
  WindowColors colors = ref.screen.GetWindowColors();
  colors[kWinText] = 14;
  ref.screen.SetWindowColors(colors);
  ref.screen.SetFont(font);
  // The clip starts at the screen's corner, not at the box's left and top, because a caption wider
  // than its box keeps the part that sticks out on the left.
  ref.screen.SetClipRect(0, 0, c.right, c.bottom);
  ref.screen.DrawText(c.text, c.expect_x, c.expect_y);

  // Two blank screens would compare equal, so the reference must have drawn something for the next
  // check to mean anything.
  ASSERT_GT(CountColor(ref, 14), 0) << "the caption font draws nothing";
  EXPECT_TRUE(drawn.screen.Pixels() == ref.screen.Pixels());
}

// The corner is x = floor((right - left) / 2) - 3 * length + left + dx and y = floor((bottom -
// top) / 2) + top - 6 + dy. OneChar gives 5 - 3 + 0 = 2 and 5 + 0 - 6 = -1, so it starts one row
// above the screen. WiderThanBox gives 19 - 30 + 100 = 89, 11 pixels left of its box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CenteredCaption,
    ::testing::Values(
        // floor(99 / 2) - 30 + 100 = 119, floor(23 / 2) + 50 - 6 = 55
        CaptionCase{"TenChars", 100, 50, 199, 73, "ABCDEFGHIJ", 0, 0, 119, 55},
        CaptionCase{"Moved", 100, 50, 199, 73, "ABCDEFGHIJ", 2, 1, 121, 56},
        CaptionCase{"MovedBack", 100, 50, 199, 73, "ABCDEFGHIJ", -3, -2, 116, 53},
        // An odd half width loses its half pixel to the left and top.
        CaptionCase{"OddSizes", 101, 50, 200, 74, "Quit", 0, 0, 138, 56},
        CaptionCase{"OneChar", 0, 0, 10, 10, "A", 0, 0, 2, -1},
        // Wider than its box: starts left of it, cut only at the right edge.
        CaptionCase{"WiderThanBox", 100, 50, 139, 73, "ABCDEFGHIJ", 0, 0, 89, 55}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CenteredCaptionShift, DxDyMoveEveryPixelOfTheCaption) {
  TestGame plain, moved;
  SetTextColor(plain.g.screen, 15);
  SetTextColor(moved.g.screen, 15);
  const Text caption("ABCDEFGHIJ");
  DrawCenteredCaption(plain.g.screen, 100, 50, 199, 73, caption, 0, 0);
  DrawCenteredCaption(moved.g.screen, 100, 50, 199, 73, caption, 2, 1);
  int lit = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Pixels in the first two columns and the first row have no source pixel on the plain
      // screen, so they must keep the background 0.
      const int expected = (x >= 2 && y >= 1) ? plain.Pixel(x - 2, y - 1) : 0;
      ASSERT_EQ(moved.Pixel(x, y), expected) << "at " << x << "," << y;
      // Counted from the unmoved caption, so the check after the loops fails if nothing was drawn
      // and the comparison held only between empty screens.
      lit += expected == 15;
    }
  }
  EXPECT_GT(lit, 0);
}

TEST(CenteredCaptionWide, StartsLeftOfTheBoxAndIsCutAtItsRightEdge) {
  TestGame t;
  SetTextColor(t.g.screen, 15);
  DrawCenteredCaption(t.g.screen, 100, 50, 139, 73, Text("ABCDEFGHIJ"), 0, 0);
  int left_of_box = 0, right_of_box = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (t.Pixel(x, y) != 15) continue;
      left_of_box += x < 100;
      // Column 139 still belongs to the box: the right edge is inclusive.
      right_of_box += x > 139;
    }
  }
  EXPECT_GT(left_of_box, 0);
  EXPECT_EQ(right_of_box, 0);
}

TEST(CenteredCaptionCopy, UsesAllEightyBytesOfTheCallersText) {
  // A caption whose 80 bytes hold no terminator measures 80: centring reckons 240 pixels for half
  // of it and starts far left of the box.
  const Font* font = CaptionFontOrNull();
  ASSERT_NE(font, nullptr);
  Text full;
  // Overwrites the terminator too. A procedure that forced one into the last byte would measure 79
  // and start at 149 - 237 + 300 = 212 instead of 209.
  std::memset(full.raw(), 'H', Text::kBytes);
  TestGame t;
  SetTextColor(t.g.screen, 15);
  DrawCenteredCaption(t.g.screen, 300, 50, 599, 73, full, 0, 0);  // x = 149 - 240 + 300 = 209

  TestGame ref;
  WindowColors colors = ref.screen.GetWindowColors();
  colors[kWinText] = 15;
  ref.screen.SetWindowColors(colors);
  ref.screen.SetFont(font);
  ref.screen.SetClipRect(0, 0, 599, 73);
  ref.screen.DrawText(std::string(80, 'H'), 209, 55);
  EXPECT_TRUE(t.screen.Pixels() == ref.screen.Pixels());
}

// --- DrawTextInBox -------------------------------------------------------------------------------

TEST(DrawTextInBox, CutsTheTextAtTheRightAndBottomEdgesOfTheBox) {
  const Font* font = CaptionFontOrNull();
  ASSERT_NE(font, nullptr);
  const char* kText = "WWWWWWWWWWWWWWWW";
  constexpr int kRight = 80, kBottom = 105;

  TestGame ref;  // the whole text
  SetTextColor(ref.g.screen, 12);
  ref.screen.SetFont(font);
  ref.screen.DrawText(kText, 50, 100);

  TestGame t;
  SetTextColor(t.g.screen, 12);
  // The box is passed as bottom, right, top, left, the reverse of DrawCenteredCaption's order; the
  // text's corner is x 50, y 100, as in the reference.
  DrawTextInBox(t.g.screen, font, kBottom, kRight, 100, 50, Text(kText));

  int cut_right = 0, cut_below = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x <= kRight && y <= kBottom;
      const int expected = inside ? ref.Pixel(x, y) : 0;
      ASSERT_EQ(t.Pixel(x, y), expected) << "at " << x << "," << y;
      // A pixel beyond both edges counts as cut on the right, so cut_below holds only pixels in
      // columns up to kRight and proves the bottom cut by itself.
      if (!inside && ref.Pixel(x, y) == 12) (x > kRight ? cut_right : cut_below)++;
    }
  }
  // The box really cut something on both sides.
  EXPECT_GT(cut_right, 0);
  EXPECT_GT(cut_below, 0);
}

TEST(DrawTextInBox, EmptyTextDrawsNothing) {
  TestGame t;
  t.Clear(9);
  // A copy, not a reference, so that later drawing cannot change what it is compared with.
  const Framebuffer before = t.screen.Pixels();
  DrawTextInBox(t.g.screen, CaptionFontOrNull(), 349, 639, 10, 10, Text(""));
  DrawCenteredCaption(t.g.screen, 0, 0, 639, 349, Text(""), 0, 0);
  EXPECT_TRUE(t.screen.Pixels() == before);
}

TEST(DrawTextInBox, DrawsTransparentlyInTheTextColourWhateverTheGlyphMode) {
  // The system font with glyph mode 0 would put its cells down inverted; the procedure draws in
  // mode 1: glyph pixels in the text colour, the background kept between them.
  TestGame t;
  t.Clear(9);
  SetTextColor(t.g.screen, 14);
  t.screen.SetGlyphMode(0);
  DrawTextInBox(t.g.screen, nullptr, 349, 639, 10, 10, Text("AB"));
  int text = 0, background = 0, other = 0;
  // Covers the two 8 by 8 cells of "AB" from 10,10. Any colour but 14 and 9 inside them, such as a
  // filled cell background, lands in other.
  for (int y = 10; y < 18; ++y) {
    for (int x = 10; x < 26; ++x) {
      const uint8_t p = t.Pixel(x, y);
      (p == 14 ? text : p == 9 ? background : other)++;
    }
  }
  EXPECT_GT(text, 0);
  EXPECT_GT(background, 0);
  EXPECT_EQ(other, 0);
}

class DrawTextInBoxLeaves : public ::testing::TestWithParam<int> {};

TEST_P(DrawTextInBoxLeaves, SystemFontNoClipAndTheGlyphModeAsItWas) {
  const Font* font = CaptionFontOrNull();
  ASSERT_NE(font, nullptr);
  TestGame t;
  t.screen.SetGlyphMode(GetParam());
  DrawTextInBox(t.g.screen, font, 20, 20, 0, 0, Text("x"));
  EXPECT_EQ(t.screen.GlyphMode(), GetParam());
  EXPECT_EQ(&t.screen.CurrentFont(), &SystemFont());
  EXPECT_EQ(t.screen.TextAttribute(), 0);
  // The box above ended at 20,20, so if its clip were still set this fill of the last screen pixel
  // would be cut away and the pixel would not read 7.
  t.screen.FillRect(7, 639, 349, 1, 1);  // no clip rectangle left behind
  EXPECT_EQ(t.Pixel(639, 349), 7);
}

// The procedure itself draws in mode 1, so only 0 and 5 can show that the earlier mode is put
// back.
INSTANTIATE_TEST_SUITE_P(GlyphModes, DrawTextInBoxLeaves, ::testing::Values(0, 1, 5));

// --- SetTextColor --------------------------------------------------------------------------------

TEST(SetTextColor, ChangesOnlyTheThirdWindowColour) {
  TestGame t;
  // Eight different values, so a write to the wrong entry or a shifted set shows in the
  // comparison.
  t.screen.SetWindowColors(WindowColors{1, 2, 3, 4, 5, 6, 7, 8});
  SetTextColor(t.g.screen, 12);
  EXPECT_EQ(t.screen.GetWindowColors(), (WindowColors{1, 2, 12, 4, 5, 6, 7, 8}));
  EXPECT_EQ(t.screen.TextColor(), 12);
}

// --- TextLength ----------------------------------------------------------------------------------

TEST(TextLength, CountsUpToTheTerminatorAndAtMostEighty) {
  // Starts at a value no text can have, so a call that left the result unwritten would fail.
  int16_t length = -1;
  TextLength(Text(""), length);
  EXPECT_EQ(length, 0);
  TextLength(Text("Quit"), length);
  EXPECT_EQ(length, 4);

  Text with_break;
  // Six bytes: the five characters and the terminator.
  std::memcpy(with_break.raw(), "AB\rCD", 6);  // a line break is a character like any other
  TextLength(with_break, length);
  EXPECT_EQ(length, 5);

  Text full;
  std::memset(full.raw(), 'x', Text::kBytes);
  TextLength(full, length);
  EXPECT_EQ(length, 80);
}

// --- FormatInt and FormatReal --------------------------------------------------------------------

struct IntCase {
  const char* name;
  int16_t number;
  const char* target;
  int16_t width, flags;
  std::string expected;
};

// Cases print by name in test listings.
void PrintTo(const IntCase& c, std::ostream* os) {
  *os << c.name;
}

class FormatIntCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(FormatIntCases, RewritesTheTarget) {
  const IntCase& c = GetParam();
  TestGame t;
  Text target(c.target);
  FormatInt(c.number, target, c.width, 1, c.flags);
  EXPECT_EQ(std::string(target.view()), c.expected);
}

// Width is the 1-based position where the number starts; gaps before it fill with spaces, and
// widths outside 1 to 79 write nothing. With flag 1 the number ends at width - 1 instead: 42 at
// width 6 starts at 6 - 2 = 4 and replaces "de" in "abcdefgh". A start below 1 is raised to 1, as
// for the six characters of -12345.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatIntCases,
    ::testing::Values(IntCase{"IntoEmpty", 7, "", 1, 0, "7"},
                      IntCase{"OldCharactersBeyondRemain", 7, "123", 1, 0, "723"},
                      IntCase{"LongerThanTarget", 1234, "99", 1, 0, "1234"},
                      IntCase{"Negative", -32768, "", 1, 0, "-32768"},
                      IntCase{"WidthZeroLeavesTarget", 7, "abc", 0, 0, "abc"},
                      IntCase{"Width80LeavesTarget", 7, "abc", 80, 0, "abc"},
                      IntCase{"WidthAbove80LeavesTarget", 7, "abc", 200, 0, "abc"},
                      IntCase{"PaddedToWidthMinusOne", 42, "", 6, 0, "     42"},
                      IntCase{"WrittenAtPositionWidth", 7, "abcdefgh", 4, 0, "abc7efgh"},
                      IntCase{"RightAligned", 42, "", 6, 1, "   42"},
                      IntCase{"RightAlignedOverOldText", 42, "abcdefgh", 6, 1, "abc42fgh"},
                      IntCase{"RightAlignedTooLongStartsAtOne", -12345, "", 6, 1, "-12345"},
                      // The copy stops where a text ends: 79 characters.
                      IntCase{"CutAt79", -12345, "", 79, 0, std::string(78, ' ') + "-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RealCase {
  const char* name;
  double number;
  int16_t width, digits, flags;
  std::string expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// RealCase.
void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.name;
}

class FormatRealCases : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatRealCases, WritesNumbersAndMoney) {
  const RealCase& c = GetParam();
  TestGame t;
  Text target;
  FormatReal(c.number, target, c.width, c.digits, c.flags);
  EXPECT_EQ(std::string(target.view()), c.expected);
}

// The flags add up: 1 aligns right, 2 puts in commas, 4 puts a dollar sign after any minus. So 6
// is money with commas, and 5 is money aligned right: "$12.50" has 6 characters, starts at 10 - 6
// = 4 and follows three spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRealCases,
    ::testing::Values(RealCase{"Plain", 2.5, 1, 1, 0, "2.5"},
                      RealCase{"Money", 12.5, 1, 2, 4, "$12.50"},
                      RealCase{"MoneyBelowOne", 0.25, 1, 2, 4, "$0.25"},
                      RealCase{"MoneyNegative", -3.5, 1, 2, 4, "-$3.50"},
                      RealCase{"MoneyWithoutCommas", 1234.5, 1, 2, 4, "$1234.50"},
                      RealCase{"MoneyAndCommas", 1234.5, 1, 2, 6, "$1,234.50"},
                      RealCase{"MoneyAndCommasLarger", 12345.75, 1, 2, 6, "$12,345.75"},
                      RealCase{"MoneyRightAligned", 12.5, 10, 2, 5, "   $12.50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatReal, GameClearsTheTargetBetweenUses) {
  // How the screens use it: clear, format with width 1, use, clear again.
  TestGame t;
  Text word;
  FormatReal(1234.5, word, 1, 2, 6);
  EXPECT_EQ(std::string(word.view()), "$1,234.50");
  // The next number is shorter than the last one. Characters left over from "$1,234.50" would turn
  // "$0.50" into "$0.504.50".
  word = "";
  FormatReal(0.5, word, 1, 2, 4);
  EXPECT_EQ(std::string(word.view()), "$0.50");
}

}  // namespace
}  // namespace talvo
