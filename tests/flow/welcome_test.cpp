// The welcome screen: its frames, title band, greeting, framed hint, credits and picture; the
// button plate and the captions on it; the sound and help toggles and their clicks; the keys that
// do not leave the screen; the tip marks it leaves behind.
#include "flow/welcome.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "deal_fixture.h"
#include "picture_facts.h"
#include "platform/assets/assets.h"
#include "platform/headless/headless_backend.h"
#include "procs/text_helpers.h"
#include "state/game_state.h"
#include "test_game.h"
#include "values/value_rules.h"

namespace talvo {
namespace {

using deal::Box;
using deal::CountColor;

// The three buttons on the screen, (280,197)-(364,213) and 24 and 48 pixels lower, and the middle
// of each, where the player clicks.
constexpr Box kSoundBox{280, 197, 364, 213};
constexpr Box kHelpBox{280, 221, 364, 237};
constexpr Box kPlayBox{280, 245, 364, 261};
constexpr int kClickX = 322;
constexpr int kSoundY = 205, kHelpY = 229, kPlayY = 253;

// What the player saw, and the settings, whenever the screen took an input.
struct Moment {
  std::string event;
  Framebuffer fb;
  int16_t sound_off = 0, help_off = 0;
  std::array<int16_t, 5> tips{};
};

std::array<int16_t, 5> Tips(const GameState& s) {
  std::array<int16_t, 5> out{};
  for (int k = 1; k <= 5; ++k) out[k - 1] = ListGet(s.help.TipShown, k);
  return out;
}

// The game as start-up leaves it before the welcome screen: lists made, constants set, the click
// pitch not yet set by any screen.
struct Welcome : TestGame {
  Welcome(int16_t sound_off, int16_t help_off) {
    CreateLists(g.s);
    g.s.core.ScreenWidth = 640;
    g.s.core.SoundOff = sound_off;
    g.s.core.HelpOff = help_off;
    backend.on_log = [this](const std::string& line) {
      const std::string event = EventOf(line);
      if (IsKeyOrClick(event) || event.starts_with("input rclick")) {
        moments.push_back({event, screen.Pixels(), g.s.core.SoundOff, g.s.core.HelpOff, Tips(g.s)});
      }
    };
  }
  void Click(int y) { backend.AnswerPress(kClickX, y); }
  // The clicks heard: tones of 10 ms.
  int Clicks() const {
    int n = 0;
    for (const std::string& line : backend.Log()) {
      const std::string event = EventOf(line);
      n += event.rfind("tone ", 0) == 0 && event.ends_with(" 10");
    }
    return n;
  }
  int Tones() const {
    int n = 0;
    for (const std::string& line : backend.Log()) n += line.find(" tone ") != std::string::npos;
    return n;
  }
  std::vector<Moment> moments;
};

uint8_t At(const Framebuffer& fb, int x, int y) {
  return fb[static_cast<size_t>(y) * kScreenWidth + x];
}

bool AllOf(const Framebuffer& fb, int l, int t, int r, int b, int color) {
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x)
      if (At(fb, x, y) != color) return false;
  return true;
}

// What a button's face shows at (x, y) around its caption: the scheme's button colour 2, and on the
// plate its inner bevel one pixel inside, where the keyboard's highlight ring falls: light (15)
// along the top and down the left, dark (0) along the bottom and down the right, the dark lines
// over the light ones at the corners they share but the bottom-left one.
int FaceGround(const Box& box, int x, int y, bool on_plate = true) {
  if (!on_plate || x <= box.left || x >= box.right || y <= box.top || y >= box.bottom) return 2;
  if (x == box.right - 1) return 0;
  if (y == box.bottom - 1 && x >= box.left + 2) return 0;
  if (x == box.left + 1 || y == box.top + 1) return 15;
  return 2;
}

// The pixels of a button's box that do not show its face with the caption centred on it in colour
// 5, read from the screen.
int FaceMisses(const Framebuffer& fb, const Box& box, const char* caption, bool on_plate = true) {
  return facts::TextMisses(facts::IndexesOf(fb), box, facts::CaptionFont(), caption,
                           facts::CaptionPlace(box, caption), 5,
                           [&](int x, int y) { return FaceGround(box, x, y, on_plate); });
}

// --- The screen --------------------------------------------------------------------------------

TEST(WelcomeScreen, FramesTitleGreetingHintCreditsAndPicture) {
  Welcome w(0, 0);
  w.Click(kPlayY);
  RunWelcome(w.g);
  ASSERT_EQ(w.moments.size(), 1u);
  const Framebuffer& fb = w.moments[0].fb;

  // Black all round the frames.
  EXPECT_TRUE(AllOf(fb, 0, 0, 639, 22, 0));
  EXPECT_TRUE(AllOf(fb, 0, 328, 639, 349, 0));
  EXPECT_TRUE(AllOf(fb, 0, 0, 99, 349, 0));
  EXPECT_TRUE(AllOf(fb, 540, 0, 639, 349, 0));
  // The outer frame: a black outline and three rings in colour 2 (shadow and light both 2).
  for (int d = 0; d < 4; ++d) {
    const int c = d == 0 ? 0 : 2;
    SCOPED_TRACE("outer ring " + std::to_string(d));
    EXPECT_TRUE(AllOf(fb, 100 + d, 23 + d, 539 - d, 23 + d, c));
    EXPECT_TRUE(AllOf(fb, 100 + d, 327 - d, 539 - d, 327 - d, c));
    EXPECT_TRUE(AllOf(fb, 100 + d, 23 + d, 100 + d, 327 - d, c));
    EXPECT_TRUE(AllOf(fb, 539 - d, 23 + d, 539 - d, 327 - d, c));
  }
  // The inner frame: an outline and three rings, all black.
  EXPECT_TRUE(AllOf(fb, 104, 27, 535, 30, 0));
  EXPECT_TRUE(AllOf(fb, 104, 320, 535, 323, 0));
  EXPECT_TRUE(AllOf(fb, 104, 27, 107, 323, 0));
  EXPECT_TRUE(AllOf(fb, 532, 27, 535, 323, 0));
  // The title band in 2 beside "W E L C O M E", the dark rule under it, the white board.
  EXPECT_TRUE(AllOf(fb, 108, 31, 244, 62, 2));
  EXPECT_TRUE(AllOf(fb, 409, 31, 531, 62, 2));
  EXPECT_GT(CountColor(fb, 8, {247, 37, 406, 60}), 50);   // the title's face
  EXPECT_GT(CountColor(fb, 15, {246, 36, 407, 61}), 20);  // its highlight
  EXPECT_TRUE(AllOf(fb, 108, 63, 531, 67, 0));
  EXPECT_TRUE(AllOf(fb, 108, 68, 531, 77, 15));
  EXPECT_TRUE(AllOf(fb, 108, 68, 123, 319, 15));
  EXPECT_TRUE(AllOf(fb, 525, 68, 531, 319, 15));

  // The greeting: the first line inked from x 127, the empty lines (third, seventh and ninth)
  // blank, the last line at y 195.
  EXPECT_GT(CountColor(fb, 0, {127, 78, 528, 89}), 100);
  EXPECT_TRUE(AllOf(fb, 112, 104, 528, 116, 15));
  EXPECT_TRUE(AllOf(fb, 112, 156, 528, 167, 15));
  EXPECT_TRUE(AllOf(fb, 112, 184, 528, 194, 15));
  EXPECT_GT(CountColor(fb, 0, {127, 195, 270, 207}), 50);
  // The hint's frame, and two blank pixels between it and the letters on every side.
  EXPECT_TRUE(AllOf(fb, 124, 168, 439, 168, 0));
  EXPECT_TRUE(AllOf(fb, 124, 183, 439, 183, 0));
  EXPECT_TRUE(AllOf(fb, 124, 168, 124, 183, 0));
  EXPECT_TRUE(AllOf(fb, 439, 168, 439, 183, 0));
  EXPECT_TRUE(AllOf(fb, 125, 169, 438, 170, 15));
  EXPECT_TRUE(AllOf(fb, 125, 181, 438, 182, 15));
  EXPECT_TRUE(AllOf(fb, 125, 169, 126, 182, 15));
  EXPECT_TRUE(AllOf(fb, 437, 169, 438, 182, 15));
  EXPECT_GT(CountColor(fb, 0, {127, 171, 436, 180}), 150);
  EXPECT_TRUE(AllOf(fb, 440, 168, 528, 183, 15));

  // "KVL Software" and the credits in black; the credits stay left of the picture.
  EXPECT_GT(CountColor(fb, 0, {127, 267, 258, 282}), 60);
  EXPECT_GT(CountColor(fb, 0, {259, 285, 417, 293}), 30);
  EXPECT_GT(CountColor(fb, 0, {259, 303, 417, 311}), 30);
  EXPECT_TRUE(AllOf(fb, 400, 285, 417, 319, 15));

  // The picture from (418,247), cut off at (524,319); the board's white beyond that.
  const Picture* pic = FindPicture("welcome");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->width, 129);
  EXPECT_EQ(pic->height, 74);
  int drawn = 0;
  for (int y = 247; y <= 319; ++y) {
    for (int x = 418; x <= 524; ++x) {
      const uint8_t p = pic->pixels[(y - 247) * pic->width + (x - 418)];
      const int expected = p == Picture::kTransparent ? 15 : p;
      ASSERT_EQ(At(fb, x, y), expected) << x << "," << y;
      drawn += p != Picture::kTransparent;
    }
  }
  EXPECT_GT(drawn, 2000);
  EXPECT_TRUE(AllOf(fb, 369, 184, 528, 246, 15));
}

TEST(WelcomeScreen, ThePlateShowsTheThreeButtonsWithTheirCaptions) {
  const Picture* plate = FindPicture("button_plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->width, 95);
  EXPECT_EQ(plate->height, 75);

  struct Case {
    int16_t sound_off, help_off;
    const char* sound;
    const char* help;
  } cases[] = {
      {0, 0, "Sound On", "Help On"},
      {1, 0, "Sound Off", "Help On"},
      {0, 1, "Sound On", "Help Off"},
      {1, 1, "Sound Off", "Help Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + ", " + c.help);
    Welcome w(c.sound_off, c.help_off);
    w.Click(kPlayY);
    RunWelcome(w.g);
    ASSERT_EQ(w.moments.size(), 1u);
    const Framebuffer& fb = w.moments[0].fb;
    const std::pair<Box, const char*> faces[] = {
        {kSoundBox, c.sound}, {kHelpBox, c.help}, {kPlayBox, "Play Game"}};
    for (const auto& [box, caption] : faces) {
      SCOPED_TRACE(caption);
      EXPECT_EQ(FaceMisses(fb, box, caption), 0);
      EXPECT_GT(CountColor(fb, 5, box), 40);
      // The bar's frame: white above and left of the face, black below and right.
      EXPECT_TRUE(AllOf(fb, box.left - 1, box.top - 1, box.right, box.top - 1, 15));
      EXPECT_TRUE(AllOf(fb, box.left - 1, box.top, box.left - 1, box.bottom, 15));
      EXPECT_TRUE(AllOf(fb, box.left, box.bottom + 1, box.right + 1, box.bottom + 2, 0));
      EXPECT_TRUE(AllOf(fb, box.right + 1, box.top, box.right + 2, box.bottom, 0));
      EXPECT_TRUE(AllOf(fb, box.left - 2, box.top - 2, box.right + 2, box.top - 2, 0));
    }
  }
}

TEST(WelcomeScreen, CaptionsFollowTheSettingsInTheGivenBox) {
  struct Case {
    int16_t value;
    const char* sound;  // nullptr: nothing drawn
    const char* help;
  } cases[] = {
      {0, "Sound On", "Help On"},
      {1, "Sound Off", "Help Off"},
      {2, nullptr, nullptr},
      {-1, nullptr, nullptr},
  };
  // A box of another screen: the options screen draws these captions in its own buttons.
  const Box box{100, 50, 199, 73};
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    for (const bool sound : {true, false}) {
      Welcome w(c.value, c.value);
      w.screen.FillRect(2, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
      SetTextColor(w.g.screen, 5);
      w.g.s.draw.Box.left = box.left;
      w.g.s.draw.Box.top = box.top;
      w.g.s.draw.Box.right = box.right;
      w.g.s.draw.Box.bottom = box.bottom;
      if (sound) {
        ShowSoundCaption(w.g);
      } else {
        ShowHelpCaption(w.g);
      }
      const char* caption = sound ? c.sound : c.help;
      if (caption == nullptr) {
        EXPECT_TRUE(AllOf(w.screen.Pixels(), box.left, box.top, box.right, box.bottom, 2));
      } else {
        EXPECT_EQ(FaceMisses(w.screen.Pixels(), box, caption, false), 0) << caption;
      }
      EXPECT_EQ(w.g.s.core.SoundOff, c.value);
      EXPECT_EQ(w.g.s.core.HelpOff, c.value);
    }
  }
}

// --- The toggles -------------------------------------------------------------------------------

TEST(WelcomeScreen, SoundTogglesAndClicksOnlyWhenSwitchedOn) {
  struct Case {
    const char* what;
    int16_t start;
    std::vector<const char*> captions;  // the sound button's caption at each wait
    int clicks;                         // heard in all
  } cases[] = {
      // On -> off (silent) -> on (click), then "Play Game" clicks with sound on.
      {"on, twice", 0, {"Sound On", "Sound Off", "Sound On"}, 2},
      // Off -> on (click) -> off (silent), then "Play Game" is silent.
      {"off, twice", 1, {"Sound Off", "Sound On", "Sound Off"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Welcome w(c.start, 1);
    w.Click(kSoundY);
    w.Click(kSoundY);
    w.Click(kPlayY);
    RunWelcome(w.g);
    EXPECT_EQ(w.g.s.core.SoundOff, c.start);
    ASSERT_EQ(w.moments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(FaceMisses(w.moments[i].fb, kSoundBox, c.captions[i]), 0)
          << "wait " << i << ": " << c.captions[i];
    }
    EXPECT_EQ(w.Clicks(), c.clicks);
    EXPECT_EQ(w.Tones(), c.clicks);
    // The help setting was not touched.
    EXPECT_EQ(w.g.s.core.HelpOff, 1);
  }
}

TEST(WelcomeScreen, HelpClicksTogglesAndMakesTheTipsDueOrDone) {
  struct Case {
    const char* what;
    int16_t sound_off, help_off;
    const char* caption_after;
    int16_t marks_after;
    int clicks;  // the Help click and the Play Game click, with sound on
  } cases[] = {
      {"off to on, sound on", 0, 1, "Help On", 0, 2},
      {"on to off, sound on", 0, 0, "Help Off", 1, 2},
      {"off to on, sound off", 1, 1, "Help On", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Welcome w(c.sound_off, c.help_off);
    // Marks that match neither setting, so that the reset shows.
    const int16_t stale[5] = {1, 0, 1, 0, 1};
    for (int k = 1; k <= 5; ++k) ListPut(w.g.s.help.TipShown, k, stale[k - 1]);
    w.Click(kHelpY);
    w.Click(kPlayY);
    RunWelcome(w.g);
    ASSERT_EQ(w.moments.size(), 2u);
    // Before Help: the old caption, the marks as they were.
    EXPECT_EQ(w.moments[0].tips, (std::array<int16_t, 5>{1, 0, 1, 0, 1}));
    // After it: the new setting, its caption, and every tip due (help on) or done (help off).
    const Moment& after = w.moments[1];
    EXPECT_EQ(after.help_off, 1 - c.help_off);
    EXPECT_EQ(FaceMisses(after.fb, kHelpBox, c.caption_after), 0);
    EXPECT_EQ(after.tips, (std::array<int16_t, 5>{c.marks_after, c.marks_after, c.marks_after,
                                                  c.marks_after, c.marks_after}));
    EXPECT_EQ(w.Clicks(), c.clicks);
    EXPECT_EQ(w.g.s.core.SoundOff, c.sound_off);
  }
}

TEST(WelcomeScreen, TogglesCalledDirectly) {
  struct Case {
    const char* what;
    bool sound;  // ToggleSound, else ToggleHelp
    int16_t before, after;
    int clicks;
    int16_t marks;  // TipShown afterwards (ToggleHelp), -9: untouched
  } cases[] = {
      {"sound on to off, silent", true, 0, 1, 0, -9},
      {"sound off to on, a click", true, 1, 0, 1, -9},
      {"sound 2 stays, silent", true, 2, 2, 0, -9},
      {"help on to off, marks done", false, 0, 1, 0, 1},
      {"help off to on, marks due", false, 1, 0, 0, 0},
      {"help 2 stays, marks follow it", false, 2, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Welcome w(0, 0);
    for (int k = 1; k <= 5; ++k) ListPut(w.g.s.help.TipShown, k, int16_t{-9});
    if (c.sound) {
      w.g.s.core.SoundOff = c.before;
      ToggleSound(w.g);
      EXPECT_EQ(w.g.s.core.SoundOff, c.after);
    } else {
      w.g.s.core.HelpOff = c.before;
      ToggleHelp(w.g);
      EXPECT_EQ(w.g.s.core.HelpOff, c.after);
    }
    EXPECT_EQ(w.Clicks(), c.clicks);
    EXPECT_EQ(Tips(w.g.s), (std::array<int16_t, 5>{c.marks, c.marks, c.marks, c.marks, c.marks}));
  }
}

// --- Leaving -----------------------------------------------------------------------------------

TEST(WelcomeScreen, OnlyPlayGameLeaves) {
  Welcome w(0, 0);
  w.backend.PushKey(*KeyFromName("Esc"));
  w.backend.PushKey(KeyForChar('x'));
  w.backend.PushKey(*KeyFromName("Enter"));  // no button has the keyboard's highlight
  w.backend.PushKey(KeyForChar(' '));
  w.backend.PushPress(kClickX, 217);           // between two bars
  w.backend.PushPress(470, 290);               // on the picture
  w.backend.PushPress(kClickX, kPlayY, 2);     // the right button
  w.backend.PushPress(365, kPlayY);            // just right of "Play Game"
  EXPECT_THROW(RunWelcome(w.g), ScriptEnded);  // still waiting when the inputs ran out
  ASSERT_EQ(w.moments.size(), 8u);
  EXPECT_EQ(w.Tones(), 0);
  EXPECT_EQ(w.g.s.core.SoundOff, 0);
  EXPECT_EQ(w.g.s.core.HelpOff, 0);
  // The screen after all that: the plate and its captions as at first.
  for (const auto& [box, caption] :
       {std::pair{kSoundBox, "Sound On"}, std::pair{kHelpBox, "Help On"},
        std::pair{kPlayBox, "Play Game"}}) {
    EXPECT_EQ(FaceMisses(w.screen.Pixels(), box, caption), 0) << caption;
  }

  // The first click on "Play Game" leaves, with its click.
  Welcome p(0, 0);
  p.backend.PushKey(*KeyFromName("Esc"));
  p.Click(kPlayY);
  p.Click(kSoundY);  // not taken: the screen has gone
  RunWelcome(p.g);
  EXPECT_EQ(p.moments.size(), 2u);
  EXPECT_EQ(p.Clicks(), 1);
  EXPECT_EQ(p.g.s.core.SoundOff, 0);
  EXPECT_TRUE(p.g.s.welcome.WelcomeChoice.Is("INIT_SET", "PLAY"));
}

TEST(WelcomeScreen, TheKeyboardChoosesButtonsToo) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int16_t sound_after;
  } cases[] = {
      {"S toggles sound, P plays", {KeyForChar('s'), KeyForChar('P')}, 1},
      {"Tab to Sound, Enter; Tab three times to Play, Enter",
       {*KeyFromName("Tab"), *KeyFromName("Enter"), *KeyFromName("Tab"), *KeyFromName("Tab"),
        *KeyFromName("Tab"), *KeyFromName("Enter")},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Welcome w(0, 0);
    for (const Key& k : c.keys) w.backend.AnswerKey(k);
    RunWelcome(w.g);
    EXPECT_EQ(w.moments.size(), c.keys.size());
    EXPECT_EQ(w.g.s.core.SoundOff, c.sound_after);
    EXPECT_TRUE(w.g.s.welcome.WelcomeChoice.Is("INIT_SET", "PLAY"));
  }
}

// The keyboard's highlight ring, one pixel inside the button, falls on the plate's inner bevel, so
// it shows in every scheme (on the plain face colour 2 would turn into 13, which every scheme shows
// alike).
TEST(WelcomeScreen, TheKeyboardHighlightShowsOnThePlate) {
  Welcome w(0, 0);
  w.backend.AnswerKey(*KeyFromName("Tab"));
  w.backend.AnswerKey(KeyForChar('P'));
  RunWelcome(w.g);
  ASSERT_EQ(w.moments.size(), 2u);
  const Framebuffer& highlighted = w.moments[1].fb;  // as the "P" is taken, after the Tab
  // The default scheme's palette: what each colour number shows.
  const EgaPalette& shown = deal::kDefaultSchemePalette;
  const Box ring{kSoundBox.left + 1, kSoundBox.top + 1, kSoundBox.right - 1, kSoundBox.bottom - 1};
  for (int x = ring.left; x <= ring.right; ++x) {
    for (int y : {ring.top, ring.bottom}) {
      ASSERT_NE(shown[At(highlighted, x, y)], shown[FaceGround(kSoundBox, x, y)])
          << "at " << x << "," << y;
    }
  }
  for (int y = ring.top; y <= ring.bottom; ++y) {
    for (int x : {ring.left, ring.right}) {
      ASSERT_NE(shown[At(highlighted, x, y)], shown[FaceGround(kSoundBox, x, y)])
          << "at " << x << "," << y;
    }
  }
}

TEST(WelcomeScreen, TipMarksEndEqualToTheHelpSetting) {
  struct Case {
    int16_t help_off;
    std::vector<int> clicks;  // before "Play Game"
    int16_t marks;
  } cases[] = {
      {0, {}, 0},        {1, {}, 1}, {0, {kHelpY}, 1}, {1, {kHelpY}, 0}, {0, {kHelpY, kHelpY}, 0},
      {1, {kSoundY}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("help " + std::to_string(c.help_off) + ", " + std::to_string(c.clicks.size()) +
                 " clicks");
    Welcome w(0, c.help_off);
    // Marks left over from no setting at all.
    const int16_t stale[5] = {0, 1, 1, 0, 1};
    for (int k = 1; k <= 5; ++k) ListPut(w.g.s.help.TipShown, k, stale[k - 1]);
    for (int y : c.clicks) w.Click(y);
    w.Click(kPlayY);
    RunWelcome(w.g);
    EXPECT_EQ(Tips(w.g.s), (std::array<int16_t, 5>{c.marks, c.marks, c.marks, c.marks, c.marks}));
  }
}

}  // namespace
}  // namespace talvo
