// The screen driver: pixels, clipping, frames, text, window areas, palette and the pointer.
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace talvo {
namespace {

// Draws through a real Screen on a headless backend and reads the result back, mostly as pixels of
// the framebuffer, and as log lines, clock time or input events where those matter. The usual
// course is to paint a known background, draw, then count a colour or compare whole framebuffers.
// Frame, clip, font, glyph mode and window colours stay set on the screen between calls, so the
// looping tests must set or undo them for each case. Two tests do without this fixture: one only
// converts colours, the other needs a backend with no mouse.
class ScreenTest : public ::testing::Test {
 protected:
  // Takes absolute screen coordinates whatever frame is set, with all four edges inclusive.
  int Count(int color, const Rect& r) const {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) n += screen.PixelAt(x, y) == color;
    }
    return n;
  }
  // The + 1 is there because both edges belong to the rectangle: {180, 58, 475, 285} is 296 x 228
  // pixels.
  int Area(const Rect& r) const { return (r.right - r.left + 1) * (r.bottom - r.top + 1); }

  // Must stay declared before the screen, which is built on it: members are constructed in this
  // order and destroyed in reverse.
  HeadlessBackend backend;
  Screen screen{backend};
};

void FillRect(Screen& screen, int color) {
  screen.FillRect(color, 0, 0, kScreenWidth, kScreenHeight);
}

// Each way the screen has of filling and copying long rows in turn: the plain one, and 32 pixels
// at a time where this processor can. Put back to the wide way, the program's own, when done.
struct EachLanes {
  std::vector<bool> ways() const {
    std::vector<bool> w{false};
    if (UseWideLanes(true)) w.push_back(true);
    return w;
  }
  ~EachLanes() { UseWideLanes(true); }
};
const char* LanesName(bool wide) {
  return wide ? "32 at a time" : "plain";
}

TEST_F(ScreenTest, FillRectIsClippedToTheScreenTheFrameAndTheClipRectangle) {
  // Covers -10 to 9 both ways, so 10 x 10 pixels remain. Counting the whole screen as well shows
  // that the cut-off part did not turn up elsewhere.
  screen.FillRect(5, -10, -10, 20, 20);  // off the top-left corner
  EXPECT_EQ(Count(5, {0, 0, 9, 9}), 100);
  EXPECT_EQ(Count(5, {0, 0, 639, 349}), 100);

  screen.FillRect(6, 630, 340, 50, 50);  // off the bottom-right corner
  EXPECT_EQ(Count(6, {0, 0, 639, 349}), 10 * 10);

  screen.SetFrame({100, 50, 199, 99});  // drawing is relative to the frame and stays inside it
  screen.FillRect(7, 0, 0, 300, 300);
  EXPECT_EQ(Count(7, {0, 0, 639, 349}), 100 * 50);
  EXPECT_EQ(screen.PixelAt(100, 50), 7);
  EXPECT_EQ(screen.PixelAt(99, 50), 0);

  // Columns 10 to 19 and rows 10 to 14 of the frame, 10 x 5 pixels, with the top-left one at (110,
  // 60) on the screen.
  screen.SetClipRect(10, 10, 19, 14);  // frame-relative too
  screen.FillRect(8, 0, 0, 100, 100);
  EXPECT_EQ(Count(8, {0, 0, 639, 349}), 10 * 5);
  EXPECT_EQ(screen.PixelAt(110, 60), 8);

  // Lifts the clip rectangle only: the fill is as large as the frame, and all of it now gets
  // through.
  screen.SetClipRect(0, 0, 65535, 65535);  // the driver's "no clipping"
  screen.FillRect(9, 0, 0, 100, 50);
  EXPECT_EQ(Count(9, {100, 50, 199, 99}), 100 * 50);
}

TEST_F(ScreenTest, FillBoxCoversItsFourEdgesInclusiveAndNothingWhenEmpty) {
  screen.SetFrame({100, 50, 399, 249});     // frame-relative, as FillRect
  screen.FillBox(5, Rect{10, 20, 19, 20});  // one row of ten pixels
  EXPECT_EQ(Count(5, {0, 0, 639, 349}), 10);
  EXPECT_EQ(screen.PixelAt(110, 70), 5);
  EXPECT_EQ(screen.PixelAt(119, 70), 5);
  EXPECT_EQ(screen.PixelAt(120, 70), 0);

  screen.FillBox(6, Rect{30, 30, 30, 30});  // a single pixel
  EXPECT_EQ(Count(6, {0, 0, 639, 349}), 1);
  EXPECT_EQ(screen.PixelAt(130, 80), 6);

  // With inclusive edges, a right edge one less than the left is a width of 39 - 40 + 1 = 0, the
  // nearest case to the single pixel above.
  screen.FillBox(7, Rect{40, 40, 39, 60});  // right < left
  screen.FillBox(7, Rect{40, 40, 60, 39});  // bottom < top
  EXPECT_EQ(Count(7, {0, 0, 639, 349}), 0);
}

TEST_F(ScreenTest, DrawRectIsAnOutlineInColourZeroAndInvertTwiceRestores) {
  screen.FillRect(3, 0, 0, 640, 350);
  screen.DrawRect(10, 20, 19, 29);
  // Four sides of ten pixels share their corners: 4 x 10 - 4 = 36.
  EXPECT_EQ(Count(0, {10, 20, 19, 29}), 36);
  EXPECT_EQ(screen.PixelAt(15, 25), 3);

  const Framebuffer before = screen.Pixels();
  // Each colour c becomes 15 - c, so the fill's 3 turns to 12 and the outline's 0 to 15; doing it
  // twice gives c back.
  screen.InvertRect(5, 5, 50, 50);
  EXPECT_EQ(screen.PixelAt(15, 25), 15 - 3);
  EXPECT_EQ(screen.PixelAt(10, 20), 15);
  screen.InvertRect(5, 5, 50, 50);
  EXPECT_EQ(screen.Pixels(), before);
}

TEST_F(ScreenTest, PictureIsClippedToItsBoxAndKeepsTheScreenWhereTransparent) {
  const uint8_t T = Picture::kTransparent;
  // Three rows of four. Drawn at (2, 3), column c and row r land on (2 + c, 3 + r), so the 11 is
  // at (4, 5).
  const uint8_t pixels[] = {1, 2,  T,  4,  //
                            5, T,  7,  8,  //
                            9, 10, 11, 12};
  const Picture pic{"test", 4, 3, pixels};
  screen.FillRect(14, 0, 0, 20, 20);
  // The box's right edge is inclusive: columns 2 to 4 are drawn and the fourth, at x 5, is cut
  // off. The bottom edge of 100 does not stretch or repeat the picture, which ends at row 5.
  screen.DrawPicture(pic, 2, 3, 4, 100);  // only three columns fit the box
  EXPECT_EQ(screen.PixelAt(2, 3), 1);
  EXPECT_EQ(screen.PixelAt(4, 3), 14);  // transparent
  EXPECT_EQ(screen.PixelAt(3, 4), 14);  // transparent
  EXPECT_EQ(screen.PixelAt(4, 5), 11);
  EXPECT_EQ(screen.PixelAt(5, 3), 14);  // right of the box
  EXPECT_EQ(screen.PixelAt(2, 6), 14);  // below the picture
}

TEST_F(ScreenTest, TextFollowsCarriageReturnsIgnoresLineFeedsAndStopsAtZero) {
  screen.SetWindowColors({0, 15, 12, 7, 0, 0, 0, 0});  // text colour 12
  screen.SetGlyphMode(1);  // as the game keeps it: glyphs over what is on the screen
  // Repaints everything first, so two results can be compared as whole framebuffers with nothing
  // left over from the text before.
  auto render = [&](std::string_view text, int x, int y) {
    screen.FillRect(1, 0, 0, 640, 350);
    screen.DrawText(text, x, y);
    return screen.Pixels();
  };
  const Font& font = screen.CurrentFont();
  const Framebuffer ab = render("AB", 40, 30);
  EXPECT_GT(std::count(ab.begin(), ab.end(), 12), 0);
  // The two counts add up to the whole screen only if no third colour was drawn.
  EXPECT_EQ(std::count(ab.begin(), ab.end(), 12) + std::count(ab.begin(), ab.end(), 1),
            static_cast<long>(ab.size()))
      << "glyphs are drawn in the text colour on a transparent background";
  EXPECT_EQ(render("A\nB", 40, 30), ab);
  // The length is given because a view made from the bare literal would itself end at the zero,
  // and DrawText would never meet the C.
  EXPECT_EQ(render(std::string_view("AB\0C", 4), 40, 30), ab);

  screen.FillRect(1, 0, 0, 640, 350);
  screen.DrawText("A", 40, 30);
  screen.DrawText("B", 40, 30 + font.line_height);
  const Framebuffer two_lines = screen.Pixels();
  EXPECT_EQ(render("A\rB", 40, 30), two_lines);
  EXPECT_EQ(screen.CharWidth('A'), font.Find('A')->advance);

  // Glyph mode 0, the driver's own default: its cell glyphs come out dark on a light cell.
  screen.SetGlyphMode(0);
  const Framebuffer inverted = render("A", 40, 30);
  // One character cell: the glyph's advance wide and a line high, less 1 for the inclusive edges.
  const Rect cell{40, 30, 40 + font.Find('A')->advance - 1, 30 + font.line_height - 1};
  int lit = 0, dark = 0;
  for (int y = cell.top; y <= cell.bottom; ++y) {
    for (int x = cell.left; x <= cell.right; ++x) {
      lit += inverted[y * 640 + x] == 12;
      dark += inverted[y * 640 + x] == 0;
    }
  }
  // Every pixel of the cell is either 12 or 0, so none of the background's 1 shows through.
  EXPECT_EQ(lit + dark, Area(cell));
  EXPECT_GT(dark, 0);
  EXPECT_GT(lit, dark);
}

// A plain reference: every set bit of every glyph, one pixel at a time, kept inside the clip.
Framebuffer ReferenceText(const Font& font, std::string_view text, int x, int y, const Rect& clip,
                          uint8_t color, uint8_t background) {
  Framebuffer fb;
  fb.fill(background);
  int pen = x;
  for (char ch : text) {
    const Glyph* g = font.Find(static_cast<uint8_t>(ch));
    // A character the font lacks draws nothing and does not move the pen.
    if (!g) continue;
    // The baseline is `ascent` below y, and the glyph's bottom is y_offset above it. With y 50,
    // ascent 10, y_offset 0 and height 7, the top is 53 and the rows are 53 to 59.
    const int top = y + font.ascent - g->y_offset - g->height;
    for (int row = 0; row < g->height; ++row) {
      for (int col = 0; col < g->width; ++col) {
        // Each row starts on a new byte, its leftmost pixel in the top bit. For width 10 a row
        // takes 2 bytes, so row 2, column 9 is in byte 2 x 2 + 1 = 5 under the mask 0x40.
        const uint8_t byte = g->bits[row * ((g->width + 7) / 8) + col / 8];
        const int px = pen + g->x_offset + col, py = top + row;
        // The clip must lie on the screen: it is all that keeps a negative px or py from indexing
        // outside the buffer or into a neighbouring row.
        if ((byte & (0x80 >> (col % 8))) && clip.Contains(px, py)) fb[py * 640 + px] = color;
      }
    }
    pen += g->advance;
  }
  return fb;
}

TEST_F(ScreenTest, TextMatchesAPixelByPixelRenderingInEveryFontAndClip) {
  screen.SetGlyphMode(1);
  screen.SetWindowColors({0, 15, 13, 7, 0, 0, 0, 0});
  const std::string_view text = "Ag$1,Wy@~|";
  struct Case {
    int x, y;
    std::optional<Rect> clip;  // absolute; none = the whole screen
  };
  std::vector<Case> cases = {
      {10, 10, std::nullopt},        {601, 100, std::nullopt},
      {633, 200, std::nullopt},      {-5, -4, std::nullopt},
      {3, 340, std::nullopt},        {50, 50, Rect{53, 52, 80, 60}},
      {50, 50, Rect{0, 0, 61, 349}}, {50, 50, Rect{57, 0, 639, 349}},
  };
  // A text cut by the clip at every column of its width from the left and from the right, and at
  // every row from the top and from the bottom (each cut falls at another place in a word of it).
  for (int cut = 0; cut < 90; ++cut) {
    cases.push_back({50, 50, Rect{50 + cut, 0, 639, 349}});
    cases.push_back({50, 50, Rect{0, 0, 50 + cut, 349}});
  }
  for (int cut = 0; cut < 16; ++cut) {
    cases.push_back({50, 50, Rect{0, 50 + cut, 639, 349}});
    cases.push_back({50, 50, Rect{0, 0, 639, 50 + cut}});
  }
  for (const Font* font : AllFonts()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << font->name << " at " << c.x << "," << c.y);
      screen.FillRect(2, 0, 0, 640, 350);
      screen.SetFont(font);
      if (c.clip) {
        screen.SetClipRect(c.clip->left, c.clip->top, c.clip->right, c.clip->bottom);
      } else {
        screen.ClearClipRect();
      }
      screen.DrawText(text, c.x, c.y);
      const Rect clip = c.clip.value_or(Rect{0, 0, 639, 349});
      EXPECT_EQ(screen.Pixels(), ReferenceText(*font, text, c.x, c.y, clip, 13, 2));
    }
  }
  screen.ClearClipRect();
}

// A screen of many colours, so that a pixel written that should not have been shows.
void Patterned(Screen& screen) {
  for (int band = 0; band < kScreenHeight; band += 5) {
    for (int x = 0; x < kScreenWidth; ++x) screen.FillRect((x * 7 + band * 3) % 16, x, band, 1, 5);
  }
}

TEST_F(ScreenTest, FillsOfEveryWidthAndPlaceWriteTheirBoxAndNothingElse) {
  // Each width is written its own way (one pixel, two or four overlapping stores, words, whole
  // rows, the whole screen's width at once): each at the left edge, one pixel in, and against the
  // right edge, clipped or not.
  // Rows of 64 and more go 32 pixels at a time where they can: four stores a turn, up to three
  // more and the last ending at the row's end, so every width from 64 to 200 and those about each
  // multiple of 128.
  std::vector<int> widths;
  for (int w = 1; w <= 200; ++w) widths.push_back(w);
  for (int w : {255, 256, 257, 383, 384, 385, 511, 512, 513, 600, 639, 640}) widths.push_back(w);
  EachLanes lanes;
  for (bool wide : lanes.ways()) {
    UseWideLanes(wide);
    SCOPED_TRACE(LanesName(wide));
    for (int w : widths) {
      for (int left : {0, 1, 5, kScreenWidth - w}) {
        for (std::optional<Rect> clip :
             {std::optional<Rect>{}, std::optional<Rect>{{3, 2, 600, 40}}}) {
          SCOPED_TRACE(testing::Message()
                       << "width " << w << " at " << left << (clip ? " clipped" : ""));
          Patterned(screen);
          Framebuffer expected = screen.Pixels();
          const Rect box = Rect{left, 7, left + w - 1, 26}.Intersect(clip.value_or(kScreenRect));
          for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) expected[y * kScreenWidth + x] = 11;
          }
          if (clip) screen.SetClipRect(clip->left, clip->top, clip->right, clip->bottom);
          screen.FillRect(11, left, 7, w, 20);
          screen.ClearClipRect();
          ASSERT_EQ(screen.Pixels(), expected);
        }
      }
    }
  }
  // Whole rows one after another, from the top to the bottom of the screen.
  Patterned(screen);
  screen.FillRect(4, 0, 0, kScreenWidth, kScreenHeight);
  EXPECT_EQ(Count(4, kScreenRect), kScreenWidth * kScreenHeight);
}

// A plain reference: each opaque pixel of the picture inside the box and the clip, one at a time.
Framebuffer ReferencePicture(Framebuffer fb, const Picture& p, int left, int top, const Rect& box,
                             const Rect& clip) {
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t v = p.pixels[y * p.width + x];
      const int sx = left + x, sy = top + y;
      if (v != Picture::kTransparent && box.Contains(sx, sy) && clip.Contains(sx, sy) &&
          kScreenRect.Contains(sx, sy))
        fb[sy * kScreenWidth + sx] = v;
    }
  }
  return fb;
}

TEST_F(ScreenTest, PicturesGoDownPixelForPixelWhereverTheyAreCut) {
  // A picture of the game's (its runs worked out once and kept) and one made here, with
  // transparent pixels at its edges, in runs and alone.
  const Picture* card = FindPicture("card_1");
  ASSERT_NE(card, nullptr);
  const uint8_t T = Picture::kTransparent;
  std::vector<uint8_t> made(19 * 9);
  for (size_t i = 0; i < made.size(); ++i) made[i] = (i % 5 == 0 || i % 19 < 2) ? T : i % 16;
  const Picture here{"here", 19, 9, made.data()};
  struct Case {
    int left, top;
    Rect box;   // its left and top are the picture's corner, as DrawPicture takes it
    Rect clip;  // absolute
  } cases[] = {
      {40, 30, {40, 30, 400, 300}, kScreenRect},       // whole
      {-20, -10, {-20, -10, 400, 300}, kScreenRect},   // off the top-left corner
      {600, 300, {600, 300, 900, 900}, kScreenRect},   // off the bottom-right corner
      {40, 30, {40, 30, 52, 90}, kScreenRect},         // cut by its box on the right
      {40, 30, {40, 30, 400, 300}, {43, 31, 60, 35}},  // cut by the clip on every side
  };
  for (const Picture* p : {card, &here}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << p->name << " at " << c.left << "," << c.top);
      Patterned(screen);
      const Framebuffer expected =
          ReferencePicture(screen.Pixels(), *p, c.left, c.top, c.box, c.clip);
      screen.SetClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      screen.DrawPicture(*p, c.left, c.top, c.box.right, c.box.bottom);
      screen.ClearClipRect();
      EXPECT_EQ(screen.Pixels(), expected);
    }
  }
}

TEST_F(ScreenTest, EveryPictureOfTheGameGoesDownPixelForPixelWhereverItsBoxEnds) {
  // The game's pictures go down as the runs that show of the part their box takes, each part
  // worked out once and the last few kept: every picture, whole, cut a column or a row short (as
  // the cards' boxes cut them), at every right edge (so that runs of every length are copied), and
  // again in parts it drew before and had since let go.
  EachLanes lanes;
  for (bool wide : lanes.ways()) {
    UseWideLanes(wide);
    SCOPED_TRACE(LanesName(wide));
    for (const Picture* p : AllPictures()) {
      SCOPED_TRACE(p->name);
      Patterned(screen);
      auto draw = [&](int left, int top, int right, int bottom) {
        SCOPED_TRACE(testing::Message()
                     << "at " << left << "," << top << " to " << right << "," << bottom);
        const Framebuffer expected = ReferencePicture(screen.Pixels(), *p, left, top,
                                                      Rect{left, top, right, bottom}, kScreenRect);
        screen.DrawPicture(*p, left, top, right, bottom);
        ASSERT_EQ(screen.Pixels(), expected);
      };
      const int w = p->width, h = p->height;
      for (int round = 0; round < 2; ++round) {
        draw(30, 20, 30 + w - 1, 20 + h - 1);
        draw(31, 21, 31 + w - 2, 21 + h - 2);
        draw(30, 20, 30 + w + 50, 20 + h + 50);
        for (int right = 30; right < 30 + w; ++right) draw(30, 20, right, 20 + h - 1);
        draw(-3, -2, 600, 300);                                       // off the top-left corner
        draw(kScreenWidth - w + 3, kScreenHeight - h + 2, 900, 900);  // off the bottom-right one
      }
    }
  }
}

TEST_F(ScreenTest, TextLaidOutOnceComesOutTheSameInEveryColourAndPlace) {
  // The second and later drawings of a text reuse its first layout: over a screen of many colours,
  // in another colour, in another frame and font, each is what the glyphs make one by one.
  screen.SetGlyphMode(1);
  const Font* caption = FindFont("KVLSystem GU 8");
  ASSERT_NE(caption, nullptr);
  for (const Font* font : {caption, &SystemFont()}) {
    int color = 3;
    for (auto [x, y] : {std::pair{10, 10}, std::pair{13, 10}, std::pair{200, 311},
                        std::pair{10, 10}, std::pair{597, 40}}) {
      for (const Rect frame : {kScreenRect, Rect{5, 3, 639, 349}}) {
        SCOPED_TRACE(testing::Message()
                     << font->name << " at " << x << "," << y << " colour " << color);
        screen.SetFrame(frame);
        screen.SetFont(font);
        screen.SetWindowColors({0, 15, static_cast<uint8_t>(color), 7, 0, 0, 0, 0});
        Patterned(screen);
        const Framebuffer before = screen.Pixels();
        screen.DrawText("Ag$1,Wy", x, y);
        Framebuffer expected = before;
        const Framebuffer glyphs =
            ReferenceText(*font, "Ag$1,Wy", x + frame.left, y + frame.top, kScreenRect, 16, 17);
        for (size_t i = 0; i < expected.size(); ++i) {
          if (glyphs[i] == 16) expected[i] = static_cast<uint8_t>(color);
        }
        EXPECT_EQ(screen.Pixels(), expected);
        color = (color + 5) % 16;
      }
    }
  }
  screen.SetFrame(kScreenRect);
}

TEST_F(ScreenTest, EdgesAreTheFourLinesInTurnWhereverTheyAreCut) {
  // A box's edges are its top and left lines in one colour, then its bottom and right ones in the
  // other, each clipped: boxes whole on the screen, one or two pixels across, cut by the clip or
  // the screen on each side, in a frame, and empty.
  struct Case {
    Rect box;  // frame-relative
    Rect frame;
    std::optional<Rect> clip;  // frame-relative
  } cases[] = {
      {{10, 10, 60, 40}, kScreenRect, {}},
      {{10, 10, 10, 40}, kScreenRect, {}},  // one pixel wide: the right edge covers the left
      {{10, 10, 60, 10}, kScreenRect, {}},  // one pixel high
      {{10, 10, 11, 11}, kScreenRect, {}},
      {{20, 20, 20, 20}, kScreenRect, {}},
      {{0, 0, 639, 349}, kScreenRect, {}},  // the whole screen
      {{-5, -5, 30, 30}, kScreenRect, {}},  // off the top-left corner
      {{620, 340, 700, 400}, kScreenRect, {}},
      {{10, 10, 60, 40}, kScreenRect, Rect{20, 0, 639, 349}},     // the clip cuts the left edge off
      {{10, 10, 60, 40}, kScreenRect, Rect{0, 0, 59, 349}},       // and the right one
      {{10, 10, 60, 40}, kScreenRect, Rect{0, 11, 639, 39}},      // the top and the bottom
      {{10, 10, 60, 40}, kScreenRect, Rect{200, 200, 300, 300}},  // all of it
      {{10, 10, 60, 40}, Rect{100, 50, 400, 300}, {}},
      {{-10, 10, 60, 40}, Rect{100, 50, 400, 300}, {}},  // cut by the frame
      {{10, 10, 9, 40}, kScreenRect, {}},                // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.box.left << "," << c.box.top << " to " << c.box.right << "," << c.box.bottom
                 << " in " << c.frame.left << "," << c.frame.top << (c.clip ? " clipped" : ""));
    HeadlessBackend b;
    Screen lines(b);
    for (Screen* s : {&screen, &lines}) {
      s->SetFrame(kScreenRect);
      Patterned(*s);
      s->SetFrame(c.frame);
      if (c.clip) s->SetClipRect(c.clip->left, c.clip->top, c.clip->right, c.clip->bottom);
    }
    screen.DrawEdges(c.box, 14, 2);
    if (!c.box.Empty()) {
      const Rect& r = c.box;
      lines.FillBox(14, Rect{r.left, r.top, r.right, r.top});
      lines.FillBox(14, Rect{r.left, r.top, r.left, r.bottom});
      lines.FillBox(2, Rect{r.left, r.bottom, r.right, r.bottom});
      lines.FillBox(2, Rect{r.right, r.top, r.right, r.bottom});
    }
    EXPECT_EQ(screen.Pixels(), lines.Pixels());
    screen.ClearClipRect();
  }
  screen.SetFrame(kScreenRect);
}

// --- Prepared pictures ---------------------------------------------------------------------------

// What a few drawings leave: fills, a text over them and a picture with transparent pixels.
void DrawSome(Screen& screen, int dx) {
  screen.FillRect(6, 20 + dx, 20, 40, 12);
  screen.FillBox(0, Rect{20 + dx, 31, 59 + dx, 31});
  screen.SetGlyphMode(1);
  screen.SetWindowColors({0, 15, 12, 7, 0, 0, 0, 0});
  screen.SetFont(FindFont("KVLSystem GU 8"));
  screen.DrawText("Queen", 24 + dx, 21);
  screen.SelectSystemFont();
  if (const Picture* card = FindPicture("card_1")) screen.DrawPicture(*card, 70 + dx, 10, 400, 300);
}

class PreparedTest : public ScreenTest {
 protected:
  // The screen as `draw` leaves it over the pattern, drawn straight on a screen of its own.
  template <class Draw>
  static Framebuffer StraightBy(Draw draw) {
    HeadlessBackend b;
    Screen other(b);
    Patterned(other);
    draw(other);
    return other.Pixels();
  }
  // The screen as DrawSome leaves it over the pattern, drawn straight.
  Framebuffer Straight(int dx = 0) {
    return StraightBy([dx](Screen& other) { DrawSome(other, dx); });
  }
};

TEST_F(PreparedTest, APreparedPictureIsWhatItsDrawingsMadeOverAnyScreen) {
  FillRect(screen, 9);
  ASSERT_TRUE(screen.BeginPrepared(kScreenRect));
  DrawSome(screen, 0);
  const std::optional<PreparedPicture> picture = screen.EndPrepared();
  ASSERT_TRUE(picture.has_value());
  // While it was made, the screen came out as the drawings alone make it.
  HeadlessBackend b;
  Screen plain(b);
  FillRect(plain, 9);
  DrawSome(plain, 0);
  EXPECT_EQ(screen.Pixels(), plain.Pixels());
  // Put down over another screen, it is those drawings over that screen; its box holds them.
  Patterned(screen);
  EXPECT_TRUE(screen.DrawPrepared(*picture));
  EXPECT_EQ(screen.Pixels(), Straight());
  EXPECT_EQ(picture->box, (Rect{20, 10, 141, 105}));
}

TEST_F(PreparedTest, ShortAndLongRunsSideBySideComeOutAsDrawnAtEveryColumn) {
  // A prepared picture copies runs of eight pixels and more whole and puts shorter ones down as
  // masked words: runs of every length from 1 to 20, each starting at every column of a word,
  // short ones in the same words as long ones, with a caption's glyphs beside them, put down over
  // a screen of many colours, are what the drawings make there.
  auto draw = [](Screen& s) {
    int y = 0;
    for (int length = 1; length <= 20; ++length) {
      for (int start = 0; start < 8; ++start, ++y) {
        const int left = 16 + start;
        s.FillRect((length + start) % 16, left, y, length, 1);
        // Another run after a gap of one to three pixels, short or long in turn.
        const int gap = 1 + (y % 3);
        s.FillRect((length + 7) % 16, left + length + gap, y, y % 2 == 0 ? 3 : 11, 1);
      }
    }
    s.SetGlyphMode(1);
    s.SetWindowColors({0, 15, 9, 7, 0, 0, 0, 0});
    s.SetFont(FindFont("KVLSystem GU 8"));
    s.DrawText("Jack", 61, 4);
    s.SelectSystemFont();
  };
  ASSERT_TRUE(screen.BeginPrepared(Rect{0, 0, 200, 200}));
  draw(screen);
  const std::optional<PreparedPicture> picture = screen.EndPrepared();
  ASSERT_TRUE(picture.has_value());
  ASSERT_FALSE(picture->spans.empty());
  ASSERT_FALSE(picture->masked.empty());
  Patterned(screen);
  ASSERT_TRUE(screen.DrawPrepared(*picture));
  EXPECT_EQ(screen.Pixels(), StraightBy(draw));
}

TEST_F(PreparedTest, LongRunsOfEveryLengthComeOutAsDrawnEitherWay) {
  // The runs of a prepared picture are copied by a few copies of fixed sizes from their start and
  // to their end, 32 pixels at a time where the processor can: every length from 8 to 300, one a
  // row, each starting at another column of a word, over a screen of many colours, is what the
  // fills make there, the plain way and the wide one.
  auto draw = [](Screen& s) {
    for (int length = 8; length <= 300; ++length) {
      const int y = length - 8;
      s.FillRect(length % 15 + 1, 3 + length % 8, y, length, 1);
    }
  };
  EachLanes lanes;
  for (bool wide : lanes.ways()) {
    UseWideLanes(wide);
    SCOPED_TRACE(LanesName(wide));
    ASSERT_TRUE(screen.BeginPrepared(kScreenRect));
    draw(screen);
    const std::optional<PreparedPicture> picture = screen.EndPrepared();
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->spans.size(), 293u);
    Patterned(screen);
    ASSERT_TRUE(screen.DrawPrepared(*picture));
    EXPECT_EQ(screen.Pixels(), StraightBy(draw));
  }
}

TEST_F(PreparedTest, WhatShowsOrReadsTheScreenMeanwhileLeavesNoPictureAndTheScreenRight) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> between;
  } cases[] = {
      {"shown", [](Screen& s) { s.Present(); }},
      {"inverted", [](Screen& s) { s.InvertRect(300, 300, 310, 310); }},
      {"drawn outside the area", [](Screen& s) { s.FillRect(3, 500, 300, 4, 4); }},
      {"a text observer set", [](Screen& s) { s.SetTextObserver([](const TextDraw&) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend b;
    Screen prepared(b), plain(b);
    Patterned(prepared);
    Patterned(plain);
    ASSERT_TRUE(prepared.BeginPrepared(Rect{0, 0, 400, 200}));
    DrawSome(prepared, 0);
    c.between(prepared);
    DrawSome(prepared, 3);
    EXPECT_FALSE(prepared.EndPrepared().has_value());
    DrawSome(plain, 0);
    c.between(plain);
    DrawSome(plain, 3);
    EXPECT_EQ(prepared.Pixels(), plain.Pixels());
  }
}

TEST_F(PreparedTest, ItIsPutDownOnlyWhereItWasMadeAndNotBeforeATextObserver) {
  ASSERT_TRUE(screen.BeginPrepared(kScreenRect));
  DrawSome(screen, 0);
  const std::optional<PreparedPicture> picture = screen.EndPrepared();
  ASSERT_TRUE(picture.has_value());
  Patterned(screen);
  const Framebuffer before = screen.Pixels();
  screen.SetFrame({1, 0, 639, 349});
  EXPECT_FALSE(screen.DrawPrepared(*picture)) << "another frame";
  screen.SetFrame(kScreenRect);
  screen.SetClipRect(0, 0, 300, 300);
  EXPECT_FALSE(screen.DrawPrepared(*picture)) << "drawing confined elsewhere";
  screen.ClearClipRect();
  screen.SetTextObserver([](const TextDraw&) {});
  EXPECT_FALSE(screen.DrawPrepared(*picture)) << "the observer would not see its text";
  EXPECT_FALSE(screen.BeginPrepared(kScreenRect));
  EXPECT_EQ(screen.Pixels(), before);
}

// The box of the pixels that differ between two screens; empty when none do.
Rect ChangedBox(const Framebuffer& a, const Framebuffer& b) {
  Rect box;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a[y * 640 + x] == b[y * 640 + x]) continue;
      // The first difference starts the box, since the edges of an empty one must not enter the
      // min and max. Differences at (12, 5) and (9, 8) give {9, 5, 12, 8}.
      box = box.Empty() ? Rect{x, y, x, y}
                        : Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                               std::max(box.bottom, y)};
    }
  }
  return box;
}

TEST_F(ScreenTest, TheTextObserverIsToldWhatEachTextCoversBeforeItGoesDown) {
  // What the observer is told lasts as long as the call: what it points to is kept here.
  std::vector<TextDraw> told;
  std::vector<std::vector<uint8_t>> covered;
  Framebuffer before_seen{};
  // Copies the coverage and the pixels themselves, not just the pointers to them, so that they can
  // be checked after DrawText returns.
  screen.SetTextObserver([&](const TextDraw& d) {
    told.push_back(d);
    covered.push_back(*d.covered);
    before_seen = *d.pixels;
  });
  screen.SetGlyphMode(1);
  screen.SetWindowColors({0, 15, 13, 7, 0, 0, 0, 0});
  struct Case {
    std::string_view text;
    int x, y;
    std::optional<Rect> clip;  // absolute
    std::optional<Rect> frame;
    bool whole;  // nothing of it is cut off
  } cases[] = {
      {"Ag$1,Wy@~|", 10, 10, std::nullopt, std::nullopt, true},
      {"two\rlines", 40, 60, std::nullopt, std::nullopt, true},
      {" x ", 40, 60, std::nullopt, std::nullopt, true},  // the spaces cover nothing
      {"Ag", 300, 150, std::nullopt, Rect{100, 50, 399, 199}, true},
      {"Ag$1,Wy@~|", 633, 200, std::nullopt, std::nullopt, false},
      {"Ag$1,Wy@~|", -5, -4, std::nullopt, std::nullopt, false},
      {"Ag$1,Wy@~|", 50, 50, Rect{53, 52, 80, 60}, std::nullopt, false},
      {"Ag$1,Wy@~|", 5, 5, std::nullopt, Rect{100, 50, 149, 99}, false},
  };
  for (const Font* font : AllFonts()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << font->name << ": \"" << c.text << "\" at " << c.x << "," << c.y);
      // The frame comes first because the fill and the clip rectangle below are both relative to
      // it.
      screen.SetFrame(c.frame.value_or(Rect{0, 0, 639, 349}));
      screen.FillRect(2, -200, -200, 1000, 1000);
      if (c.clip) {
        screen.SetClipRect(c.clip->left - screen.Frame().left, c.clip->top - screen.Frame().top,
                           c.clip->right - screen.Frame().left,
                           c.clip->bottom - screen.Frame().top);
      }
      const Framebuffer before = screen.Pixels();
      // Only `told` is emptied; `covered` keeps growing, so the latest text is read with back().
      told.clear();
      screen.SetFont(font);
      screen.DrawText(c.text, c.x, c.y);
      screen.ClearClipRect();
      // One report for each DrawText, even when a carriage return splits the text into two lines.
      ASSERT_EQ(told.size(), 1u);
      const TextDraw& d = told.front();
      EXPECT_EQ(d.text, c.text);
      EXPECT_EQ(d.color, 13);
      EXPECT_EQ(d.cell_color, -1);
      // Reported in screen coordinates: x 300 in the frame that starts at 100 is 400.
      EXPECT_EQ(d.x, c.x + screen.Frame().left);
      EXPECT_EQ(d.y, c.y + screen.Frame().top);
      EXPECT_EQ(before_seen, before) << "the screen as it was before the text";
      EXPECT_EQ(d.palette, &screen.Palette());
      // The box is the ink's: exactly what the text changed, when none of it is cut off; else
      // around all of that, and inside the area drawing is confined to.
      const Rect changed = ChangedBox(before, screen.Pixels());
      if (c.whole) {
        EXPECT_EQ(d.box, changed);
        // And the pixels it covers are the ones it changed.
        int wrong = 0;
        for (int y = d.box.top; y <= d.box.bottom; ++y) {
          for (int x = d.box.left; x <= d.box.right; ++x) {
            // One byte for each pixel of the box, row by row with no padding. In the box {10, 12,
            // 19, 20}, ten wide, pixel (12, 14) is byte 2 x 10 + 2 = 22.
            const bool ink =
                covered.back()[(y - d.box.top) * (d.box.right - d.box.left + 1) + (x - d.box.left)];
            // Ink and change can be equated because the text's 13 differs from the background's 2.
            wrong += ink != (screen.PixelAt(x, y) != before[y * 640 + x]);
          }
        }
        EXPECT_EQ(wrong, 0);
        continue;
      }
      const Rect confined = screen.Frame().Intersect(c.clip.value_or(Rect{0, 0, 639, 349}));
      // An intersection equal to one of its operands means that one lies inside the other: the box
      // within the confines here, the changed pixels within the box below.
      EXPECT_EQ(d.box.Intersect(confined), d.box);
      if (!changed.Empty()) {
        EXPECT_EQ(d.box.Intersect(changed), changed);
      }
    }
  }
  screen.SetFrame(Rect{0, 0, 639, 349});

  // The driver's cell glyphs: the cells filled in the text colour, the glyphs in 0 on them.
  screen.SelectSystemFont();
  screen.SetGlyphMode(0);
  screen.FillRect(2, 0, 0, 640, 350);
  const Framebuffer before = screen.Pixels();
  told.clear();
  screen.DrawText("AB", 40, 30);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].color, 0);
  EXPECT_EQ(told[0].cell_color, 13);
  EXPECT_EQ(told[0].box, ChangedBox(before, screen.Pixels()));
  EXPECT_TRUE(std::all_of(covered.back().begin(), covered.back().end(), [](uint8_t c) {
    return c == 1;
  })) << "the cells cover their box";

  // The count of other drawing: the same across texts, moved on by anything else.
  screen.SetGlyphMode(1);
  told.clear();
  screen.DrawText("A", 10, 10);
  screen.DrawText("B", 20, 10);
  // The only drawing between the texts that is not text, so A and B share a count and C has a
  // higher one.
  screen.PutPixel(1, 0, 0);
  screen.DrawText("C", 30, 10);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].drawings, told[1].drawings);
  EXPECT_GT(told[2].drawings, told[1].drawings);

  // Unset, nothing is told.
  screen.SetTextObserver(nullptr);
  screen.DrawText("D", 40, 10);
  EXPECT_EQ(told.size(), 3u);
}

TEST_F(ScreenTest, WindowAreaDrawsItsFrameAndPutsTheScreenBack) {
  // Rows of one pixel in repeating colours, so that putting the area back a row too high or low
  // would show.
  for (int y = 0; y < 350; ++y) screen.FillRect(y % 16, 0, y, 640, 1);
  const Framebuffer before = screen.Pixels();

  screen.SetWindowColors({0, 15, 0, 7, 0, 0, 0, 0});
  screen.PushSaveBuffer(38, 29);
  // Rows, columns and sizes are in cells of 8 x 8 pixels: 22 x 8 = 176 and 7 x 8 = 56, then 38 x 8
  // = 304 wide and 29 x 8 = 232 high.
  screen.OpenWindowArea(7, 22, 38, 29);  // pixels (176,56)-(479,287)
  EXPECT_EQ(screen.PixelAt(176, 56), 0);
  EXPECT_EQ(screen.PixelAt(479, 287), 0);
  EXPECT_EQ(screen.PixelAt(178, 100), 7);
  // The inside starts 4 pixels in from the left and right and 2 from the top and bottom; the
  // border takes the rest.
  EXPECT_EQ(Count(15, {180, 58, 475, 285}), Area({180, 58, 475, 285}));
  EXPECT_EQ(screen.PixelAt(175, 100), before[100 * 640 + 175]);
  EXPECT_EQ(screen.PixelAt(480, 100), before[100 * 640 + 480]);

  screen.FillRect(4, 200, 100, 50, 50);
  screen.CloseWindowArea(7, 22, 38, 29);
  screen.PopSaveBuffer();
  EXPECT_EQ(screen.Pixels(), before);
}

TEST_F(ScreenTest, NestedWindowsComeBackInOrder) {
  screen.FillRect(2, 0, 0, 640, 350);
  const Framebuffer empty = screen.Pixels();
  screen.PushSaveBuffer(10, 10);
  screen.OpenWindowArea(2, 2, 10, 10);
  const Framebuffer one = screen.Pixels();
  screen.PushSaveBuffer(10, 10);
  // Covers pixels 48 to 127 both ways, over the first window's 16 to 95. What it saved includes
  // part of that window, so it has to be closed first.
  screen.OpenWindowArea(6, 6, 10, 10);
  screen.CloseWindowArea(6, 6, 10, 10);
  screen.PopSaveBuffer();
  EXPECT_EQ(screen.Pixels(), one);
  screen.CloseWindowArea(2, 2, 10, 10);
  screen.PopSaveBuffer();
  EXPECT_EQ(screen.Pixels(), empty);
}

TEST_F(ScreenTest, LoadingAPaletteRecoloursWithoutRedrawing) {
  screen.FillRect(6, 0, 0, 640, 350);
  screen.Present();
  const Framebuffer before = screen.Pixels();
  EgaPalette black{};
  screen.LoadPalette(black);
  EXPECT_EQ(screen.Pixels(), before);
  EXPECT_EQ(screen.Palette()[6], 0);
  ASSERT_FALSE(backend.Log().empty());
  // The log gives the time, still 0 as nothing has waited, then the sixteen entries.
  EXPECT_EQ(backend.Log().back(), "0 palette 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");

  // Entry 6 is 20, binary 010100: bit 2 gives red 0xAA and bit 4 gives green 0x55, which makes
  // brown.
  const EgaPalette standard{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  screen.LoadPalette(standard);
  EXPECT_EQ(screen.Pixels(), before);
  const Rgb brown = EgaToRgb(screen.Palette()[6]);
  EXPECT_EQ(brown.r, 0xAA);
  EXPECT_EQ(brown.g, 0x55);
  EXPECT_EQ(brown.b, 0x00);
}

TEST(EgaColours, EachComponentTakesItsTwoBits) {
  // Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55 in the same order. So 0x0E,
  // bits 1, 2 and 3, is green 0xAA, red 0xAA and blue 0x55.
  struct Case {
    uint8_t value;
    Rgb rgb;
  } cases[] = {
      {0, {0, 0, 0}},           {1, {0, 0, 0xAA}},          {2, {0, 0xAA, 0}},
      {4, {0xAA, 0, 0}},        {8, {0, 0, 0x55}},          {0x30, {0x55, 0x55, 0}},
      {20, {0xAA, 0x55, 0}},    {56, {0x55, 0x55, 0x55}},   {62, {0xFF, 0xFF, 0x55}},
      {63, {0xFF, 0xFF, 0xFF}}, {0x0E, {0xAA, 0xAA, 0x55}},
  };
  for (const Case& c : cases) {
    const Rgb got = EgaToRgb(c.value);
    EXPECT_EQ(got.r, c.rgb.r) << int(c.value);
    EXPECT_EQ(got.g, c.rgb.g) << int(c.value);
    EXPECT_EQ(got.b, c.rgb.b) << int(c.value);
  }
}

TEST_F(ScreenTest, PointerIsConfinedAndItsVisibilityRemembered) {
  // The order is left, right, top, bottom, unlike Rect's: x stays in 100 to 200 and y in 50 to 60.
  screen.SetMouseLimits(100, 200, 50, 60);
  screen.MoveMouse(0, 0);
  EXPECT_EQ(screen.MouseX(), 100);
  EXPECT_EQ(screen.MouseY(), 50);
  backend.PushPress(600, 300);  // a click outside lands where the confined pointer is
  const std::optional<Input> in = screen.NextInput(InputFilter::KeysAndPresses, 0);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->kind, Input::Kind::Press);
  EXPECT_EQ(in->x, 200);
  EXPECT_EQ(in->y, 60);

  screen.FreeMouse();
  screen.MoveMouse(639, 349);
  EXPECT_EQ(screen.MouseX(), 639);
  EXPECT_EQ(screen.MouseY(), 349);

  EXPECT_TRUE(screen.PointerVisible());
  screen.HideMouse();
  EXPECT_FALSE(screen.PointerVisible());
  screen.HideMouse();  // the second hide remembers "hidden"
  // Brings back what the latest hide found, not what the first one did, so hides do not nest.
  screen.ShowMouse();
  EXPECT_FALSE(screen.PointerVisible());
}

TEST_F(ScreenTest, MouseCoordinatesAreRelativeToTheFrame) {
  screen.SetFrame({176, 56, 479, 287});
  screen.SetMouseLimits(4, 299, 2, 229);
  screen.MoveMouse(0, 0);
  EXPECT_EQ(screen.MouseX(), 4);
  EXPECT_EQ(screen.MouseY(), 2);
  // The pointer stays where it is on the screen; only the reading changes, from (4, 2) to (176 +
  // 4, 56 + 2).
  screen.SetFrame({0, 0, 639, 349});
  EXPECT_EQ(screen.MouseX(), 180);
  EXPECT_EQ(screen.MouseY(), 58);
}

TEST(ScreenWithoutMouse, TheEmulatedPointerDecides) {
  HeadlessBackend backend(
      {}, HeadlessBackend::Options{.mouse = false, .shots_dir = {}, .start_ticks = 0});
  Screen screen(backend);
  screen.MoveMouse(100, 10);  // emulation off: nothing moves, the position reads (0, 0)
  EXPECT_EQ(screen.MouseX(), 0);
  EXPECT_EQ(screen.MouseY(), 0);
  EXPECT_FALSE(screen.PointerVisible());

  screen.EnableMouse(true);
  screen.FreeMouse();
  screen.MoveMouse(700, 10);
  EXPECT_EQ(screen.MouseX(), 639);
  EXPECT_EQ(screen.MouseY(), 10);
  EXPECT_TRUE(screen.PointerVisible());

  backend.PushPress(5, 5);  // no mouse: no clicks reach the game
  backend.PushKey(Key{28, 13});
  const std::optional<Input> in = screen.NextInput(InputFilter::KeysAndPresses, 0);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->kind, Input::Kind::Key);
  // The dropped press did not move the pointer to its own place either.
  EXPECT_EQ(screen.MouseX(), 639);
}

TEST_F(ScreenTest, TonesAndWaitsShowTheScreenFirstAndTakeTheirTime) {
  screen.SoundTone(440, 120);
  screen.WaitMs(30);
  // Neither logged nor timed: the clock stands at 120 + 30 = 150, and each log line bears the time
  // its event began.
  screen.SoundTone(440, 0);  // nothing to sound
  EXPECT_EQ(backend.NowMs(), 150u);
  const std::vector<std::string> expected{"0 tone 440 120", "120 wait 30"};
  EXPECT_EQ(backend.Log(), expected);
}

}  // namespace
}  // namespace talvo
