// The options screen: the score put aside and brought back, the sound and help toggles that redraw
// only their own caption, the buttons where the screen draws them and where the panel takes them,
// the credits box and its low clicks, the help tip shown once, and "Play Game" as the only way out.
#include "options/options_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "flow/shared_elements.h"
#include "game/betting_menu.h"
#include "game/game_loop.h"
#include "golden_picture.h"
#include "picture_facts.h"
#include "platform/assets/assets.h"
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEsc;

using deal::DealGame;

using deal::Box;
using deal::CountColor;
using deal::Differing;
using namespace deal::options_panel;

// --- The score --------------------------------------------------------------------------------

TEST(OptionsScreen, ResetAndRecallPutTheScoreAsideAndBringItBack) {
  // The player has $37.50; the game started with $100.00, the last game's, in record 1. A "Play"
  // in the list leaves the screen and enters it again. Every change of the score is saved in
  // record 1 at once, but "Recall" with nothing put aside still brings back the start's $100.00.
  enum B { Reset, Recall, Right, Play };
  struct Case {
    const char* what;
    std::vector<B> buttons;
    double bankroll;
    int16_t score_saved;
    double saved;
    int32_t record;
  } cases[] = {
      {"Reset", {Reset}, 0, 1, 37.5, 1},
      {"Reset then Recall: the score comes back", {Reset, Recall}, 37.5, 0, 37.5, 1},
      {"a second Recall fetches the score the game started with and puts the current one aside",
       {Reset, Recall, Recall},
       100,
       1,
       37.5,
       1},
      {"a third Recall brings the current one back",
       {Reset, Recall, Recall, Recall},
       37.5,
       0,
       37.5,
       1},
      {"Recall first: the score the game started with", {Recall}, 100, 1, 37.5, 1},
      {"Recall first, then Recall: the current score again", {Recall, Recall}, 37.5, 0, 37.5, 1},
      {"Reset twice puts 0 aside: the first score is lost", {Reset, Reset, Recall}, 0, 0, 0, 1},
      {"what is put aside survives leaving the screen", {Reset, Play, Recall}, 37.5, 0, 37.5, 1},
      {"Recall keeps the scheme's record current, browsing goes on from it",
       {Right, Right, Recall, Right},
       100,
       1,
       37.5,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(37.5);
    int visits = 1;
    for (B b : c.buttons) {
      switch (b) {
        case Reset:
          d.Click(kReset);
          break;
        case Recall:
          d.Click(kRecall);
          break;
        case Right:
          d.Click(kRight);
          break;
        case Play:
          d.Click(kPlay);
          ++visits;
          break;
      }
    }
    d.Click(kPlay);
    for (int i = 0; i < visits; ++i) RunOptions(*d.g);
    const GameState& s = d.g->s;
    EXPECT_EQ(s.core.Bankroll, c.bankroll);
    EXPECT_EQ(s.options.ScoreSaved, c.score_saved);
    EXPECT_EQ(s.options.SavedBankroll, c.saved);
    EXPECT_EQ(s.core.DatRecordNo, c.record);
    EXPECT_EQ(s.core.DatFile.GetText(kFieldCName), "Scheme " + std::to_string(c.record))
        << "the buffer holds the scheme's record again";
    EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, c.bankroll)
        << "record 1 holds the score shown, saved as it changed";

    // The money display shows the score (all of them under $1,000.00: no comma).
    char money[40];
    std::snprintf(money, sizeof money, "You Have $%.2f", c.bankroll);
    EXPECT_EQ(facts::MoneyMisses(facts::IndexesOf(d.screen.Pixels()), money), 0) << money;
  }
}

// --- Sound and help ---------------------------------------------------------------------------

TEST(OptionsScreen, SoundAndHelpRedrawOnlyTheirOwnCaption) {
  struct Case {
    const char* what;
    Box button;
    Box caption;  // the area filled and captioned again
    const char* new_caption;
  } cases[] = {
      {"Sound", kSound, {229, 256, 303, 270}, "Sound Off"},
      {"Help", kHelp, {229, 293, 303, 307}, "Help On"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);  // sound on, help off
    ScreenAtEachInput m(d.backend, d.screen);
    d.Click(c.button);
    d.Click(kPlay);
    RunOptions(*d.g);
    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(d.g->s.core.SoundOff, c.button.top == kSound.top ? 1 : 0);
    EXPECT_EQ(d.g->s.core.HelpOff, c.button.top == kHelp.top ? 0 : 1);
    EXPECT_GT(Differing(m.frames[0], m.frames[1], c.caption), 20) << "the caption changed";
    EXPECT_EQ(Differing(m.frames[0], m.frames[1], c.caption, false), 0)
        << "nothing else on the screen changed";

    // The new caption in colour 5, centred in the area, on the button's face colour.
    EXPECT_EQ(facts::CaptionMisses(facts::IndexesOf(m.frames[1]), c.caption, c.new_caption, 5, 2),
              0);
  }
}

// --- What the screen shows --------------------------------------------------------------------

TEST(OptionsScreen, TheButtonsCardBackHeadingsAndSelectorAreWhereTheyBelong) {
  DealGame d(100);
  d.g->s.core.DatFile.SetText(kFieldCName, "Autumn");
  DrawOptionsScreen(*d.g);
  const Framebuffer fb = d.screen.Pixels();

  // Each button: a bevelled box (outline 5, white top and left, black bottom and right, face 2)
  // with its caption centred, in drawing order.
  struct Button {
    Box box;
    const char* caption;
  } buttons[] = {
      {kReset, "Reset"},   {kSound, "Sound On"}, {kEditor, "Color Editor"}, {kRecall, "Recall"},
      {kHelp, "Help Off"}, {kPlay, "Play Game"}, {kRandom, "Random"},       {kSave, "Save Color"},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(d.Pixel(b.box.left, b.box.MidY()), 5) << "outline";
    EXPECT_EQ(d.Pixel(b.box.left + 1, b.box.MidY()), 15) << "light left edge";
    EXPECT_EQ(d.Pixel(b.box.right - 1, b.box.MidY()), 0) << "dark right edge";
    EXPECT_EQ(d.Pixel(b.box.left + 3, b.box.top + 3), 2) << "face";
    // Inside the bevel: the face, and the caption centred in the button.
    const Box inside{b.box.left + 2, b.box.top + 2, b.box.right - 2, b.box.bottom - 2};
    EXPECT_EQ(facts::CaptionMisses(facts::IndexesOf(fb), b.box, inside, b.caption, 5, 2), 0)
        << "the caption";
  }

  // The card back in its place, cut at (118, 327): 71 x 96 of its pixels show.
  const Picture* back = FindPicture("card_back");
  ASSERT_NE(back, nullptr);
  int card_pixels = 0, card_differing = 0;
  for (int y = 0; y < back->height; ++y) {
    for (int x = 0; x < back->width; ++x) {
      const uint8_t p = back->pixels[y * back->width + x];
      if (p == Picture::kTransparent || 48 + x > 118 || 232 + y > 327) continue;
      ++card_pixels;
      card_differing += d.Pixel(48 + x, 232 + y) != p;
    }
  }
  EXPECT_GT(card_pixels, 6000);
  EXPECT_EQ(card_differing, 0);

  // The headings: a face in colour 8 over a shadow in colour 5.
  EXPECT_GT(CountColor(d.screen.Pixels(), 8, {118, 224, 621, 235}), 100);
  EXPECT_GT(CountColor(d.screen.Pixels(), 5, {118, 224, 621, 235}), 30);
  EXPECT_GT(CountColor(d.screen.Pixels(), 8, {139, 238, 235, 247}), 15);
  EXPECT_GT(CountColor(d.screen.Pixels(), 8, {409, 238, 597, 247}), 30);

  // The selector, and the name centred in its box.
  const Picture* selector = FindPicture("scheme_selector");
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->width, 177);
  EXPECT_EQ(selector->height, 32);
  const Box name_face{436, 259, 566, 279};
  EXPECT_EQ(facts::PictureMisses(facts::IndexesOf(fb), *selector, 413, 253, name_face), 0);
  EXPECT_EQ(
      facts::CaptionMisses(facts::IndexesOf(fb), {435, 258, 567, 280}, name_face, "Autumn", 5, 2),
      0);
  EXPECT_EQ(d.Pixel(589, 260), d.Pixel(592, 260)) << "nothing right of the clip";
  EXPECT_GT(CountColor(d.screen.Pixels(), 5, {436, 259, 566, 279}), 20) << "the name is there";
}

TEST(OptionsScreen, TheFirstHeadingStandsInsideThePanelClearOfItsFrameAndTheCardBack) {
  DealGame d(100);
  // Where the heading's glyphs go down, both layers (the shadow, then the face a pixel right and
  // down), from the screen's own account of each text.
  const std::string heading = "SELECT FROM THE OPTIONS LISTED BELOW";
  Box ink{kScreenWidth, kScreenHeight, -1, -1};
  int layers = 0;
  d.screen.SetTextObserver([&](const TextDraw& t) {
    if (t.text != heading) return;
    ++layers;
    const int w = t.box.right - t.box.left + 1;
    for (int y = t.box.top; y <= t.box.bottom; ++y) {
      for (int x = t.box.left; x <= t.box.right; ++x) {
        if (!(*t.covered)[(y - t.box.top) * w + (x - t.box.left)]) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
      }
    }
  });
  DrawOptionsScreen(*d.g);
  d.screen.SetTextObserver(nullptr);
  ASSERT_EQ(layers, 2);
  ASSERT_LE(ink.left, ink.right) << "nothing of the heading shows";
  SCOPED_TRACE("the heading's ink from (" + std::to_string(ink.left) + "," +
               std::to_string(ink.top) + ") to (" + std::to_string(ink.right) + "," +
               std::to_string(ink.bottom) + ")");
  // Every letter whole: the ink reaches the capitals' height and the last "W".
  EXPECT_GE(ink.bottom - ink.top + 1, 10);
  EXPECT_GT(ink.right - ink.left, 230);

  // A clear gap is more than the heading's own space between words (four pixels): five pixels of
  // the panel's face between the heading and the frame above it, and between the heading and the
  // card back at its left.
  constexpr int kGap = 5;
  constexpr Box kFrame{38, 217, 601, 334};  // the lower panel's inner frame
  constexpr Box kCard{48, 232, 118, 327};   // the card back's picture
  EXPECT_GE(ink.top, kFrame.top + 1 + kGap);
  EXPECT_LE(ink.right, kFrame.right - 1 - kGap);
  const bool beside = ink.left >= kCard.right + 1 + kGap;
  const bool above = ink.bottom <= kCard.top - 1 - kGap;
  EXPECT_TRUE(beside || above) << "the card back is within " << kGap << " pixels";
  // On the screen those gaps show the panel's face and nothing else: the frame's row, then face
  // down to the heading; the card's right column, then face across to the heading.
  for (int x = ink.left; x <= ink.right; ++x) {
    EXPECT_EQ(d.Pixel(x, kFrame.top), ShadowColor) << "the frame at x " << x;
    for (int y = kFrame.top + 1; y < ink.top; ++y) {
      ASSERT_EQ(d.Pixel(x, y), FillColor) << "above the heading at " << x << "," << y;
    }
  }
  for (int y = std::max(ink.top, kCard.top); y <= ink.bottom; ++y) {
    for (int x = kCard.right + 1; x < ink.left; ++x) {
      ASSERT_EQ(d.Pixel(x, y), FillColor)
          << "between the card back and the heading at " << x << "," << y;
    }
  }
}

TEST(OptionsScreen, ThePanelTakesEachButtonInsideItsBoxAndNothingBesideIt) {
  struct Case {
    const char* what;
    Box box;
    bool (*done)(DealGame&);
  } cases[] = {
      {"Reset", kReset, [](DealGame& d) { return d.g->s.options.ScoreSaved == 1; }},
      {"Recall", kRecall, [](DealGame& d) { return d.g->s.options.ScoreSaved == 1; }},
      {"Sound", kSound, [](DealGame& d) { return d.g->s.core.SoundOff == 1; }},
      {"Help", kHelp, [](DealGame& d) { return d.g->s.core.HelpOff == 0; }},
      {"Random", kRandom,
       [](DealGame& d) { return d.g->s.core.DatFile.GetText(kFieldCName) == "Random"; }},
      {"right arrow", kRight, [](DealGame& d) { return d.g->s.core.DatRecordNo == 4; }},
      {"left arrow", kLeft, [](DealGame& d) { return d.g->s.core.DatRecordNo == 2; }},
      {"card back", kCardBack, [](DealGame& d) { return d.CountLog(" wait 1500") == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Box& b = c.box;
    for (const deal::Point p : {deal::Point{b.left, b.top}, deal::Point{b.right, b.bottom}}) {
      DealGame d(100);
      d.g->s.core.DatRecordNo = d.rt.MoveToRecord(d.g->s.core.DatFile, RecordMove::To, 3);
      d.rt.ReloadRecord(d.g->s.core.DatFile);
      d.Click(p.x, p.y);
      d.Click(kPlay);
      RunOptions(*d.g);
      EXPECT_TRUE(c.done(d)) << "a click at " << p.x << "," << p.y;
    }
    DealGame d(100);
    d.g->s.core.DatRecordNo = d.rt.MoveToRecord(d.g->s.core.DatFile, RecordMove::To, 3);
    d.rt.ReloadRecord(d.g->s.core.DatFile);
    for (const deal::Point p :
         {deal::Point{b.left - 1, b.top}, deal::Point{b.right + 1, b.bottom},
          deal::Point{b.left, b.top - 1}, deal::Point{b.right, b.bottom + 1}}) {
      d.Click(p.x, p.y);
    }
    d.Click(kPlay);
    RunOptions(*d.g);
    EXPECT_FALSE(c.done(d)) << "clicks just outside the box";
    EXPECT_EQ(d.CountLog(" tone 500 10"), 1) << "only Play Game was taken";
  }
}

// --- Leaving ----------------------------------------------------------------------------------

TEST(OptionsScreen, EscKeysAndStrayClicksDoNothingOnlyPlayGameLeaves) {
  DealGame d(42.25);
  ScreenAtEachInput m(d.backend, d.screen);
  d.Press(kEsc);
  d.Press(KeyForChar('q'));
  d.Click(300, 330);  // the panel between the buttons
  d.Click(100, 100);  // the upper panel
  d.Press(kEsc);
  d.Click(kPlay);
  const EgaPalette palette = d.screen.Palette();
  RunOptions(*d.g);

  const GameState& s = d.g->s;
  ASSERT_EQ(m.frames.size(), 6u) << "every input was taken, the last one left";
  for (size_t i = 1; i < m.frames.size(); ++i) {
    EXPECT_EQ(Differing(m.frames[0], m.frames[i], deal::kWholeScreen), 0) << "input " << i;
  }
  EXPECT_EQ(d.CountLog(" tone 500 10"), 4) << "a click for each key and for Play Game";
  EXPECT_EQ(s.core.Bankroll, 42.25);
  EXPECT_EQ(s.core.DatRecordNo, 1);
  EXPECT_EQ(s.core.SoundOff, 0);
  EXPECT_EQ(s.core.HelpOff, 1);
  EXPECT_EQ(s.options.ScoreSaved, 0);
  EXPECT_EQ(d.screen.Palette(), palette);

  // Leaving takes the options away: the lower panel is the card table's again.
  EXPECT_EQ(golden::Differing(d.screen.Pixels(), d.screen.Palette(), {33, 212, 606, 339},
                              "card_table_lower_panel"),
            0);
}

TEST(OptionsScreen, AfterTheCreditsTheClicksAreLowUntilTheScreenIsEnteredAgain) {
  DealGame d(100);
  d.Click(kCardBack);
  d.Click(kRandom);
  d.Click(kPlay);
  RunOptions(*d.g);
  EXPECT_EQ(d.CountLog(" wait 1500"), 1) << "the credits box stayed a moment";
  EXPECT_EQ(d.Pixel(2, 2), 1) << "the screen around the card table";
  EXPECT_EQ(d.g->s.draw.FirstShow, 1);

  d.Click(kRandom);
  d.Click(kPlay);
  RunOptions(*d.g);

  std::vector<std::string> clicks;
  for (const std::string& line : d.backend.Log()) {
    if (line.ends_with(" 10") && line.find(" tone ") != std::string::npos) {
      clicks.push_back(line.substr(line.find(" tone ") + 6));
    }
  }
  ASSERT_GE(clicks.size(), 5u);
  EXPECT_EQ(clicks.front(), "500 10") << "the card back's own click";
  const std::vector<std::string> last(clicks.end() - 4, clicks.end());
  EXPECT_EQ(last, (std::vector<std::string>{"100 10", "100 10", "500 10", "500 10"}))
      << "Random and Play Game after the credits, then again after entering anew";
}

// The credits box and the colour editor take the whole screen; afterwards the card table is
// drawn again and its upper panel, the betting menu with the money, is back as it was.
TEST(OptionsScreen, AfterTheCreditsOrTheEditorTheUpperPanelIsBackAsItWas) {
  const Box upper{33, 10, 606, 210};
  for (const Box* button : {&kCardBack, &kEditor}) {
    SCOPED_TRACE(button == &kCardBack ? "the card back" : "Color Editor");
    DealGame d(100);
    // The betting screen under the options, as the menu leaves it when "Options" is chosen.
    d.Click(deal::MenuButton(deal::kOptions).x, deal::MenuButton(deal::kOptions).y);
    d.Click(*button);
    if (button == &kEditor) d.Press(Key{1, 27});  // leaves the colour editor
    d.Click(kPlay);
    d.Click(deal::MenuButton(deal::kQuit).x, deal::MenuButton(deal::kQuit).y);
    ScreenAtEachInput moments(d.backend, d.screen);
    BettingMenu(*d.g);
    ASSERT_GE(moments.frames.size(), 3u);
    const Framebuffer& before = moments.frames[1];  // as the options panel takes the button
    const Framebuffer& after = moments.frames[moments.frames.size() - 2];  // "Play Game"
    EXPECT_EQ(Differing(after, before, upper), 0);
    EXPECT_EQ(d.CountLog(button == &kCardBack ? " wait 1500" : " input key 1 27"), 1)
        << "the credits or the editor were shown";
  }
}

TEST(OptionsScreen, TheHelpTipComesOnceWithItsThreePages) {
  DealGame d(100);
  GameState& s = d.g->s;
  s.core.HelpOff = 0;
  ResetTips(*d.g);
  for (int page = 0; page < 3; ++page) d.Press(kEsc);
  d.Click(kPlay);
  RunOptions(*d.g);
  EXPECT_EQ(s.help.TipShown.Get(4), 1);
  EXPECT_EQ(s.core.HelpOff, 0) << "the other tips are still due";
  EXPECT_EQ(d.Pixel(kSave.left + 3, kSave.top + 3), 3) << "the options were left";

  // The second time the panel takes the first input at once.
  d.Click(kPlay);
  RunOptions(*d.g);
  EXPECT_EQ(s.help.TipShown.Get(4), 1);
}

}  // namespace
}  // namespace talvo
