// The opening: tip 0 before anything else while help is on, the 45 card backs where they belong,
// Esc or Enter cutting the tiling or the song short (and nothing else doing so), the credits box
// with its four aces, the song of records 1 to 142 with its prompt while sound is on, and the
// fanfare's stop key shared with the results.
#include "flow/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "flow/help_tips.h"
#include "picture_facts.h"
#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEsc, test_keys::kEnter, test_keys::kLetterA, test_keys::kSpace;

using deal::DealGame;

constexpr int kCardBacks = 45;
constexpr int kPreviousScreen = 7;  // what the welcome screen is taken to have left

// The box of card back k (0 to 44): nine a row from (4,3), 70 pixels across, 62 down.
Rect TileBox(int k) {
  const int left = 4 + 70 * (k % 9), top = 3 + 62 * (k / 9);
  return Rect{left, top, left + 71, top + 97};
}

const Picture& CardBack() {
  static const Picture* const p = FindPicture("card_back");
  EXPECT_NE(p, nullptr);
  return *p;
}

// The game as start-up hands it to the opening: FirstShow 2, song at record 1, help off unless
// asked, over a screen of one colour. Every input taken is recorded with the screen as it was.
struct Opening {
  explicit Opening(int16_t sound_off = 0, int16_t help_off = 1)
      : d(100.0, {}, {}, sound_off), inputs(d.backend, d.screen, [this](const std::string& event) {
          // A key that arrives while a chosen note of the song sounds.
          if (key_at_note != 0 && event == ToneOf(key_at_note)) d.backend.PushKey(key_during_song);
        }) {
    GameState& s = d.g->s;
    s.draw.FirstShow = 2;
    s.core.HelpOff = help_off;
    d.screen.FillRect(kPreviousScreen, 0, 0, kScreenWidth, kScreenHeight);
  }

  static std::string ToneOf(int record) {
    return "tone " + std::to_string(deal::NoteFrequency(record)) + " " +
           std::to_string(deal::kNoteMs);
  }

  // The records of the song notes that sounded, in order.
  std::vector<int> SongNotes() const {
    std::vector<int> out;
    for (const std::string& line : d.backend.Log()) {
      const size_t at = line.find(" tone ");
      if (at == std::string::npos) continue;
      const int freq = std::stoi(line.substr(at + 6));
      if (freq > 1000) out.push_back(freq - 1000);
    }
    return out;
  }

  // The tone and wait lines of the log, without their times.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    for (const std::string& line : d.backend.Log()) {
      const std::string event = EventOf(line);
      if (event.rfind("tone ", 0) == 0 || event.rfind("wait ", 0) == 0) out.push_back(event);
    }
    return out;
  }

  DealGame d;
  ScreenAtEachInput inputs;
  int key_at_note = 0;
  Key key_during_song{};
};

std::vector<int> Records(int first, int last) {
  std::vector<int> out;
  for (int r = first; r <= last; ++r) out.push_back(r);
  return out;
}

// n times the key, then the last one.
std::vector<Key> Then(int n, Key key, Key last) {
  std::vector<Key> keys(n, key);
  keys.push_back(last);
  return keys;
}

// A screen with only the first n card backs of the tiling on colour 1, put together from the card
// back's own pixels: each back's opaque pixels where its box puts them, a later back over an earlier
// one, and the blue showing through the rounded corners.
Framebuffer Tiled(int n) {
  Framebuffer fb;
  fb.fill(1);
  const Picture& back = CardBack();
  for (int k = 0; k < n; ++k) {
    const Rect b = TileBox(k);
    for (int y = 0; y < back.height && b.top + y <= b.bottom; ++y) {
      for (int x = 0; x < back.width && b.left + x <= b.right; ++x) {
        const uint8_t p = back.pixels[y * back.width + x];
        if (p != Picture::kTransparent) fb[(b.top + y) * kScreenWidth + b.left + x] = p;
      }
    }
  }
  return fb;
}

// --- The card backs ---------------------------------------------------------------------------

TEST(Opening, EscOrEnterDuringTheTilingEndsItWithoutCreditsOrSong) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // one is taken after every card back
    int drawn;              // card backs on the screen at the end
  } cases[] = {
      {"Esc on the first card back", {kEsc}, 1},
      {"Enter on the first card back", {kEnter}, 1},
      {"Esc at the end of the first row", Then(8, kLetterA, kEsc), 9},
      {"Enter on the first of the second row", Then(9, kSpace, kEnter), 10},
      {"Esc on the last card back", Then(44, kLetterA, kEsc), 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opening o;
    for (const Key& k : c.keys) o.d.TypeAhead(k);
    RunOpening(*o.d.g);
    const GameState& s = o.d.g->s;
    // Exactly the card backs drawn so far, on the blue screen; nothing of the credits.
    EXPECT_EQ(deal::Differing(o.d.screen.Pixels(), Tiled(c.drawn), deal::kWholeScreen), 0);
    EXPECT_TRUE(o.Sounds().empty()) << "no clicks, no pause, no song";
    EXPECT_EQ(s.core.SongRecordNo, 143);
    EXPECT_EQ(s.draw.FirstShow, 1);
    EXPECT_EQ(o.inputs.frames.size(), c.keys.size());
  }
}

TEST(Opening, TheFullTilingCoversTheScreenFromFourThreeInFiveRowsOfNine) {
  Opening o;
  for (int i = 0; i < kCardBacks - 1; ++i) o.d.TypeAhead(kLetterA);
  o.d.TypeAhead(kEsc);
  RunOpening(*o.d.g);
  const Picture& back = CardBack();
  ASSERT_EQ(back.width, 72);
  ASSERT_EQ(back.height, 96);
  // The last card back, drawn over everything else, stands whole at (564,251).
  int checked = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 72; ++x) {
      const uint8_t p = back.pixels[y * 72 + x];
      if (p == Picture::kTransparent) continue;
      ASSERT_EQ(o.d.Pixel(564 + x, 251 + y), p) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 72 * 96 / 2);
  // The first card back shows above the second row (which starts at y 65) and left of the second
  // card (which starts at x 74).
  for (int y = 0; y < 62; ++y)
    for (int x = 0; x < 70; ++x) {
      const uint8_t p = back.pixels[y * 72 + x];
      if (p != Picture::kTransparent) {
        ASSERT_EQ(o.d.Pixel(4 + x, 3 + y), p) << x << "," << y;
      }
    }
  // The blue margins around the tiling: left of x 4, above y 3, right of x 635, below y 346.
  EXPECT_EQ(deal::CountColor(o.d.screen.Pixels(), 1, {0, 0, 3, 349}), 4 * 350);
  EXPECT_EQ(deal::CountColor(o.d.screen.Pixels(), 1, {0, 0, 639, 2}), 640 * 3);
  EXPECT_EQ(deal::CountColor(o.d.screen.Pixels(), 1, {636, 0, 639, 349}), 4 * 350);
  EXPECT_EQ(deal::CountColor(o.d.screen.Pixels(), 1, {0, 347, 639, 349}), 640 * 3);
}

// --- Keys and clicks that do not stop it
// ----------------------------------------------------------

TEST(Opening, OtherKeysAndClicksDoNotStopIt) {
  struct Case {
    const char* what;
    bool click;
    Key key;
  } cases[] = {
      {"a letter", false, kLetterA},
      {"the space bar", false, kSpace},
      {"a key without a character (F1)", false, Key{59, 0}},
      {"Ctrl+M's scan code with another character", false, Key{28, 'm'}},
      {"a mouse click", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opening o;
    // Before the tiling, and again while the fifth note sounds.
    if (c.click) {
      o.d.backend.PushPress(300, 200);
    } else {
      o.d.TypeAhead(c.key);
      o.key_at_note = 5;
      o.key_during_song = c.key;
    }
    RunOpening(*o.d.g);
    EXPECT_EQ(o.SongNotes(), Records(1, 142));
    EXPECT_EQ(o.d.g->s.draw.FirstShow, 1);
    if (c.click) {
      // The opening never read the mouse, and a click made while it ran was made before the
      // next screen was shown: that screen does not take it. One made on it does.
      EXPECT_TRUE(o.inputs.frames.empty());
      o.d.rt.NewScreen();
      EXPECT_FALSE(o.d.rt.WaitForInput(false, true).got) << "the click was forgotten";
      o.d.Click(300, 200);
      const InputResult later = o.d.rt.WaitForInput(false, false);
      EXPECT_TRUE(later.got);
      EXPECT_EQ(later.mouse_buttons, 1);
    } else {
      EXPECT_EQ(o.inputs.frames.size(), 2u);
    }
  }
}

// --- The song -----------------------------------------------------------------------------------

TEST(Opening, EscOrEnterDuringTheSongStopsItAfterTheNoteThatSounds) {
  struct Case {
    Key key;
    int at_note;
  } cases[] = {{kEnter, 5}, {kEsc, 1}, {kEnter, 141}, {kEsc, 142}};
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key.ch) + " during note " + std::to_string(c.at_note));
    Opening o;
    o.key_at_note = c.at_note;
    o.key_during_song = c.key;
    RunOpening(*o.d.g);
    EXPECT_EQ(o.SongNotes(), Records(1, c.at_note));
    EXPECT_EQ(o.d.g->s.core.SongRecordNo, 143);
    EXPECT_EQ(o.d.g->s.draw.FirstShow, 1);
  }
}

TEST(Opening, TheSongEndsAfterRecord142EvenWhenTheFileHoldsMore) {
  Opening o;
  GameState& s = o.d.g->s;
  // A song file of 150 notes in place of the usual one.
  o.d.rt.CloseRecordFile(s.core.SongFile);
  const auto path = o.d.dir.path / "TALVO.SNG";
  ASSERT_EQ(RecordFile::Create(path, SongLayout(), {}), kRecordDone);
  {
    RecordFile sng;
    ASSERT_EQ(sng.Open(path, SongLayout()), kRecordDone);
    for (int r = 1; r <= 150; ++r) {
      sng.SetInt(kFieldFreq, deal::NoteFrequency(r));
      sng.SetInt(kFieldDuration, deal::kNoteMs);
      ASSERT_EQ(sng.Append(), kRecordDone);
    }
    sng.Close();
  }
  ASSERT_EQ(o.d.rt.OpenRecordFile(s.core.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
  s.core.SongRecordNo = o.d.rt.MoveToRecord(s.core.SongFile, RecordMove::First);
  ASSERT_EQ(s.core.SongRecordNo, 1);

  RunOpening(*o.d.g);
  EXPECT_EQ(o.SongNotes(), Records(1, 142));
  EXPECT_GT(s.core.SongRecordNo, 142);
}

TEST(Opening, WithSoundOnTheCardsClickThenTheSongPlaysInFull) {
  Opening o;
  RunOpening(*o.d.g);
  // Four clicks as the aces are dealt face down; one second before each is turned up and after
  // the last, with its click; then the 142 notes.
  std::vector<std::string> expected(4, "tone 100 10");
  for (int i = 0; i < 4; ++i) {
    expected.push_back("wait 1000");
    expected.push_back("tone 100 10");
  }
  expected.push_back("wait 1000");
  for (int r = 1; r <= 142; ++r) expected.push_back(Opening::ToneOf(r));
  EXPECT_EQ(o.Sounds(), expected);
  EXPECT_EQ(o.d.g->s.draw.FirstShow, 1);
}

TEST(Opening, WithSoundOffTheCreditsComeSilentlyWithoutPromptOrSong) {
  Opening on(0), off(1);
  RunOpening(*on.d.g);
  RunOpening(*off.d.g);
  // Silent clicks, the one-second pauses of the turning aces, and no song at all (a silent song
  // would wait 250 ms a note).
  EXPECT_EQ(off.Sounds(), std::vector<std::string>(5, "wait 1000"));
  EXPECT_EQ(off.d.g->s.core.SongRecordNo, 1);
  EXPECT_EQ(off.d.g->s.draw.FirstShow, 1);
  // The same screen but for the prompt, which only the player who hears the song sees.
  EXPECT_EQ(deal::Differing(on.d.screen.Pixels(), off.d.screen.Pixels(), {0, 0, 639, 287}), 0);
  EXPECT_EQ(deal::Differing(on.d.screen.Pixels(), off.d.screen.Pixels(), {0, 306, 639, 349}), 0);
  EXPECT_EQ(deal::Differing(on.d.screen.Pixels(), off.d.screen.Pixels(), {0, 288, 224, 305}), 0);
  EXPECT_EQ(deal::Differing(on.d.screen.Pixels(), off.d.screen.Pixels(), {504, 288, 639, 305}), 0);
  EXPECT_GT(deal::Differing(on.d.screen.Pixels(), off.d.screen.Pixels(), {225, 288, 503, 305}),
            100);
  // The prompt in the text colour (0 here) over the panel.
  EXPECT_GT(deal::CountColor(on.d.screen.Pixels(), 0, {225, 288, 503, 302}), 200);
}

// --- The credits box ----------------------------------------------------------------------------

// What the credits box shows, drawn in text colour `ink`.
void ExpectCredits(const DealGame& d, int ink) {
  // The outer sunken box: its outline, white above and left, colour 2 below and right.
  EXPECT_EQ(d.Pixel(129, 65), 0);
  EXPECT_EQ(d.Pixel(525, 283), 0);
  EXPECT_EQ(d.Pixel(300, 66), 15);
  EXPECT_EQ(d.Pixel(130, 200), 15);
  EXPECT_EQ(d.Pixel(300, 282), 2);
  EXPECT_EQ(d.Pixel(524, 200), 2);
  // The inner one: its outline, black above and left, white below and right, filled with 2.
  EXPECT_EQ(d.Pixel(133, 69), 0);
  EXPECT_EQ(d.Pixel(300, 70), 0);
  EXPECT_EQ(d.Pixel(134, 200), 0);
  EXPECT_EQ(d.Pixel(300, 278), 15);
  EXPECT_EQ(d.Pixel(520, 200), 15);
  EXPECT_EQ(d.Pixel(145, 80), 2);
  EXPECT_EQ(d.Pixel(500, 150), 2);

  // The texts, each in its box in the text colour, nothing of them right of or below the box.
  struct Box {
    const char* what;
    int l, t, r, b;
  } boxes[] = {{"KVL Software", 223, 84, 461, 101},
               {"presents", 272, 107, 406, 124},
               {"Talvo", 289, 131, 447, 146},
               {"the version line", 279, 153, 437, 168}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.what);
    EXPECT_GT(deal::CountColor(d.screen.Pixels(), ink, {b.l, b.t, b.r, b.b}), 40);
  }
  // The three lines in the credits font start at their boxes' left edges, and the font's widths
  // put the middle of each on the middle of the credits box, (129 + 525) / 2, within a pixel.
  for (const Box& b : std::span(boxes).first(3)) {
    SCOPED_TRACE(b.what);
    int first = -1, last = -1;
    for (int x = b.l; x <= b.r; ++x)
      for (int y = b.t; y <= b.b; ++y)
        if (d.Pixel(x, y) == ink) {
          if (first < 0) first = x;
          last = x;
        }
    EXPECT_NEAR((first + last) / 2.0, (129 + 525) / 2.0, 1.0) << first << ".." << last;
  }
  EXPECT_EQ(deal::CountColor(d.screen.Pixels(), ink, {137, 73, 222, 160}), 0)
      << "left of the texts";
  EXPECT_EQ(deal::CountColor(d.screen.Pixels(), ink, {462, 73, 517, 101}), 0)
      << "right of the first";

  // The version line starts "Version 2.0" at (279,153) and its year ends inside the box. (The
  // box's last rows are the top of the card frames.)
  const Font* small = FindFont("Helv Narrow 8pt");
  ASSERT_NE(small, nullptr);
  const int text_bottom = 153 + small->line_height - 1;
  ASSERT_LT(text_bottom, 167);
  int right_ink = 0;
  ForEachTextPixel(*small, "Version 2.0", 279, 153,
                   [&](int x, int) { right_ink = std::max(right_ink, x); });
  ASSERT_GT(right_ink, 300);
  EXPECT_EQ(
      facts::TextMisses(facts::IndexesOf(d.screen.Pixels()), {279, 153, right_ink, text_bottom},
                        *small, "Version 2.0", {279, 153}, ink, 2),
      0);
  int version_end = 0;
  for (int x = 279; x <= 437; ++x)
    for (int y = 153; y <= text_bottom; ++y)
      if (d.Pixel(x, y) == ink) version_end = x;
  EXPECT_GT(version_end, right_ink + 10) << "a release year follows";
  EXPECT_LT(version_end, 435) << "not cut at the box's edge";

  // The four aces face up at the credits places, 88 pixels apart from (159,172).
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("ace " + std::to_string(i + 1));
    const Picture* ace = FindPicture("card_" + std::to_string(13 * (i + 1)));
    ASSERT_NE(ace, nullptr);
    const int left = 159 + 88 * i, top = 172;
    for (int y = 0; y < ace->height && y < 96; ++y)
      for (int x = 0; x < ace->width && x < 71; ++x) {
        const uint8_t p = ace->pixels[y * ace->width + x];
        if (p != Picture::kTransparent) {
          ASSERT_EQ(d.Pixel(left + x, top + y), p) << x << "," << y;
        }
      }
  }
}

TEST(Opening, TheCreditsBoxInItsPanelWithTheFourAces) {
  Opening o;
  SetTextColor(o.d.g->screen, 5);  // as the welcome screen leaves it
  RunOpening(*o.d.g);
  ExpectCredits(o.d, 5);
  // The panel around it: outline black, inside blue, over the card backs.
  EXPECT_EQ(o.d.Pixel(101, 46), 0);
  EXPECT_EQ(o.d.Pixel(552, 303), 0);
  EXPECT_EQ(o.d.Pixel(100, 46), Tiled(kCardBacks)[46 * kScreenWidth + 100]);
  EXPECT_EQ(o.d.Pixel(115, 180), 1);
  EXPECT_EQ(o.d.g->s.draw.CardsFaceDown, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(o.d.g->s.draw.DrawnCards.Get(i), 13 * i);
}

TEST(RunCredits, FromTheOptionsScreenTheSameBoxAndAces) {
  DealGame d;
  GameState& s = d.g->s;
  s.draw.FirstShow = 0;
  d.screen.FillRect(kPreviousScreen, 0, 0, kScreenWidth, kScreenHeight);
  RunCredits(*d.g);
  ExpectCredits(d, 0);
  EXPECT_EQ(s.draw.FirstShow, 0);
  EXPECT_EQ(d.Pixel(128, 64), kPreviousScreen) << "no panel of its own";
  EXPECT_EQ(d.CountLog("tone 100 10"), 8);
  EXPECT_EQ(d.CountLog("tone"), 8) << "no song";
}

// --- Tip 0 --------------------------------------------------------------------------------------

TEST(Opening, TipZeroComesFirstWhileHelpIsOn) {
  for (int16_t help_off : {0, 1}) {
    SCOPED_TRACE(help_off == 0 ? "help on" : "help off");
    Opening o(0, help_off);
    // With help on the first key closes the tip; the next stops the opening at its first card back.
    if (help_off == 0) o.d.Press(kEnter);
    o.d.TypeAhead(kEsc);
    RunOpening(*o.d.g);
    const GameState& s = o.d.g->s;
    ASSERT_EQ(o.inputs.frames.size(), help_off == 0 ? 2u : 1u);
    const Framebuffer& first = o.inputs.frames.front();
    auto at = [&first](int x, int y) { return first[y * kScreenWidth + x]; };
    if (help_off == 0) {
      // The help window at (176,56)-(479,287) over the screen as it was: no card back yet.
      EXPECT_EQ(at(176, 56), 0);
      EXPECT_EQ(at(479, 287), 0);
      EXPECT_EQ(at(200, 60), 2) << "the title band";
      EXPECT_EQ(at(10, 10), kPreviousScreen);
      EXPECT_EQ(at(600, 320), kPreviousScreen);
      EXPECT_EQ(o.d.CountLog("tone 500 10"), 1) << "the window's close click";
    } else {
      // No window: the first key was taken after the first card back.
      EXPECT_EQ(at(0, 0), 1);
      EXPECT_EQ(at(300, 150), 1);
      EXPECT_EQ(o.d.CountLog("tone"), 0);
    }
    // Either way then one card back and the stop.
    EXPECT_EQ(deal::Differing(o.d.screen.Pixels(), Tiled(1), deal::kWholeScreen), 0);
    EXPECT_EQ(s.draw.ClickPitch, 100);
    EXPECT_EQ(s.core.SongRecordNo, 143);
    EXPECT_EQ(s.draw.FirstShow, 1);
  }
}

}  // namespace
}  // namespace talvo
