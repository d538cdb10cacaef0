#include "procs/bevel_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_game.h"

namespace talvo {
namespace {

// Must stay different from every colour the tests draw with (0, 1, 3, 4, 7, 8 and 15), or a
// wrongly painted pixel would pass as untouched.
constexpr int kBackground = 9;  // what the screen showed before: "left as it was"

using Ring = Rect;

// Checks the colours of one ring: the middle of each edge and the four corners.
void ExpectRing(const TestGame& t, const Ring& r, int top_left_color, int bottom_right_color,
                int top_left_corner, int bottom_right_corner, const std::string& what) {
  // The same eight checks run for ring after ring, so the trace is what tells which ring a failure
  // belongs to.
  SCOPED_TRACE(what);
  // The middles stand for whole edges. For kBox they are x = 130 and y = 70. A ring needs at least
  // three pixels each way, otherwise a middle falls on a corner and is compared with the wrong
  // colour.
  const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  EXPECT_EQ(t.Pixel(mx, r.top), top_left_color) << "top edge";
  EXPECT_EQ(t.Pixel(r.left, my), top_left_color) << "left edge";
  EXPECT_EQ(t.Pixel(mx, r.bottom), bottom_right_color) << "bottom edge";
  EXPECT_EQ(t.Pixel(r.right, my), bottom_right_color) << "right edge";
  EXPECT_EQ(t.Pixel(r.left, r.top), top_left_corner) << "top-left corner";
  EXPECT_EQ(t.Pixel(r.right, r.top), bottom_right_color) << "top-right corner (right edge)";
  EXPECT_EQ(t.Pixel(r.left, r.bottom), bottom_right_color) << "bottom-left corner (bottom edge)";
  EXPECT_EQ(t.Pixel(r.right, r.bottom), bottom_right_corner) << "bottom-right corner";
}

// ASSERT stops at the first wrong pixel, which avoids thousands of messages for one bad fill. It
// returns from this helper only, so the calling test goes on. A rectangle with right < left or
// bottom < top has no pixels and passes.
void ExpectArea(const TestGame& t, const Ring& r, int color, const std::string& what) {
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      ASSERT_EQ(t.Pixel(x, y), color) << what << " at " << x << "," << y;
    }
  }
}

// Only the pixels inside the rectangle may differ from the background.
void ExpectNothingOutside(const TestGame& t, const Ring& r) {
  // Scans the full screen and skips the pixels of r, edges included. With an empty r nothing is
  // skipped, so the whole screen must still be background.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) continue;
      ASSERT_EQ(t.Pixel(x, y), kBackground) << "drawn outside at " << x << "," << y;
    }
  }
}

// Moves all four sides in by k: kBox with k = 1 becomes (101,51)-(159,89). There is no clamping,
// so a large k gives an empty rectangle, for which ExpectArea checks nothing.
Ring Inset(const Ring& r, int k) {
  return {r.left + k, r.top + k, r.right - k, r.bottom - k};
}

// --- DrawBevelBox --------------------------------------------------------------------------------

struct BevelCase {
  const char* name;
  // The table below fills these by position, so reordering or inserting a field shifts the meaning
  // of every row.
  int16_t outline, style, depth, fill, shadow, light, corners;
  // Zero when depth is zero or negative; then the inside check starts directly within the outline.
  int rings;           // rings expected, the first one pixel inside the box
  int top_left_color;  // of every ring's top and left edges
  int bottom_right_color;
  bool fill_corners;  // top-left and bottom-right pixels of each ring in the fill colour
  int inside;         // colour inside the innermost ring
};

// Measures 61 by 41 pixels, which leaves a real inside even after three rings: inset 4 is
// (104,54)-(156,86).
constexpr Ring kBox{100, 50, 160, 90};
constexpr int16_t kOutlineColor = 1;

// Cases print by name in test listings.
void PrintTo(const BevelCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state of its own; each case builds a fresh TestGame, so no pixels carry over from one
// row to the next.
class BevelBoxCases : public ::testing::TestWithParam<BevelCase> {};

TEST_P(BevelBoxCases, DrawsOutlineRingsFillAndCorners) {
  const BevelCase& c = GetParam();
  TestGame t;
  t.Clear(kBackground);
  DrawBevelBox(t.g.screen, kBox.left, kBox.top, kBox.right, kBox.bottom,
               {.outline = c.outline,
                .style = c.style,
                .depth = c.depth,
                .outline_color = kOutlineColor,
                .fill_color = c.fill,
                .shadow_color = c.shadow,
                .light_color = c.light,
                .corners = c.corners});

  // Without an outline the box's own edge must stay background; the rings do not move out to take
  // its place.
  if (c.outline == 1) {
    ExpectRing(t, kBox, kOutlineColor, kOutlineColor, kOutlineColor, kOutlineColor, "outline");
  } else {
    ExpectRing(t, kBox, kBackground, kBackground, kBackground, kBackground, "no outline");
  }
  // Ring 0 would be the outline, so counting starts at 1. With no rings the loop is skipped and
  // only the inside is checked.
  for (int k = 1; k <= c.rings; ++k) {
    // With the corners flag in effect, two pixels of each ring take the fill colour. In
    // TwoRingsCorners the top edge is 15 but the top-left pixel is 3.
    const int tl_corner = c.fill_corners ? c.fill : c.top_left_color;
    const int br_corner = c.fill_corners ? c.fill : c.bottom_right_color;
    ExpectRing(t, Inset(kBox, k), c.top_left_color, c.bottom_right_color, tl_corner, br_corner,
               "ring " + std::to_string(k));
  }
  // Starts just within the last ring: two rings give inset 3, (103,53)-(157,87).
  ExpectArea(t, Inset(kBox, c.rings + 1), c.inside, "inside");
  ExpectNothingOutside(t, kBox);
}

// Each row lists the seven style inputs first, then the five expectations. Style 0 puts the light
// colour on the top and left, style 1 the shadow colour. The last argument makes the case name
// part of the test name, so names must be unique and contain only characters that GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, BevelBoxCases,
    ::testing::Values(
        // Depth 0: only the outline, nothing filled whatever the fill colour.
        BevelCase{"OutlineOnly", 1, 0, 0, 3, 0, 15, 1, 0, 0, 0, false, kBackground},
        BevelCase{"DepthNegative", 1, 0, -2, 3, 0, 15, 0, 0, 0, 0, false, kBackground},
        BevelCase{"RaisedOneRing", 1, 0, 1, 3, 0, 15, 0, 1, 15, 0, false, 3},
        // With depth 1 the corners flag has no effect.
        BevelCase{"OneRingCornersFlag", 1, 0, 1, 3, 0, 15, 1, 1, 15, 0, false, 3},
        BevelCase{"RaisedTwoRings", 1, 0, 2, 3, 0, 15, 0, 2, 15, 0, false, 3},
        BevelCase{"TwoRingsCorners", 1, 0, 2, 3, 0, 15, 1, 2, 15, 0, true, 3},
        // With fill 16 the corners flag has no effect either, and the inside stays.
        BevelCase{"TwoRingsCornersNoFill", 1, 0, 2, 16, 0, 15, 1, 2, 15, 0, false, kBackground},
        // Three rings, the outermost one pixel inside the box, the inside left as it was.
        BevelCase{"ThreeRingsNoFill", 0, 0, 3, 16, 0, 15, 0, 3, 15, 0, false, kBackground},
        BevelCase{"ThreeRingsCorners", 0, 0, 3, 7, 0, 15, 1, 3, 15, 0, true, 7},
        // Sunken: the two colours change places, their names stay.
        BevelCase{"SunkenSwapsColours", 1, 1, 2, 3, 15, 0, 0, 2, 15, 0, false, 3},
        BevelCase{"Sunken", 0, 1, 1, 3, 0, 15, 0, 1, 0, 15, false, 3},
        // Any other style: rings filled but no edges.
        BevelCase{"OtherStyleNoEdges", 1, 2, 2, 3, 0, 15, 0, 2, 3, 3, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Every ring filled and then edged, as the rings are laid down one inside the other: the bevel
// draws only the fill that shows, and must come out as this does.
void EveryRingFilled(Screen& screen, Rect box, const BevelStyle& look) {
  if (look.outline == 1) DrawBoxEdges(screen, box, look.outline_color, look.outline_color);
  for (int ring = 0; ring < look.depth; ++ring) {
    ShrinkBox(box);
    FillUnlessNoFill(screen, box, look.fill_color);
    if (look.style == 0) DrawBoxEdges(screen, box, look.light_color, look.shadow_color);
    if (look.style == 1) DrawBoxEdges(screen, box, look.shadow_color, look.light_color);
    if (look.corners == 1 && look.depth >= 2 && look.fill_color != kNoFill && !box.Empty()) {
      screen.FillRect(look.fill_color, box.left, box.top, 1, 1);
      screen.FillRect(look.fill_color, box.right, box.bottom, 1, 1);
    }
  }
}

TEST(BevelBox, ComesOutAsEveryRingFilledInTurn) {
  // Raised, sunken and flat; one ring to more rings than the box holds; with corners, without
  // fill; over a screen of many colours, whole and cut by the clip.
  std::vector<BevelStyle> looks;
  for (int16_t style : {0, 1, 2}) {
    for (int16_t depth : {1, 2, 3, 7}) {
      for (int16_t fill : {int16_t{4}, kNoFill}) {
        for (int16_t corners : {0, 1}) {
          looks.push_back({.outline = static_cast<int16_t>(depth % 2),
                           .style = style,
                           .depth = depth,
                           .outline_color = 1,
                           .fill_color = fill,
                           .shadow_color = 8,
                           .light_color = 15,
                           .corners = corners});
        }
      }
    }
  }
  for (const BevelStyle& look : looks) {
    for (const Rect box : {Rect{100, 50, 160, 90}, Rect{10, 10, 17, 14}}) {
      for (bool clipped : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "style " << look.style << " depth " << look.depth << " fill "
                     << look.fill_color << " corners " << look.corners << " box "
                     << box.right - box.left + 1 << (clipped ? " clipped" : ""));
        TestGame drawn, reference;
        for (TestGame* t : {&drawn, &reference}) {
          for (int x = 0; x < kScreenWidth; ++x) t->screen.FillRect(x % 16, x, 0, 1, kScreenHeight);
          if (clipped) t->screen.SetClipRect(104, 12, 130, 70);
        }
        Rect inner = box;
        DrawBevelRings(drawn.screen, inner, look);
        EveryRingFilled(reference.screen, box, look);
        ASSERT_EQ(drawn.screen.Pixels(), reference.screen.Pixels());
      }
    }
  }
}

TEST(BevelBox, EmptyBoxDrawsNothing) {
  TestGame t;
  t.Clear(kBackground);
  // Asks for an outline, rings, fill and corners all at once, so a blank screen can only come from
  // the reversed coordinates.
  const BevelStyle look{.outline = 1,
                        .style = 0,
                        .depth = 2,
                        .outline_color = 1,
                        .fill_color = 3,
                        .shadow_color = 0,
                        .light_color = 15,
                        .corners = 1};
  DrawBevelBox(t.g.screen, 160, 50, 100, 90, look);  // right < left
  DrawBevelBox(t.g.screen, 100, 90, 160, 50, look);  // bottom < top
  // This rectangle contains no pixel, so every pixel on the screen is compared. One scan covers
  // both calls above.
  ExpectNothingOutside(t, Ring{0, 0, -1, -1});
}

TEST(BevelBox, RingsThatBecomeEmptyDrawNothing) {
  // A 3 x 3 box: the outline, one ring of a single pixel (its right edge drawn last), then nothing.
  TestGame t;
  t.Clear(kBackground);
  // Depth 4 asks for more rings than fit. Ring 1 is the single pixel (101,51); ring 2 would run
  // from (102,52) to (100,50), which is empty.
  DrawBevelBox(t.g.screen, 100, 50, 102, 52,
               {.outline = 1,
                .style = 0,
                .depth = 4,
                .outline_color = 1,
                .fill_color = 3,
                .shadow_color = 0,
                .light_color = 15,
                .corners = 0});
  ExpectRing(t, Ring{100, 50, 102, 52}, 1, 1, 1, 1, "outline");
  // All four edges of the ring fall on this pixel, so the shadow colour drawn last hides both the
  // fill 3 and the light 15.
  EXPECT_EQ(t.Pixel(101, 51), 0);
  ExpectNothingOutside(t, Ring{100, 50, 102, 52});
}

TEST(BevelBox, EdgesAreDrawnTopLeftBottomRight) {
  TestGame t;
  t.Clear(kBackground);
  // The two colours are for top and left, then for bottom and right. Corners shared by the two
  // pairs show which was drawn later.
  DrawBoxEdges(t.g.screen, Rect{10, 10, 20, 30}, 15, 0);
  EXPECT_EQ(t.Pixel(10, 10), 15);  // left edge over the top edge
  EXPECT_EQ(t.Pixel(20, 10), 0);   // right edge over the top edge
  EXPECT_EQ(t.Pixel(10, 30), 0);   // bottom edge over the left edge
  EXPECT_EQ(t.Pixel(20, 30), 0);
  EXPECT_EQ(t.Pixel(15, 20), kBackground);  // the inside is not touched
}

// --- DrawDoubleBevelBox --------------------------------------------------------------------------

TEST(DoubleBevelBox, RaisedRingWithASunkenRingRightInsideIt) {
  TestGame t;
  t.Clear(kBackground);
  // The last argument is the gap. The second box lies depth + gap pixels inside the first, here 1
  // + 0, and its ring is one pixel further in, at inset 2. With no outline, the raised ring at
  // inset 1 stays visible.
  DrawDoubleBevelBox(t.g.screen, kBox.left, kBox.top, kBox.right, kBox.bottom,
                     {.outline = 0,
                      .style = 0,
                      .depth = 1,
                      .outline_color = 1,
                      .fill_color = 3,
                      .shadow_color = 0,
                      .light_color = 15,
                      .corners = 0},
                     0);
  ExpectRing(t, kBox, kBackground, kBackground, kBackground, kBackground, "box edge untouched");
  ExpectRing(t, Inset(kBox, 1), 15, 0, 15, 0, "raised ring");
  ExpectRing(t, Inset(kBox, 2), 0, 15, 0, 15, "sunken ring");
  ExpectArea(t, Inset(kBox, 3), 3, "inside");
}

TEST(DoubleBevelBox, GapMovesTheSecondBevelIn) {
  TestGame t;
  t.Clear(kBackground);
  // The second box starts at inset 2 + 2 = 4. Its style is the opposite of the first, so sunken
  // comes first here and raised second.
  DrawDoubleBevelBox(t.g.screen, kBox.left, kBox.top, kBox.right, kBox.bottom,
                     {.outline = 1,
                      .style = 1,
                      .depth = 2,
                      .outline_color = 4,
                      .fill_color = 3,
                      .shadow_color = 0,
                      .light_color = 15,
                      .corners = 0},
                     2);
  ExpectRing(t, kBox, 4, 4, 4, 4, "first outline");
  ExpectRing(t, Inset(kBox, 1), 0, 15, 0, 15, "first pass, sunken ring 1");
  ExpectRing(t, Inset(kBox, 2), 0, 15, 0, 15, "first pass, sunken ring 2");
  ExpectRing(t, Inset(kBox, 3), 3, 3, 3, 3, "the gap keeps the first pass's fill");
  ExpectRing(t, Inset(kBox, 4), 4, 4, 4, 4, "second outline");
  ExpectRing(t, Inset(kBox, 5), 15, 0, 15, 0, "second pass, raised ring 1");
  ExpectRing(t, Inset(kBox, 6), 15, 0, 15, 0, "second pass, raised ring 2");
  // Second box at 4, two rings at 5 and 6, so the inside begins at 7.
  ExpectArea(t, Inset(kBox, 7), 3, "inside");
  ExpectNothingOutside(t, kBox);
}

TEST(DoubleBevelBox, WithoutGapTheSecondOutlineLiesOnTheFirstPassInnermostRing) {
  // The second pass starts on the box the first pass ended on.
  TestGame t;
  t.Clear(kBackground);
  // Depth 2 and gap 0 put the second box at inset 2, exactly on the first pass's second ring,
  // which its outline then covers.
  DrawDoubleBevelBox(t.g.screen, kBox.left, kBox.top, kBox.right, kBox.bottom,
                     {.outline = 1,
                      .style = 0,
                      .depth = 2,
                      .outline_color = 4,
                      .fill_color = 3,
                      .shadow_color = 0,
                      .light_color = 15,
                      .corners = 0},
                     0);
  ExpectRing(t, kBox, 4, 4, 4, 4, "first outline");
  ExpectRing(t, Inset(kBox, 1), 15, 0, 15, 0, "first pass, raised ring 1");
  ExpectRing(t, Inset(kBox, 2), 4, 4, 4, 4, "second outline over raised ring 2");
  ExpectRing(t, Inset(kBox, 3), 0, 15, 0, 15, "second pass, sunken ring 1");
  ExpectRing(t, Inset(kBox, 4), 0, 15, 0, 15, "second pass, sunken ring 2");
  ExpectArea(t, Inset(kBox, 5), 3, "inside");
}

TEST(DoubleBevelBox, OtherStylesStayAsTheyAre) {
  TestGame t;
  t.Clear(kBackground);
  DrawDoubleBevelBox(t.g.screen, kBox.left, kBox.top, kBox.right, kBox.bottom,
                     {.outline = 0,
                      .style = 5,
                      .depth = 1,
                      .outline_color = 4,
                      .fill_color = 3,
                      .shadow_color = 0,
                      .light_color = 15,
                      .corners = 0},
                     0);
  // Only styles 0 and 1 are exchanged between the passes. Any edge drawn by mistake would show as
  // 0 or 15 in this area of 3.
  ExpectArea(t, Inset(kBox, 1), 3, "filled, no edges in either pass");
}

// --- The bevel observer --------------------------------------------------------------------------

TEST(BevelObserver, IsToldOfEveryBevelInScreenPixelsUntilItIsTakenAway) {
  TestGame t;
  t.Clear(kBackground);
  std::vector<BevelDraw> told;
  // In a window's frame at (40, 30), as the game's pop-ups draw: the rings and the fill are down
  // when the observer hears of the box.
  t.g.screen.SetFrame(Rect{40, 30, 400, 300});
  const BevelStyle look{.outline = 1,
                        .style = 0,
                        .depth = 1,
                        .outline_color = 4,
                        .fill_color = 3,
                        .shadow_color = 0,
                        .light_color = 15};
  SetBevelObserver([&](const Screen& screen, const BevelDraw& d) {
    EXPECT_EQ(&screen, &t.g.screen);
    if (told.empty()) {
      EXPECT_EQ(screen.PixelAt(d.box.left, d.box.top + 5), 4) << "the outline";
      EXPECT_EQ(screen.PixelAt(d.box.left + 1, d.box.top + 5), 15) << "the light ring";
      EXPECT_EQ(screen.PixelAt(d.box.left + 2, d.box.top + 5), 3) << "the fill";
    }
    told.push_back(d);
  });
  DrawDoubleBevelBox(t.g.screen, 10, 20, 70, 60, look, 1);
  t.g.screen.SetFrame(Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
  SetBevelObserver(nullptr);
  DrawBevelBox(t.g.screen, 10, 20, 70, 60, look);

  ASSERT_EQ(told.size(), 2u) << "the double bevel's two passes, nothing after";
  EXPECT_EQ(told[0].box.left, 50);
  EXPECT_EQ(told[0].box.top, 50);
  EXPECT_EQ(told[0].box.right, 110);
  EXPECT_EQ(told[0].box.bottom, 90);
  EXPECT_EQ(told[0].look.style, 0);
  // The second pass: one ring and the gap further in, sunken.
  EXPECT_EQ(told[1].box.left, 52);
  EXPECT_EQ(told[1].box.bottom, 88);
  EXPECT_EQ(told[1].look.style, 1);
}

// --- DrawFramedPanel -----------------------------------------------------------------------------

constexpr Ring kPanel{200, 100, 300, 160};

TEST(FramedPanel, OutlineLinesAndFrameOnTheFill) {
  TestGame t;
  t.Clear(kBackground);
  DrawFramedPanel(t.g.screen, kPanel.left, kPanel.top, kPanel.right, kPanel.bottom, 0, 3, 15, 8);
  ExpectRing(t, kPanel, 0, 0, 0, 0, "outline");
  // One pixel in: the light line along the top and left only.
  const Ring one = Inset(kPanel, 1);
  // ExpectRing does not fit this line: it wants the top-right corner in the right edge's colour,
  // but here the corner is 15 and the right edge below it is 3.
  EXPECT_EQ(t.Pixel(250, one.top), 15);
  EXPECT_EQ(t.Pixel(one.left, 130), 15);
  EXPECT_EQ(t.Pixel(one.right, one.top), 15);
  EXPECT_EQ(t.Pixel(250, one.bottom), 3);
  EXPECT_EQ(t.Pixel(one.right, 130), 3);
  // Three pixels further in: the light line along the bottom and right only.
  const Ring four = Inset(kPanel, 4);
  EXPECT_EQ(t.Pixel(250, four.bottom), 15);
  EXPECT_EQ(t.Pixel(four.right, 130), 15);
  EXPECT_EQ(t.Pixel(four.left, four.bottom), 15);
  EXPECT_EQ(t.Pixel(four.right, four.top), 15);
  EXPECT_EQ(t.Pixel(250, four.top), 3);
  EXPECT_EQ(t.Pixel(four.left, 130), 3);
  // The frame one pixel inside those, and the fill everywhere else.
  ExpectRing(t, Inset(kPanel, 5), 8, 8, 8, 8, "frame");
  ExpectArea(t, Inset(kPanel, 6), 3, "inside");
  for (int k : {2, 3}) {
    const Ring r = Inset(kPanel, k);
    ExpectRing(t, r, 3, 3, 3, 3, "fill between the lines, inset " + std::to_string(k));
  }
  ExpectNothingOutside(t, kPanel);
}

TEST(FramedPanel, NoFillDrawsOnlyLines) {
  TestGame t;
  t.Clear(kBackground);
  // Fill 16 means no fill, as in the bevel boxes, so places that showed 3 in the test above must
  // now show the background.
  DrawFramedPanel(t.g.screen, kPanel.left, kPanel.top, kPanel.right, kPanel.bottom, 0, 16, 15, 8);
  ExpectRing(t, kPanel, 0, 0, 0, 0, "outline");
  EXPECT_EQ(t.Pixel(250, Inset(kPanel, 1).top), 15);
  EXPECT_EQ(t.Pixel(250, Inset(kPanel, 1).bottom), kBackground);
  EXPECT_EQ(t.Pixel(250, Inset(kPanel, 4).bottom), 15);
  ExpectRing(t, Inset(kPanel, 5), 8, 8, 8, 8, "frame");
  ExpectArea(t, Inset(kPanel, 6), kBackground, "inside left as it was");
}

// --- DrawGrooveLine ------------------------------------------------------------------------------

struct GrooveCase {
  const char* name;
  // Direction 0 gives horizontal lines and 1 vertical ones; another value draws nothing. When
  // centred is 0, the pair starts at the top or left coordinate instead of the middle.
  int16_t left, top, right, bottom, direction, centred;
  Ring first, second;  // the two lines expected, empty for none
};

void PrintTo(const GrooveCase& c, std::ostream* os) {
  *os << c.name;
}

class GrooveLineCases : public ::testing::TestWithParam<GrooveCase> {};

TEST_P(GrooveLineCases, DrawsTwoLinesAndNothingElse) {
  const GrooveCase& c = GetParam();
  TestGame t;
  t.Clear(kBackground);
  DrawGrooveLine(t.g.screen, c.left, c.top, c.right, c.bottom, 15, 8, c.direction, c.centred);
  // Compares every pixel of the screen, so one pass proves both that the lines are complete and
  // that nothing else was drawn.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      auto in = [&](const Ring& r) {
        return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
      };
      // The second line is drawn in 8, the first in 15. An empty ring never contains a pixel, so
      // cases without lines expect background everywhere.
      const int expected = in(c.second) ? 8 : in(c.first) ? 15 : kBackground;
      ASSERT_EQ(t.Pixel(x, y), expected) << "at " << x << "," << y;
    }
  }
}

// Right and bottom lie below left and top, so no x or y can satisfy the bounds test.
constexpr Ring kNone{0, 0, -1, -1};

// An odd sum rounds down: (40 + 61) / 2 is 50.5, floored to 50, less 1 is 49, the same line as for
// a bottom of 60. In a horizontal groove left > right draws nothing, while a vertical one ignores
// the right coordinate unless it is centred.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrooveLineCases,
    ::testing::Values(
        // floor((40 + 60) / 2) - 1 = 49
        GrooveCase{
            "HorizontalCentred", 100, 40, 300, 60, 0, 1, {100, 49, 300, 49}, {100, 50, 300, 50}},
        GrooveCase{
            "HorizontalOddCentred", 100, 40, 300, 61, 0, 1, {100, 49, 300, 49}, {100, 50, 300, 50}},
        GrooveCase{
            "HorizontalAtTop", 100, 40, 300, 60, 0, 0, {100, 40, 300, 40}, {100, 41, 300, 41}},
        // Only the left coordinate counts: the right one may even lie left of it.
        GrooveCase{
            "VerticalAtLeft", 446, 20, 366, 80, 1, 0, {446, 20, 446, 80}, {447, 20, 447, 80}},
        // floor((100 + 201) / 2) - 1 = 149
        GrooveCase{
            "VerticalCentred", 100, 20, 201, 80, 1, 1, {149, 20, 149, 80}, {150, 20, 150, 80}},
        GrooveCase{"OtherDirection", 100, 40, 300, 60, 2, 1, kNone, kNone},
        GrooveCase{"HorizontalEmpty", 300, 40, 100, 60, 0, 1, kNone, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvo
