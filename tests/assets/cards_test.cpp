// The betting game's card pictures as compiled in: the 52 faces, the card back and the money bag.
// They keep to the colour numbers no colour scheme changes, the faces carry their value and suit
// in both corners (the second a half turn of the first), the number cards show as many pips as
// their value in the suit's colour, and the court cards look the same after a half turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"

namespace talvo {
namespace {

constexpr int kCardW = 72, kCardH = 96;
constexpr uint8_t kNone = Picture::kTransparent;
constexpr uint8_t kBlack = 0, kRed = 4, kYellow = 14, kWhite = 15;

enum Suit { kHearts, kClubs, kDiamonds, kSpades };
const char* const kSuitNames[] = {"hearts", "clubs", "diamonds", "spades"};

struct Face {
  int n;
  Suit suit;
  int value;  // 2..10, 11 Jack, 12 Queen, 13 King, 14 Ace
  const Picture* pic;
};

// Card n as the game numbers them: 1..13 hearts, 14..26 clubs, 27..39 diamonds, 40..52 spades,
// each suit from the 2 to the Ace.
Face FaceOf(int n) {
  return {n, static_cast<Suit>((n - 1) / 13), (n - 1) % 13 + 2,
          FindPicture("card_" + std::to_string(n))};
}

std::string Describe(const Face& f) {
  return "card_" + std::to_string(f.n) + " (value " + std::to_string(f.value) + " of " +
         kSuitNames[f.suit] + ")";
}

uint8_t SuitColour(Suit s) {
  return s == kHearts || s == kDiamonds ? kRed : kBlack;
}

uint8_t At(const Picture& p, int x, int y) {
  return p.pixels[y * p.width + x];
}

// The pixels of a box (inclusive), row by row.
std::vector<uint8_t> Box(const Picture& p, int left, int top, int right, int bottom) {
  std::vector<uint8_t> v;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) v.push_back(At(p, x, y));
  return v;
}

// The same box turned half a turn about the card's middle.
std::vector<uint8_t> TurnedBox(const Picture& p, int left, int top, int right, int bottom) {
  std::vector<uint8_t> v;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) v.push_back(At(p, p.width - 1 - x, p.height - 1 - y));
  return v;
}

std::set<uint8_t> Colours(const std::vector<uint8_t>& pixels) {
  return {pixels.begin(), pixels.end()};
}

// The corner index at the top left: the value over the suit symbol.
constexpr int kIndexLeft = 1, kIndexTop = 2, kIndexRight = 11, kIndexBottom = 21;

std::vector<uint8_t> Index(const Picture& p) {
  return Box(p, kIndexLeft, kIndexTop, kIndexRight, kIndexBottom);
}

// The pixels cut off at a rounded corner: three along the edge, one below.
bool InCornerCut(int x, int y) {
  const int cx = std::min(x, kCardW - 1 - x), cy = std::min(y, kCardH - 1 - y);
  return (cy == 0 && cx <= 2) || (cy == 1 && cx == 0);
}

// Groups of 8-connected pixels that are neither white nor transparent in a box.
int InkedGroups(const Picture& p, int left, int top, int right, int bottom) {
  std::vector<bool> seen(p.width * p.height, false);
  auto inked = [&](int x, int y) {
    uint8_t c = At(p, x, y);
    return c != kWhite && c != kNone;
  };
  int groups = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      if (!inked(x, y) || seen[y * p.width + x]) continue;
      ++groups;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[y * p.width + x] = true;
      while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = sx + dx, ny = sy + dy;
            if (nx < left || nx > right || ny < top || ny > bottom) continue;
            if (seen[ny * p.width + nx] || !inked(nx, ny)) continue;
            seen[ny * p.width + nx] = true;
            stack.push_back({nx, ny});
          }
      }
    }
  return groups;
}

std::vector<Face> AllFaces() {
  std::vector<Face> faces;
  for (int n = 1; n <= 52; ++n) faces.push_back(FaceOf(n));
  return faces;
}

TEST(CardPictures, EveryPictureIsThereInItsSize) {
  for (const Face& f : AllFaces()) {
    SCOPED_TRACE(Describe(f));
    ASSERT_NE(f.pic, nullptr);
    EXPECT_EQ(f.pic->width, kCardW);
    EXPECT_EQ(f.pic->height, kCardH);
  }
  const Picture* back = FindPicture("card_back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, kCardW);
  EXPECT_EQ(back->height, kCardH);
  const Picture* bag = FindPicture("money_bag");
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->width, 93);
  EXPECT_EQ(bag->height, 63);
  EXPECT_EQ(FindPicture("card_0"), nullptr);
  EXPECT_EQ(FindPicture("card_53"), nullptr);
}

// A colour scheme reprograms the palette registers of colours 1, 2, 3, 8, 12 and 13, so the cards
// keep to the others to look the same in every scheme.
TEST(CardPictures, UseOnlyColoursNoSchemeChanges) {
  const std::set<uint8_t> allowed = {0, 4, 5, 6, 7, 9, 10, 11, 14, 15, kNone};
  std::vector<std::string> names = {"card_back", "money_bag"};
  for (int n = 1; n <= 52; ++n) names.push_back("card_" + std::to_string(n));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Picture* p = FindPicture(name);
    ASSERT_NE(p, nullptr);
    for (uint8_t c : Box(*p, 0, 0, p->width - 1, p->height - 1))
      ASSERT_TRUE(allowed.count(c)) << "colour " << int(c);
  }
}

// Every face and the back: a black border with rounded corners whose cut-off pixels let the
// table show through, and nothing else transparent.
TEST(CardPictures, AreOpaqueCardsWithABlackBorderAndRoundedCorners) {
  std::vector<std::pair<std::string, const Picture*>> cards = {
      {"card_back", FindPicture("card_back")}};
  for (const Face& f : AllFaces()) cards.push_back({Describe(f), f.pic});
  for (const auto& [name, p] : cards) {
    SCOPED_TRACE(name);
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < kCardH; ++y)
      for (int x = 0; x < kCardW; ++x)
        ASSERT_EQ(At(*p, x, y) == kNone, InCornerCut(x, y)) << "at " << x << "," << y;
    // The outermost card pixel of every row and column is the border.
    for (int y = 0; y < kCardH; ++y) {
      int l = 0, r = kCardW - 1;
      while (At(*p, l, y) == kNone) ++l;
      while (At(*p, r, y) == kNone) --r;
      EXPECT_EQ(At(*p, l, y), kBlack) << "row " << y;
      EXPECT_EQ(At(*p, r, y), kBlack) << "row " << y;
    }
    for (int x = 0; x < kCardW; ++x) {
      int t = 0, b = kCardH - 1;
      while (At(*p, x, t) == kNone) ++t;
      while (At(*p, x, b) == kNone) --b;
      EXPECT_EQ(At(*p, x, t), kBlack) << "column " << x;
      EXPECT_EQ(At(*p, x, b), kBlack) << "column " << x;
    }
    // Just inside the border the card is white (the faces) or the back's white margin.
    EXPECT_EQ(At(*p, 1, kCardH / 2), kWhite);
    EXPECT_EQ(At(*p, kCardW / 2, 1), kWhite);
  }
}

TEST(CardFaces, AreAllDifferentAndTheirCornerIndexesToo) {
  const std::vector<Face> faces = AllFaces();
  for (const Face& f : faces) ASSERT_NE(f.pic, nullptr) << Describe(f);
  const Picture* back = FindPicture("card_back");
  ASSERT_NE(back, nullptr);
  for (size_t i = 0; i < faces.size(); ++i) {
    const auto whole = Box(*faces[i].pic, 0, 0, kCardW - 1, kCardH - 1);
    EXPECT_NE(whole, Box(*back, 0, 0, kCardW - 1, kCardH - 1)) << Describe(faces[i]);
    for (size_t j = i + 1; j < faces.size(); ++j) {
      // The index alone tells the cards apart: value and suit symbol.
      EXPECT_NE(Index(*faces[i].pic), Index(*faces[j].pic))
          << Describe(faces[i]) << " and " << Describe(faces[j]);
      EXPECT_NE(whole, Box(*faces[j].pic, 0, 0, kCardW - 1, kCardH - 1));
    }
  }
}

TEST(CardFaces, BottomRightIndexIsTheTopLeftOneUpsideDown) {
  for (const Face& f : AllFaces()) {
    SCOPED_TRACE(Describe(f));
    ASSERT_NE(f.pic, nullptr);
    const auto top_left = Index(*f.pic);
    EXPECT_EQ(TurnedBox(*f.pic, kIndexLeft, kIndexTop, kIndexRight, kIndexBottom), top_left);
    // The index is drawn in the suit's colour on white: the value above the suit symbol, each
    // with some ink.
    EXPECT_EQ(Colours(top_left), (std::set<uint8_t>{kWhite, SuitColour(f.suit)}));
    EXPECT_EQ(InkedGroups(*f.pic, 2, 3, 11, 12), f.value == 10 ? 2 : 1);  // the value
    EXPECT_EQ(InkedGroups(*f.pic, 2, 14, 11, 21), 1);                     // the suit symbol
  }
}

TEST(CardFaces, TheValueGlyphsAreTheSameInEverySuitAndTheSuitSymbolsTheSameForEveryValue) {
  // The value's rows of the index, and the suit symbol's rows, with the ink as one colour.
  auto shape = [](const Picture& p, int top, int bottom) {
    std::vector<bool> ink;
    for (uint8_t c : Box(p, kIndexLeft, top, kIndexRight, bottom)) ink.push_back(c != kWhite);
    return ink;
  };
  for (int value = 2; value <= 14; ++value) {
    SCOPED_TRACE(value);
    const Face hearts = FaceOf(value - 1);
    ASSERT_NE(hearts.pic, nullptr);
    for (int s = 1; s < 4; ++s) {
      const Face other = FaceOf(13 * s + value - 1);
      ASSERT_NE(other.pic, nullptr);
      EXPECT_EQ(shape(*other.pic, 3, 12), shape(*hearts.pic, 3, 12)) << Describe(other);
      const Face two = FaceOf(13 * s + 1);
      EXPECT_EQ(shape(*other.pic, 14, 21), shape(*two.pic, 14, 21)) << Describe(other);
    }
  }
}

// The number cards and aces: white and the suit's colour only (red suits have no black pips,
// black suits no red), as many separate pips as the value in the middle of the card, and the
// outer pips of the lower half are those of the upper half upside down.
TEST(CardFaces, NumberCardsShowTheirValueInPipsOfTheSuitsColour) {
  for (const Face& f : AllFaces()) {
    if (f.value >= 11 && f.value <= 13) continue;
    SCOPED_TRACE(Describe(f));
    ASSERT_NE(f.pic, nullptr);
    EXPECT_EQ(Colours(Box(*f.pic, 2, 2, kCardW - 3, kCardH - 3)),
              (std::set<uint8_t>{kWhite, SuitColour(f.suit)}));
    // Between the two corner indexes.
    const int pips = InkedGroups(*f.pic, 13, 1, kCardW - 14, kCardH - 2);
    EXPECT_EQ(pips, f.value == 14 ? 1 : f.value);
    EXPECT_EQ(TurnedBox(*f.pic, 0, 0, kCardW - 1, 22), Box(*f.pic, 0, 0, kCardW - 1, 22));
  }
}

TEST(CardFaces, TheAcesPipIsLargeAndInTheMiddle) {
  for (int s = 0; s < 4; ++s) {
    const Face ace = FaceOf(13 * s + 13);
    const Face two = FaceOf(13 * s + 1);
    SCOPED_TRACE(Describe(ace));
    ASSERT_NE(ace.pic, nullptr);
    ASSERT_NE(two.pic, nullptr);
    auto ink = [](const Picture& p, int left, int top, int right, int bottom) {
      int n = 0;
      for (uint8_t c : Box(p, left, top, right, bottom)) n += c != kWhite;
      return n;
    };
    const int ace_ink = ink(*ace.pic, 13, 1, kCardW - 14, kCardH - 2);
    // One of the two's pips.
    const int pip_ink = ink(*two.pic, 13, 1, kCardW - 14, kCardH - 2) / 2;
    EXPECT_GT(ace_ink, 6 * pip_ink);
    EXPECT_NE(At(*ace.pic, kCardW / 2, kCardH / 2), kWhite);
    // Nothing of it in the top and bottom quarters.
    EXPECT_EQ(ink(*ace.pic, 13, 1, kCardW - 14, 23), 0);
    EXPECT_EQ(ink(*ace.pic, 13, kCardH - 24, kCardW - 14, kCardH - 2), 0);
  }
}

// Jack, Queen and King: a framed figure in black, red, yellow and white that is the same after a
// half turn, as on a real court card; each of the twelve figures is its own.
TEST(CardFaces, CourtCardsAreFiguresTheSameUpsideDown) {
  std::vector<std::vector<uint8_t>> figures;
  for (const Face& f : AllFaces()) {
    if (f.value < 11 || f.value > 13) continue;
    SCOPED_TRACE(Describe(f));
    ASSERT_NE(f.pic, nullptr);
    EXPECT_EQ(TurnedBox(*f.pic, 0, 0, kCardW - 1, kCardH - 1),
              Box(*f.pic, 0, 0, kCardW - 1, kCardH - 1));
    const auto figure = Box(*f.pic, 13, 5, kCardW - 14, kCardH - 6);
    EXPECT_EQ(Colours(figure), (std::set<uint8_t>{kBlack, kRed, kYellow, kWhite}));
    // The figure fills its frame: far more ink than any number card's pips.
    int ink = 0;
    for (uint8_t c : figure) ink += c != kWhite;
    EXPECT_GT(ink, static_cast<int>(figure.size()) / 2);
    for (const auto& other : figures) EXPECT_NE(figure, other);
    figures.push_back(figure);
  }
  EXPECT_EQ(figures.size(), 12u);
}

TEST(CardBack, IsARedPatternWithThePlateInTheMiddle) {
  const Picture* back = FindPicture("card_back");
  ASSERT_NE(back, nullptr);
  const auto inside = Box(*back, 1, 1, kCardW - 2, kCardH - 2);
  EXPECT_EQ(Colours(inside), (std::set<uint8_t>{kBlack, kRed, kYellow, kWhite}));
  int red = 0;
  for (uint8_t c : inside) red += c == kRed;
  EXPECT_GT(red, static_cast<int>(inside.size()) / 3);
  // The plate with the name: black ink on white in the middle, none in the pattern around it.
  const auto middle = Box(*back, 16, 41, kCardW - 17, kCardH - 42);
  int black = 0;
  for (uint8_t c : middle) black += c == kBlack;
  EXPECT_GT(black, 60);
  EXPECT_EQ(Colours(Box(*back, 4, 4, kCardW - 5, 30)), (std::set<uint8_t>{kRed, kWhite, kYellow}));
  EXPECT_EQ(Colours(Box(*back, 4, kCardH - 31, kCardW - 5, kCardH - 5)),
            (std::set<uint8_t>{kRed, kWhite, kYellow}));
}

// The bag is drawn on the table's colour, whatever the scheme makes it: its outline is black all
// round, so it stands out on any table.
TEST(MoneyBag, IsOutlinedInBlackOnATransparentGround) {
  const Picture* bag = FindPicture("money_bag");
  ASSERT_NE(bag, nullptr);
  const auto all = Box(*bag, 0, 0, bag->width - 1, bag->height - 1);
  EXPECT_EQ(Colours(all), (std::set<uint8_t>{kBlack, kRed, kYellow, kWhite, kNone}));
  EXPECT_EQ(At(*bag, 0, 0), kNone);
  EXPECT_EQ(At(*bag, bag->width - 1, 0), kNone);
  EXPECT_EQ(At(*bag, 0, bag->height - 1), kNone);
  int opaque = 0;
  for (int y = 0; y < bag->height; ++y)
    for (int x = 0; x < bag->width; ++x) {
      if (At(*bag, x, y) == kNone) continue;
      ++opaque;
      bool edge = x == 0 || y == 0 || x == bag->width - 1 || y == bag->height - 1;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (!edge) edge = At(*bag, x + dx, y + dy) == kNone;
      if (edge) {
        EXPECT_EQ(At(*bag, x, y), kBlack) << "at " << x << "," << y;
      }
    }
  // The sack and the coins cover a good part of the picture.
  EXPECT_GT(opaque, static_cast<int>(all.size()) / 3);
  EXPECT_LT(opaque, static_cast<int>(all.size()) * 9 / 10);
}

}  // namespace
}  // namespace talvo
