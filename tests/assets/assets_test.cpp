// The compiled fonts and pictures: every font the game names, the caption font's own symbols,
// the skull, the system font, and the pixels that text puts down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"

namespace talvo {
namespace {

// Rows of '#' and '.' for text drawn at (0, 0) into a box of the font's line height.
std::vector<std::string> Render(const Font& font, std::string_view text) {
  const int width = TextWidth(font, text);
  std::vector<std::string> rows(font.line_height, std::string(width, '.'));
  ForEachTextPixel(font, text, 0, 0, [&](int x, int y) {
    ASSERT_GE(x, 0);
    ASSERT_LT(x, width);
    ASSERT_GE(y, 0);
    ASSERT_LT(y, font.line_height);
    rows[y][x] = '#';
  });
  return rows;
}

std::vector<std::string> GlyphArt(const Glyph& g) {
  std::vector<std::string> rows;
  for (int y = 0; y < g.height; ++y) {
    std::string row;
    for (int x = 0; x < g.width; ++x) row += GlyphPixel(g, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

int Ink(const Glyph& g) {
  int n = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) n += GlyphPixel(g, x, y);
  return n;
}

const char* const kGameFonts[] = {
    "KVLSystem GU 8", "Helv Normal 8", "Helv Narrow 8pt", "Helv Normal 12",
    "Helv 18pt Bold", "Helv Bold 16",  "Old English 24",  "Gilligan 18 N",
    "Beach 18 B",     "Draftman 12 B", "System 8x8",
};

TEST(Fonts, EveryGameFontIsCompiledInWithSaneMetrics) {
  for (const char* name : kGameFonts) {
    SCOPED_TRACE(name);
    const Font* font = FindFont(name);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, name);
    EXPECT_GT(font->ascent, 0);
    EXPECT_GE(font->descent, 0);
    EXPECT_EQ(font->line_height, font->ascent + font->descent);
    EXPECT_GE(font->line_height, 8);
    EXPECT_LE(font->line_height, 24);
    for (int code = 0; code < 256; ++code) {
      const Glyph& g = font->glyphs[code];
      if (!g.present) continue;
      SCOPED_TRACE(code);
      // Everything a glyph draws lies inside its line, so a line box holds its text.
      if (g.width > 0 && g.height > 0) {
        EXPECT_LE(g.y_offset + g.height, font->ascent);
        EXPECT_GE(g.y_offset, -font->descent);
        // Script and blackletter glyphs may reach a little into their neighbours, no more.
        EXPECT_GE(g.x_offset, -4);
        EXPECT_LE(g.x_offset + g.width, g.advance + 4);
        EXPECT_NE(g.bits, nullptr);
      }
    }
    // The printable ASCII range is there, letters and digits inked, the space blank but wide.
    for (int code = 0x20; code < 0x7F; ++code) {
      SCOPED_TRACE(code);
      const Glyph& g = font->glyphs[code];
      ASSERT_TRUE(g.present);
      EXPECT_GT(g.advance, 0);
      if (std::isalnum(code)) {
        EXPECT_GT(Ink(g), 0);
      }
    }
    EXPECT_EQ(Ink(font->glyphs[' ']), 0);
  }
  EXPECT_EQ(AllFonts().size(), std::size(kGameFonts));
  EXPECT_EQ(FindFont("Helvetica"), nullptr);
  EXPECT_EQ(FindFont("KVLSystem GU"), nullptr);
  EXPECT_EQ(FindFont(""), nullptr);
}

TEST(Fonts, LettersAreDistinct) {
  // A font that repeated one bitmap (a bad re-encoding) would show here.
  for (const Font* font : AllFonts()) {
    SCOPED_TRACE(font->name);
    std::set<std::vector<std::string>> seen;
    for (char c : std::string("ABCDEFGHJKMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz023456789"))
      EXPECT_TRUE(seen.insert(GlyphArt(font->glyphs[static_cast<uint8_t>(c)])).second) << c;
  }
}

TEST(Fonts, DraftmanOneIsNotAnI) {
  const Font& f = *FindFont("Draftman 12 B");
  EXPECT_NE(GlyphArt(f.glyphs['1']), GlyphArt(f.glyphs['I']));
  EXPECT_NE(GlyphArt(f.glyphs['1']), GlyphArt(f.glyphs['l']));
  EXPECT_NE(GlyphArt(f.glyphs['1']), GlyphArt(f.glyphs['|']));
  // The flag: the top row of the "1" is narrower than its foot.
  const std::vector<std::string> one = GlyphArt(f.glyphs['1']);
  auto ink = [](const std::string& row) { return std::count(row.begin(), row.end(), '#'); };
  EXPECT_LT(ink(one.front()), ink(one.back()));
}

// The inked pixels of a glyph, placed as drawn: (x from the pen, y up from the baseline).
std::set<std::pair<int, int>> PlacedInk(const Glyph& g) {
  std::set<std::pair<int, int>> ink;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (GlyphPixel(g, x, y)) ink.insert({g.x_offset + x, g.y_offset + g.height - 1 - y});
  return ink;
}

// How many pixels tell two glyphs apart where they overlap best (one moved by up to two columns
// and one row): a glyph that differs from another only by a few stray pixels reads as the other.
int Difference(const Glyph& a, const Glyph& b) {
  const auto ink_a = PlacedInk(a), ink_b = PlacedInk(b);
  int best = static_cast<int>(ink_a.size() + ink_b.size());
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      std::set<std::pair<int, int>> moved;
      for (const auto& [x, y] : ink_b) moved.insert({x + dx, y + dy});
      std::vector<std::pair<int, int>> apart;
      std::set_symmetric_difference(ink_a.begin(), ink_a.end(), moved.begin(), moved.end(),
                                    std::back_inserter(apart));
      best = std::min(best, static_cast<int>(apart.size()));
    }
  return best;
}

TEST(Fonts, TheCreditsCapitalsAreNotTheLettersTheyResemble) {
  // Blackletter capitals are easily taken for one another: a "V" like a "D" ("KDL Software"), a
  // "T" like a "C" ("Calvo"), a "K" like an "R". The credits' capitals must differ from those by
  // most of their ink.
  const Font& f = *FindFont("Old English 24");
  const std::pair<char, char> pairs[] = {
      {'V', 'D'}, {'T', 'C'}, {'K', 'R'}, {'L', 'C'}, {'S', 'G'}};
  for (const auto& [letter, look_alike] : pairs) {
    SCOPED_TRACE(std::string(1, letter) + " / " + look_alike);
    const Glyph& a = f.glyphs[static_cast<uint8_t>(letter)];
    const Glyph& b = f.glyphs[static_cast<uint8_t>(look_alike)];
    EXPECT_GE(4 * Difference(a, b), 3 * std::min(Ink(a), Ink(b)));
  }
}

// The game's texts drawn in their boxes: each must keep its letters, descenders too, inside the box
// (the box cuts what lies right of it or below it), else the screen shows a clipped word.
TEST(Fonts, GameTextsFitTheirBoxes) {
  struct Case {
    const char* font;
    const char* text;
    int box_width, box_height;
  };
  const Case cases[] = {
      {"Helv 18pt Bold", "Sorry", 92, 15},
      {"Old English 24", "KVL Software", 239, 18},
      {"Old English 24", "presents", 135, 18},
      {"Old English 24", "Talvo", 159, 16},
      {"Helv Narrow 8pt", "Version 2.0", 159, 16},
      {"Helv Narrow 8pt", "PRESS [ESC] OR YOUR RETURN KEY TO STOP", 279, 18},
      {"Helv Narrow 8pt", "Please enter a name:", 118, 8},
      {"Helv Normal 12", "SELECT FROM THE OPTIONS LISTED BELOW", 503, 11},
      {"Helv Normal 8", "S C O R E", 96, 9},
      {"Helv Normal 8", "C H A N G E  C O L O R S", 188, 9},
      {"Gilligan 18 N", "W E L C O M E", 160, 24},
      {"Gilligan 18 N", "H E L P", 170, 25},
      {"Gilligan 18 N", "G O O D  L U C K ! ! !", 253, 40},
      {"Beach 18 B", "S E L E C T  W A G E R  A N D  T I C K E T S", 301, 23},
      {"Beach 18 B", ". . . A N D  T H E  R E S U L T S  A R E . . .", 301, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + ": " + c.text);
    const Font* font = FindFont(c.font);
    ASSERT_NE(font, nullptr);
    int right = -1, bottom = -1;
    ForEachTextPixel(*font, c.text, 0, 0, [&](int x, int y) {
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    });
    EXPECT_LT(right, c.box_width);
    EXPECT_LT(bottom, c.box_height);
    EXPECT_GE(bottom, 0);
  }
}

TEST(Fonts, NarrowFontLinesAreNinePixelsApart) {
  // The "Sorry" window's message is laid out on 9-pixel lines, with the missing file's name drawn
  // over two of them.
  EXPECT_EQ(FindFont("Helv Narrow 8pt")->line_height, 9);
  const Font& narrow = *FindFont("Helv Narrow 8pt");
  const Font& normal = *FindFont("Helv Normal 8");
  EXPECT_LT(TextWidth(narrow, "MAXIMUM WAGER"), TextWidth(normal, "MAXIMUM WAGER"));
}

// ---------------------------------------------------------------------------------------------
// The caption font

TEST(CaptionFont, IsSixByTwelveForEveryCharacter) {
  const Font& f = *FindFont("KVLSystem GU 8");
  EXPECT_EQ(f.ascent, 10);
  EXPECT_EQ(f.descent, 2);
  EXPECT_EQ(f.line_height, 12);
  for (int code : {0xDA, 0xDB, 0xDC, 0xDD, 0xB3, 0xE6}) ASSERT_TRUE(f.glyphs[code].present);
  for (int code = 0; code < 256; ++code) {
    if (!f.glyphs[code].present) continue;
    SCOPED_TRACE(code);
    EXPECT_EQ(f.glyphs[code].advance, 6);
  }
  // A caption of L characters is 6 L pixels wide, as the centring reckons.
  EXPECT_EQ(TextWidth(f, "\xDA  Queen"), 6 * 8);
  EXPECT_EQ(TextWidth(f, "\xB3icket 5"), 6 * 8);
}

TEST(CaptionFont, SuitSymbolsAreFourDifferentInkedShapes) {
  const Font& f = *FindFont("KVLSystem GU 8");
  std::set<std::vector<std::string>> shapes;
  for (int code : {0xDA, 0xDB, 0xDC, 0xDD, 0xE6}) {
    SCOPED_TRACE(code);
    EXPECT_GE(Ink(f.glyphs[code]), 12);
    EXPECT_TRUE(shapes.insert(GlyphArt(f.glyphs[code])).second);
    EXPECT_NE(GlyphArt(f.glyphs[code]), GlyphArt(f.glyphs['?']));
  }
}

// The suit signs of the card grid, each in its cell as the caption font draws it: the inked rows,
// top to bottom, each as its runs of ink (where a run starts, how wide it is).
struct InkRun {
  int start = 0, width = 0;
};
using SignRows = std::vector<std::vector<InkRun>>;

SignRows SuitSign(const Font& f, int code) {
  SignRows rows;
  for (const std::string& row : Render(f, std::string(1, static_cast<char>(code)))) {
    std::vector<InkRun> runs;
    for (size_t x = 0; x < row.size(); ++x) {
      if (row[x] != '#') continue;
      if (x == 0 || row[x - 1] != '#') runs.push_back({static_cast<int>(x), 0});
      ++runs.back().width;
    }
    if (!runs.empty() || !rows.empty()) rows.push_back(runs);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// From the first run's left to the last run's right; 0 for a blank row.
int Span(const std::vector<InkRun>& row) {
  return row.empty() ? 0 : row.back().start + row.back().width - row.front().start;
}

// At 1x, on pixels 1.37 times taller than wide, a mark one pixel across is lost in the sign: what
// tells a suit from the others is at least two pixels across (a notch, a stem, the gap beside it),
// a point at most two.
TEST(CaptionFont, EverySuitSignHasTheMarksOfItsSuit) {
  const Font& f = *FindFont("KVLSystem GU 8");
  // A point: one run, at most two pixels wide.
  auto point = [](const std::vector<InkRun>& row) { return row.size() == 1 && row[0].width <= 2; };
  // A row of one run narrower than its neighbours above and below, at least two pixels wide.
  auto narrow = [](const SignRows& r, size_t y) {
    return y > 0 && y + 1 < r.size() && r[y].size() == 1 && r[y][0].width >= 2 &&
           Span(r[y]) < Span(r[y - 1]) && Span(r[y]) < Span(r[y + 1]);
  };
  struct Suit {
    const char* name;
    int code;
    std::function<void(const SignRows&)> marks;
  };
  const Suit suits[] = {
      {"heart", 0xDA,
       [&](const SignRows& r) {
         // Two lobes with a notch two pixels wide between them, on a point.
         ASSERT_EQ(r.front().size(), 2u) << "two lobes on top";
         EXPECT_GE(r.front()[1].start - (r.front()[0].start + r.front()[0].width), 2) << "notch";
         EXPECT_TRUE(point(r.back())) << "a point below";
         // Narrowing to it from the widest row: no stem, no foot.
         size_t widest = 0;
         for (size_t y = 0; y < r.size(); ++y) widest = Span(r[y]) >= Span(r[widest]) ? y : widest;
         for (size_t y = widest + 1; y < r.size(); ++y) EXPECT_LT(Span(r[y]), Span(r[y - 1])) << y;
       }},
      {"diamond", 0xDC,
       [&](const SignRows& r) {
         // A point at the top and the bottom, the sides rising to the widest row and falling from
         // it at once: four points, no notch, no stem.
         EXPECT_TRUE(point(r.front()));
         EXPECT_TRUE(point(r.back()));
         size_t y = 1;
         while (y < r.size() && Span(r[y]) > Span(r[y - 1])) ++y;
         for (; y < r.size(); ++y) EXPECT_LT(Span(r[y]), Span(r[y - 1])) << "row " << y;
         for (const auto& row : r) EXPECT_EQ(row.size(), 1u) << "solid";
       }},
      {"spade", 0xDD,
       [&](const SignRows& r) {
         // A point on top; a stem standing clear of the body above it, on a wider foot.
         EXPECT_TRUE(point(r.front()));
         ASSERT_GE(r.size(), 4u);
         const size_t stem = r.size() - 2;
         EXPECT_TRUE(narrow(r, stem)) << "the stem";
         ASSERT_EQ(r[stem].size(), 1u);
         EXPECT_GE(r[stem][0].start - r[stem - 1].front().start, 2) << "clear on the left";
         EXPECT_GE(Span(r[stem - 1]) - Span(r[stem]), 4) << "and on the right";
         EXPECT_EQ(r.back().size(), 1u) << "the foot";
       }},
      {"club", 0xDB,
       [&](const SignRows& r) {
         // A top lobe on a neck; below it the side lobes, wider than the top lobe and parted from
         // the stem by a gap on either side; a foot under them.
         size_t neck = 1;
         while (neck < r.size() && !narrow(r, neck)) ++neck;
         ASSERT_LT(neck, r.size()) << "no neck under a top lobe";
         int top_lobe = 0;
         for (size_t y = 0; y < neck; ++y) top_lobe = std::max(top_lobe, Span(r[y]));
         bool parted = false;
         for (size_t y = neck + 1; y + 1 < r.size(); ++y) {
           EXPECT_GT(Span(r[y]), top_lobe) << "side lobes at row " << y;
           parted = parted || (r[y].size() == 3 && r[y][1].width >= 2);
         }
         EXPECT_TRUE(parted) << "no row shows the side lobes apart from the stem";
         EXPECT_EQ(r.back().size(), 1u) << "the foot";
       }},
  };
  for (const Suit& suit : suits) {
    SCOPED_TRACE(suit.name);
    const SignRows rows = SuitSign(f, suit.code);
    ASSERT_GE(rows.size(), 3u);
    suit.marks(rows);
  }
}

// No two suit signs alike: the pixels where two of them differ, in their cells as drawn, are at
// least a quarter of the larger one's ink. Each sign has 20 to 26 pixels and its marks are two
// pixels across, so one whole mark of one suit that the other lacks (the spade's stem and foot
// where the diamond comes to its point) is a quarter; less is a sign with a pixel or two moved.
TEST(CaptionFont, EveryTwoSuitSignsDifferInAQuarterOfTheirInk) {
  const Font& f = *FindFont("KVLSystem GU 8");
  const std::pair<int, const char*> suits[] = {
      {0xDA, "heart"}, {0xDB, "club"}, {0xDC, "diamond"}, {0xDD, "spade"}};
  for (size_t i = 0; i < std::size(suits); ++i) {
    for (size_t j = i + 1; j < std::size(suits); ++j) {
      SCOPED_TRACE(std::string(suits[i].second) + " and " + suits[j].second);
      const std::vector<std::string> a =
          Render(f, std::string(1, static_cast<char>(suits[i].first)));
      const std::vector<std::string> b =
          Render(f, std::string(1, static_cast<char>(suits[j].first)));
      ASSERT_EQ(a.size(), b.size());
      int differ = 0, ink_a = 0, ink_b = 0;
      for (size_t y = 0; y < a.size(); ++y) {
        for (size_t x = 0; x < a[y].size(); ++x) {
          differ += a[y][x] != b[y][x];
          ink_a += a[y][x] == '#';
          ink_b += b[y][x] == '#';
        }
      }
      EXPECT_GE(4 * differ, std::max(ink_a, ink_b))
          << differ << " of " << ink_a << " and " << ink_b;
    }
  }
}

TEST(CaptionFont, UnderlinedTIsTheTWithAFullUnderline) {
  const Font& f = *FindFont("KVLSystem GU 8");
  std::vector<std::string> t = GlyphArt(f.glyphs['T']);
  std::vector<std::string> t_underlined = GlyphArt(f.glyphs[0xB3]);
  ASSERT_EQ(t_underlined.size(), t.size());
  // The bottom row (below the baseline, one blank row under the letter) is inked under the whole
  // width of the T's bar; every other row is the plain T.
  const std::string& bar = t[3];
  ASSERT_EQ(bar, "#####.");
  EXPECT_EQ(t.back(), "......");
  EXPECT_EQ(t_underlined.back(), bar);
  EXPECT_EQ(t_underlined[t.size() - 2], "......");
  for (size_t y = 0; y + 1 < t.size(); ++y) EXPECT_EQ(t_underlined[y], t[y]) << y;
}

// A small golden: a card caption and a money amount, pixel by pixel.
TEST(CaptionFont, RendersKnownPixels) {
  const Font& f = *FindFont("KVLSystem GU 8");
  // Heart, space, "$", "1", ",", "a", "n": six pixels each.
  const std::vector<std::string> expected = {
      "..........................................", "..........................................",
      "..............#...........................", ".............###....#.....................",
      "##..##......#.#.#..##.....................", "######......#.#.....#..........###..#.##..",
      "######.......###....#.............#.##..#.", ".####.........#.#...#..........####.#...#.",
      "..##........#.#.#...#....##...#...#.#...#.", ".............###...###...##....####.#...#.",
      "..............#.........##................", "..........................................",
  };
  EXPECT_EQ(Render(f, "\xDA $1,an"), expected);
}

TEST(NarrowFont, RendersKnownPixels) {
  const Font& f = *FindFont("Helv Narrow 8pt");
  // Proportional: each glyph one pixel right of its pen, "y" hanging one row below the baseline
  // (row 7), the "i" dot and the "d" stem reaching the top row.
  const std::vector<std::string> expected = {
      "......................#....#....", ".###............#...#......#....",
      ".#..#.#..#.#....#...#.#..###..#.", ".###..#..##.#...#.#.#.#.#..#.#.#",
      ".#..#.#..####...#.#.#.#.#..#.###", ".#..#..##.#......#.#..#.#..#.#..",
      ".###...#...##....#.#..#..###..##", "......#.........................",
      "................................",
  };
  EXPECT_EQ(Render(f, "Bye Wide"), expected);
}

// ---------------------------------------------------------------------------------------------
// The system font

TEST(SystemFont, HasAll256CellGlyphsInCodePage437Order) {
  const Font& f = SystemFont();
  EXPECT_EQ(&f, FindFont("System 8x8"));
  EXPECT_EQ(f.line_height, 8);
  EXPECT_EQ(f.ascent, 7);
  std::set<std::vector<std::string>> distinct;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const Glyph& g = f.glyphs[code];
    ASSERT_TRUE(g.present);
    EXPECT_EQ(g.advance, 8);
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.height, 8);
    EXPECT_EQ(g.x_offset, 0);
    EXPECT_EQ(g.y_offset, -1);
    distinct.insert(GlyphArt(g));
  }
  // Only the blanks (0, 32, 255) and the two centre dots may look alike.
  EXPECT_GE(distinct.size(), 252u);
  const std::vector<std::string> full(8, "########");
  EXPECT_EQ(GlyphArt(f.glyphs[0xDB]), full);           // full block
  EXPECT_EQ(GlyphArt(f.glyphs[0xC4])[4], "########");  // single horizontal line
  EXPECT_EQ(GlyphArt(f.glyphs[0xCD])[3], "########");  // double horizontal line
  EXPECT_EQ(GlyphArt(f.glyphs[0xCD])[4], "........");
  EXPECT_EQ(GlyphArt(f.glyphs[0xCD])[5], "########");
  EXPECT_EQ(GlyphArt(f.glyphs[0xBA])[0], ".##..##.");  // double vertical line
  EXPECT_EQ(GlyphArt(f.glyphs[0xB3])[0], "...##...");  // single vertical line
  // The double corner: outer and inner line both turn.
  const std::vector<std::string> top_left = {"........", "........", "........", ".#######",
                                             ".##.....", ".##..###", ".##..##.", ".##..##."};
  EXPECT_EQ(GlyphArt(f.glyphs[0xC9]), top_left);
  EXPECT_EQ(Ink(f.glyphs[0]), 0);
  EXPECT_EQ(Ink(f.glyphs[' ']), 0);
  EXPECT_NE(GlyphArt(f.glyphs[3]), GlyphArt(f.glyphs[4]));  // heart and diamond
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST(Pictures, SkullIs87By48InBlackWhiteAndTransparent) {
  const Picture* skull = FindPicture("skull");
  ASSERT_NE(skull, nullptr);
  EXPECT_EQ(skull->name, "skull");
  EXPECT_EQ(skull->width, 87);
  EXPECT_EQ(skull->height, 48);
  int count[256] = {};
  for (int i = 0; i < skull->width * skull->height; ++i) ++count[skull->pixels[i]];
  for (int c = 0; c < 256; ++c)
    if (c != 0 && c != 15 && c != Picture::kTransparent) {
      EXPECT_EQ(count[c], 0) << c;
    }
  EXPECT_GT(count[0], 300);
  EXPECT_GT(count[15], 600);
  EXPECT_GT(count[Picture::kTransparent], 1000);
  auto at = [&](int x, int y) { return skull->pixels[y * skull->width + x]; };
  // The corners show the window through; the skull's middle is white bone.
  EXPECT_EQ(at(0, 0), Picture::kTransparent);
  EXPECT_EQ(at(86, 0), Picture::kTransparent);
  EXPECT_EQ(at(0, 47), Picture::kTransparent);
  EXPECT_EQ(at(86, 47), Picture::kTransparent);
  EXPECT_EQ(at(43, 10), 15);
  // Two dark eye sockets side by side, left and right of the middle, on one row.
  bool sockets = false;
  for (int y = 15; y < 30 && !sockets; ++y) {
    int left = 0, right = 0;
    for (int x = 30; x < 43; ++x) left += at(x, y) == 0;
    for (int x = 44; x < 57; ++x) right += at(x, y) == 0;
    sockets = left >= 6 && right >= 6 && at(43, y) == 15;
  }
  EXPECT_TRUE(sockets);
  EXPECT_EQ(FindPicture("Skull"), nullptr);
  EXPECT_NE(std::find(AllPictures().begin(), AllPictures().end(), skull), AllPictures().end());
}

}  // namespace
}  // namespace talvo
