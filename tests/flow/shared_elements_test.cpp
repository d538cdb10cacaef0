// The shared screen elements: the song-note player, the shadowed title, the card table's frame, the
// pointer at a panel and the row of four cards.
#include "flow/shared_elements.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "golden_picture.h"
#include "platform/assets/assets.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "state/game_state.h"
#include "temp_dir.h"
#include "test_game.h"

namespace talvo {
namespace {

constexpr int kBackground = 9;

// The game's state as start-up leaves it, on a screen of one colour.
struct Table : TestGame {
  explicit Table(HeadlessBackend::Options o = {},
                 std::filesystem::path dir = std::filesystem::temp_directory_path())
      : TestGame(std::move(o), std::move(dir)) {
    CreateLists(g.s);
    g.s.core.ScreenWidth = 640;
    Clear(kBackground);
  }
  // The log without its times.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& line : backend.Log()) out.push_back(EventOf(line));
    return out;
  }
};

std::vector<std::string> Repeat(const std::string& line, int n) {
  return std::vector<std::string>(static_cast<size_t>(n), line);
}

size_t CountColor(const Framebuffer& fb, int color) {
  size_t n = 0;
  for (uint8_t p : fb) n += p == color;
  return n;
}

// --- PlayNextNote
// -------------------------------------------------------------------------------------

// A TALVO.SNG of 145 notes in a folder of its own: note n is 200 + n Hz for 10 + n ms.
class Song : public ::testing::Test {
 protected:
  void SetUp() override {
    const RecordLayout& layout = SongLayout();
    std::vector<std::vector<uint8_t>> notes;
    for (int n = 1; n <= 145; ++n) {
      std::vector<uint8_t> rec(layout.record_size, 0);
      auto put = [&](int field, int value) {
        const uint16_t at = layout.fields[field].offset;
        rec[at] = static_cast<uint8_t>(value & 0xFF);
        rec[at + 1] = static_cast<uint8_t>(value >> 8);
      };
      put(kFieldFreq, 200 + n);
      put(kFieldDuration, 10 + n);
      notes.push_back(rec);
    }
    ASSERT_EQ(RecordFile::Create(dir_ / "TALVO.SNG", layout, notes), kRecordDone);
    t_ = std::make_unique<Table>(HeadlessBackend::Options{}, dir_);
    ASSERT_EQ(t_->rt.OpenRecordFile(t_->g.s.core.SongFile, "TALVO.SNG", layout), kRecordDone);
  }
  void TearDown() override { t_.reset(); }
  // Puts the song at record n, as a caller does before its loop.
  void StartAt(int32_t n) {
    t_->g.s.core.SongRecordNo = t_->rt.MoveToRecord(t_->g.s.core.SongFile, RecordMove::To, n);
  }

  TempDir dir_{"song"};
  std::unique_ptr<Table> t_;
};

TEST_F(Song, PlaysTheCurrentNoteAndMovesToTheNext) {
  struct Case {
    int32_t start;      // record the file stands on
    int32_t record_no;  // what SongRecordNo says
    const char* played;
    int32_t next;
  };
  const Case cases[] = {
      {1, 1, "tone 201 11", 2},        {7, 7, "tone 207 17", 8},
      {142, 142, "tone 342 152", 143},  // the last note of the opening: the stop mark follows
      {143, 143, "tone 201 11", 2},     // the stop mark: the song starts again
      {50, 0, "tone 201 11", 2},        // no record yet: from the start
      {50, 200, "tone 201 11", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("SongRecordNo " + std::to_string(c.record_no));
    StartAt(c.start);
    t_->g.s.core.SongRecordNo = c.record_no;
    const size_t before = t_->backend.Log().size();
    PlayNextNote(t_->g);
    ASSERT_EQ(t_->backend.Log().size(), before + 1);
    EXPECT_EQ(t_->Events().back(), c.played);
    EXPECT_EQ(t_->g.s.core.SongRecordNo, c.next);
    EXPECT_EQ(t_->g.s.core.SongStatus, kRecordDone);
  }
}

TEST_F(Song, WithSoundOffEachNoteIsAQuarterSecondOfSilence) {
  Game& g = t_->g;
  g.s.core.SoundOff = 1;
  StartAt(1);
  int calls = 0;
  while (g.s.core.SongRecordNo <= 142) {  // the opening's loop
    PlayNextNote(g);
    ++calls;
  }
  EXPECT_EQ(calls, 142);
  EXPECT_EQ(g.s.core.SongRecordNo, 143);
  EXPECT_EQ(t_->Events(), Repeat("wait 250", 142));
  EXPECT_EQ(t_->backend.NowMs(), 142u * 250u);
}

TEST_F(Song, TheWinFanfarePlaysTheLastFourNotes) {
  StartAt(139);
  while (t_->g.s.core.SongRecordNo <= 142) PlayNextNote(t_->g);
  EXPECT_EQ(t_->Events(), (std::vector<std::string>{"tone 339 149", "tone 340 150", "tone 341 151",
                                                    "tone 342 152"}));
}

// --- Title and panels ---------------------------------------------------------------------------

TEST(DrawShadowedTitle, ShadowHighlightAndFaceAndTheBoxAsItWas) {
  Table t;
  GameState& s = t.g.s;
  s.draw.SetOuter(Rect{100, 20, 300, 45});
  SetTextColor(t.g.screen, 6);
  DrawShadowedTitle(t.g, Text("H E L P"));
  EXPECT_EQ(s.draw.Outer, (Rect{100, 20, 300, 45}));
  EXPECT_EQ(s.draw.Panel.left, 100);
  EXPECT_EQ(s.draw.Panel.top, 20);
  EXPECT_EQ(t.screen.TextColor(), 0);

  // The same three drawings by hand: black one pixel right and down, white one pixel left and up,
  // grey in place, each cut at its own box.
  const Font* font = FindFont("Gilligan 18 N");
  ASSERT_NE(font, nullptr);
  Table ref;
  struct Layer {
    int d;
    int16_t color;
  };
  for (const Layer& l : {Layer{1, 0}, Layer{-1, 15}, Layer{0, 8}}) {
    SetTextColor(ref.g.screen, l.color);
    DrawTextInBox(ref.g.screen, font, 45 + l.d, 300 + l.d, 20 + l.d, 100 + l.d, Text("H E L P"));
  }
  EXPECT_EQ(t.screen.Pixels(), ref.screen.Pixels());
  for (int color : {0, 8, 15}) EXPECT_GT(CountColor(t.screen.Pixels(), color), 0u) << color;
}

TEST(CenterPanel, CentresOnTheScreenDroppingTheHalfPixel) {
  struct Case {
    int16_t left, right, centred_left, centred_right;
  };
  const Case cases[] = {
      {26, 599, 33, 606},  // 573 wide: 33.5 gives 33
      {0, 100, 270, 370},
      {500, 509, 315, 324},
      {300, 200, 370, 270},  // a box turned round keeps its negative width
  };
  for (const Case& c : cases) {
    Table t;
    t.g.s.draw.SetOuter(Rect{c.left, 10, c.right, 210});
    CenterPanel(t.g);
    EXPECT_EQ(t.g.s.draw.Outer, (Rect{c.centred_left, 10, c.centred_right, 210}))
        << c.left << ".." << c.right;
    EXPECT_EQ(t.g.s.draw.Panel.left, c.centred_left) << "the panel box's left goes along";
  }
}

TEST(DrawGameFrame, TwoFramedPanelsAndTheDivider) {
  Table t;
  DrawGameFrame(t.g);

  // The whole screen as the golden picture of the empty card table shows it.
  EXPECT_EQ(
      golden::Differing(t.screen.Pixels(), t.screen.Palette(), deal::kWholeScreen, "card_table"),
      0);

  for (auto [x, y] : {std::pair{33, 10}, {606, 10}, {33, 210}, {606, 210}, {33, 212}, {606, 339}})
    EXPECT_EQ(t.Pixel(x, y), 0) << "outline at " << x << "," << y;
  for (auto [x, y] : {std::pair{32, 100}, {607, 100}, {300, 9}, {300, 211}, {300, 340}})
    EXPECT_EQ(t.Pixel(x, y), kBackground) << "outside at " << x << "," << y;
  for (int y : {20, 110, 200}) {
    EXPECT_EQ(t.Pixel(446, y), 0) << y;
    EXPECT_EQ(t.Pixel(447, y), 15) << y;
  }
  EXPECT_EQ(t.Pixel(446, 19), 3);
  EXPECT_EQ(t.Pixel(446, 201), 3);
  EXPECT_EQ(t.Pixel(445, 110), 3);
  EXPECT_EQ(t.Pixel(448, 110), 3);

  // The upper panel is left for the caller, as it was before centring.
  EXPECT_EQ(t.g.s.draw.Outer, (Rect{26, 10, 599, 210}));
  EXPECT_EQ(t.g.s.draw.Panel.left, 26);
  EXPECT_EQ(t.g.s.draw.Panel.top, 10);
}

TEST(ClearTableArea, FillsTheTableLeftOfTheDivider) {
  Table t;
  ClearTableArea(t.g);
  EXPECT_EQ(CountColor(t.screen.Pixels(), 3), static_cast<size_t>(376 * 184));
  for (auto [x, y] : {std::pair{61, 20}, {436, 20}, {61, 203}, {436, 203}})
    EXPECT_EQ(t.Pixel(x, y), 3) << x << "," << y;
  for (auto [x, y] : {std::pair{60, 100}, {437, 100}, {200, 19}, {200, 204}})
    EXPECT_EQ(t.Pixel(x, y), kBackground) << x << "," << y;
}

TEST(PointAtPanel, PointerToTheMiddleRoundedDown) {
  Table t;
  t.g.s.draw.SetOuter(Rect{33, 10, 606, 211});
  PointAtPanel(t.g);
  EXPECT_EQ(t.screen.MouseX(), 319);
  EXPECT_EQ(t.screen.MouseY(), 110);
}

// --- The row of four cards
// ------------------------------------------------------------------------

// The frame of a card box: one ring four pixels outside it, light above and left, dark below and
// right, nothing between it and the card.
void ExpectFrame(const TestGame& t, const Rect& card) {
  const Rect ring{card.left - 4, card.top - 4, card.right + 4, card.bottom + 4};
  const int mx = (card.left + card.right) / 2, my = (card.top + card.bottom) / 2;
  SCOPED_TRACE("card at " + std::to_string(card.left) + "," + std::to_string(card.top));
  EXPECT_EQ(t.Pixel(mx, ring.top), 15);
  EXPECT_EQ(t.Pixel(ring.left, my), 15);
  EXPECT_EQ(t.Pixel(ring.left, ring.top), 15);
  EXPECT_EQ(t.Pixel(mx, ring.bottom), 0);
  EXPECT_EQ(t.Pixel(ring.right, my), 0);
  EXPECT_EQ(t.Pixel(ring.right, ring.top), 0);
  EXPECT_EQ(t.Pixel(ring.left - 1, my), kBackground) << "no outline";
  EXPECT_EQ(t.Pixel(mx, ring.top - 1), kBackground) << "no outline";
  EXPECT_EQ(t.Pixel(card.left - 1, my), kBackground) << "no fill";
  EXPECT_EQ(t.Pixel(mx, card.bottom + 3), kBackground) << "no fill";
}

std::vector<Rect> RowBoxes(const Rect& first, int step) {
  std::vector<Rect> out;
  for (int i = 0; i < 4; ++i)
    out.push_back({first.left + i * step, first.top, first.right + i * step, first.bottom});
  return out;
}

// The screen as the row should leave it, put together pixel by pixel on the table's colour: each
// card's frame, a ring four pixels outside its box (light 15 along the top and down the left, dark
// 0 along the bottom and down the right; a corner takes the edge drawn last through it, so only the
// top-left one is light), and each card's picture (when the game has it) at the box's top-left
// corner, its opaque pixels only, cut at the box.
Framebuffer ExpectedRow(const std::vector<Rect>& boxes, const std::vector<std::string>& pictures) {
  Framebuffer fb;
  fb.fill(kBackground);
  const auto put = [&](int x, int y, uint8_t color) { fb[y * kScreenWidth + x] = color; };
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Rect& b = boxes[i];
    const Rect ring{b.left - 4, b.top - 4, b.right + 4, b.bottom + 4};
    for (int x = ring.left; x <= ring.right; ++x) {
      put(x, ring.top, 15);
      put(x, ring.bottom, 0);
    }
    for (int y = ring.top; y <= ring.bottom; ++y) {
      put(ring.left, y, y == ring.bottom ? 0 : 15);
      put(ring.right, y, 0);
    }
    const Picture* p = FindPicture(pictures[i]);
    if (!p) continue;
    for (int y = 0; y < p->height && b.top + y <= b.bottom; ++y) {
      for (int x = 0; x < p->width && b.left + x <= b.right; ++x) {
        const uint8_t c = p->pixels[y * p->width + x];
        if (c != Picture::kTransparent) put(b.left + x, b.top + y, c);
      }
    }
  }
  return fb;
}

TEST(DrawCardRow, FaceDownOnTheTableWithAClickEach) {
  Table t;
  GameState& s = t.g.s;
  s.draw.FirstShow = 1;
  s.draw.CardsFaceDown = 1;
  s.draw.ClickPitch = 500;
  for (int i = 1; i <= 4; ++i) s.draw.DrawnCards.Put(i, static_cast<int16_t>(13 * i));
  DrawCardRow(t.g);

  const std::vector<Rect> boxes = RowBoxes({129, 228, 199, 323}, 105);
  for (const Rect& b : boxes) ExpectFrame(t, b);
  EXPECT_EQ(t.screen.Pixels(), ExpectedRow(boxes, Repeat("card_back", 4)));
  EXPECT_EQ(t.Events(), Repeat("tone 100 10", 4));
  EXPECT_EQ(s.draw.ClickPitch, 100);
  EXPECT_EQ(s.draw.Box.left, 129 + 4 * 105);
  EXPECT_EQ(s.draw.Box.right, 199 + 4 * 105);
}

TEST(DrawCardRow, FaceUpInTheCreditsBox) {
  for (int16_t first_show : {0, 2}) {  // any value but 1 is the credits placement
    Table t;
    GameState& s = t.g.s;
    s.draw.FirstShow = first_show;
    s.draw.CardsFaceDown = 0;
    const int16_t cards[] = {5, 20, 33, 52};
    for (int i = 0; i < 4; ++i) s.draw.DrawnCards.Put(i + 1, cards[i]);
    DrawCardRow(t.g);

    const std::vector<Rect> boxes = RowBoxes({159, 172, 229, 267}, 88);
    for (const Rect& b : boxes) ExpectFrame(t, b);
    EXPECT_EQ(t.screen.Pixels(), ExpectedRow(boxes, {"card_5", "card_20", "card_33", "card_52"}));
    EXPECT_EQ(t.Events(), Repeat("tone 100 10", 4)) << "no pause, one click a card";
  }
}

TEST(DrawCardRow, SilentWithSoundOff) {
  for (int16_t face_down : {0, 1}) {
    Table t;
    t.g.s.core.SoundOff = 1;
    t.g.s.draw.FirstShow = 1;
    t.g.s.draw.CardsFaceDown = face_down;
    DrawCardRow(t.g);
    EXPECT_TRUE(t.backend.Log().empty());
    ExpectFrame(t, {129 + 3 * 105, 228, 199 + 3 * 105, 323});
  }
}

TEST(FrameCard, RingFourPixelsOutsideTheBox) {
  Table t;
  t.g.s.draw.Box.left = 100, t.g.s.draw.Box.top = 100, t.g.s.draw.Box.right = 170,
  t.g.s.draw.Box.bottom = 195;
  FrameCard(t.g);
  ExpectFrame(t, {100, 100, 170, 195});
  EXPECT_EQ(t.g.s.draw.Outer, (Rect{95, 95, 175, 200}));
  EXPECT_EQ(t.g.s.draw.Panel.left, 95);
  EXPECT_EQ(t.g.s.draw.Panel.top, 95);
  // Only the ring (96,96)-(174,199): 2 x 79 + 2 x 104 pixels, corners counted once.
  EXPECT_EQ(CountColor(t.screen.Pixels(), kBackground),
            static_cast<size_t>(kScreenWidth * kScreenHeight - (2 * 79 + 2 * 104 - 4)));
}

TEST(RevealCardRow, EachCardASecondAfterTheLastAndASecondAtTheEnd) {
  Table t;
  GameState& s = t.g.s;
  s.draw.FirstShow = 1;
  s.draw.CardsFaceDown = 1;
  for (int i = 1; i <= 4; ++i) s.draw.DrawnCards.Put(i, static_cast<int16_t>(i));
  RevealCardRow(t.g);
  EXPECT_EQ(t.backend.Log(),
            (std::vector<std::string>{"0 wait 1000", "1000 tone 100 10", "1010 wait 1000",
                                      "2010 tone 100 10", "2020 wait 1000", "3020 tone 100 10",
                                      "3030 wait 1000", "4030 tone 100 10", "4040 wait 1000"}));
  EXPECT_EQ(s.draw.CardsFaceDown, 0);
  EXPECT_EQ(t.screen.Pixels(), ExpectedRow(RowBoxes({129, 228, 199, 323}, 105),
                                           {"card_1", "card_2", "card_3", "card_4"}));
}

}  // namespace
}  // namespace talvo
