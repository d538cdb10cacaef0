// The help tips: the help window's place and look for each tip, the screen given back, tip 4's
// three pages, tip 6 and help switching itself off, the marks of the tips shown, and the pointer
// kept inside the window while it is shown.
#include "flow/help_tips.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/headless/headless_backend.h"
#include "state/game_state.h"
#include "test_game.h"
#include "values/value_rules.h"

namespace talvo {
namespace {

constexpr int kBackground = 9;

// The screen, the pointer and the time as they were when the help window took an input.
struct Moment {
  std::string event;
  Framebuffer fb;
  int pointer_x = 0, pointer_y = 0;  // relative to the frame in force: the window
};

// The game as start-up leaves it, help on, over a screen of one colour; every key or click the
// window takes is recorded with the screen as it was then.
struct Help : TestGame {
  explicit Help(HeadlessBackend::Options o = {}) : TestGame(std::move(o)) {
    CreateLists(g.s);
    g.s.core.ScreenWidth = 640;
    Clear(kBackground);
    backend.on_log = [this](const std::string& line) {
      const std::string event = EventOf(line);
      if (IsKeyOrClick(event)) {
        moments.push_back({event, screen.Pixels(), screen.MouseX(), screen.MouseY()});
      }
    };
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& line : backend.Log()) out.push_back(EventOf(line));
    return out;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : Events()) n += e == event;
    return n;
  }
  void Keys(int n) {
    for (int i = 0; i < n; ++i) backend.AnswerKey(*KeyFromName("Esc"));
  }
  std::vector<Moment> moments;
};

// A pixel of the window whose top-left corner is at (left, top) on the screen.
uint8_t At(const Framebuffer& fb, int left, int top, int x, int y) {
  return fb[static_cast<size_t>(top + y) * kScreenWidth + left + x];
}

// Whether every pixel of the window's box (x0,y0)-(x1,y1) has the colour.
bool AllOf(const Framebuffer& fb, int left, int top, int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (At(fb, left, top, x, y) != color) return false;
  return true;
}

// Whether any pixel of the window's box has the colour.
bool AnyOf(const Framebuffer& fb, int left, int top, int x0, int y0, int x1, int y1, int color) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (At(fb, left, top, x, y) == color) return true;
  return false;
}

// A screen that is not one colour, so that a pixel put back in the wrong place shows.
void Pattern(Screen& screen) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) screen.PutPixel((x * 7 + y * 3 + x * y) % 16, x, y);
}

// --- The window's place and look
// --------------------------------------------------------------------------

struct PlaceCase {
  int tip;
  TipWindowPlace place;
  int left, top, right, bottom;  // the window on the screen, pixels
  int text_x, text_y;            // where the tip's text starts in the window
  int last_line;                 // the last line with text (tip 4: of the last page)
  int pages;
};

const PlaceCase kPlaces[] = {
    {0, kTipPlaceCentre, 176, 56, 479, 287, 13, 51, 10, 1},
    {1, kTipPlaceCentre, 176, 56, 479, 287, 13, 51, 16, 1},
    {2, kTipPlaceCentre, 176, 56, 479, 287, 13, 51, 14, 1},
    {3, kTipPlaceCentre, 176, 56, 479, 287, 13, 51, 4, 1},
    {4, kTipPlaceOptions, 8, 8, 311, 239, 13, 51, 10, 3},
    {5, kTipPlacePicker, 176, 64, 479, 295, 12, 43, 18, 1},
};

TEST(HelpWindow, StandsInItsPlaceWithTitleTextAndCloseButton) {
  const Picture* close = FindPicture("help_close");
  ASSERT_NE(close, nullptr);
  ASSERT_EQ(close->width, 24);
  ASSERT_EQ(close->height, 23);
  const int line = FindFont("Helv Narrow 8pt")->line_height;
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE("tip " + std::to_string(c.tip));
    Help h;
    SetTipWindowPlace(h.g, c.place);
    h.g.s.help.TipNo = static_cast<int16_t>(c.tip);
    h.Keys(c.pages);
    ShowTipWindow(h.g);
    ASSERT_EQ(h.moments.size(), static_cast<size_t>(c.pages));
    const Framebuffer& fb = h.moments.back().fb;
    const int l = c.left, t = c.top;
    EXPECT_EQ(c.right - c.left + 1, 304);
    EXPECT_EQ(c.bottom - c.top + 1, 232);
    // The frame's outline on the window's edge, the screen untouched just outside it.
    EXPECT_EQ(At(fb, l, t, 0, 0), 0);
    EXPECT_EQ(At(fb, l, t, 303, 231), 0);
    EXPECT_EQ(At(fb, l, t, -1, 0), kBackground);
    EXPECT_EQ(At(fb, l, t, 0, -1), kBackground);
    EXPECT_EQ(At(fb, l, t, 304, 231), kBackground);
    EXPECT_EQ(At(fb, l, t, 303, 232), kBackground);
    // The title band, the dark rule under it, "H E L P" in the title box.
    EXPECT_TRUE(AllOf(fb, l, t, 4, 2, 116, 34, 2));
    EXPECT_TRUE(AllOf(fb, l, t, 4, 35, 299, 36, 0));
    EXPECT_TRUE(AnyOf(fb, l, t, 117, 8, 286, 32, 15));
    EXPECT_TRUE(AnyOf(fb, l, t, 117, 8, 286, 32, 8));
    EXPECT_TRUE(AllOf(fb, l, t, 288, 2, 299, 34, 2));
    // The text from its corner: nothing above or left of it, the first and last lines inked,
    // nothing below the last line.
    EXPECT_TRUE(AllOf(fb, l, t, 4, 37, 299, c.text_y - 1, 15));
    EXPECT_TRUE(AllOf(fb, l, t, 4, 37, c.text_x - 1, 196, 15));
    EXPECT_TRUE(AnyOf(fb, l, t, c.text_x, c.text_y, 265, c.text_y + line - 1, 0));
    const int last_top = c.text_y + (c.last_line - 1) * line;
    EXPECT_TRUE(AnyOf(fb, l, t, c.text_x, last_top, 265, last_top + line - 1, 0));
    EXPECT_TRUE(AllOf(fb, l, t, 4, last_top + line, 260, 229, 15));
    // The "X" at the button's place, (266,197)-(289,219).
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 24; ++x) {
        const uint8_t p = close->pixels[y * 24 + x];
        if (p != Picture::kTransparent) {
          ASSERT_EQ(At(fb, l, t, 266 + x, 197 + y), p);
        }
      }
    // The window's clicks are 500 Hz.
    EXPECT_EQ(h.g.s.draw.ClickPitch, 500);
    EXPECT_EQ(h.Count("tone 500 10"), c.pages);
    EXPECT_EQ(h.Count("tone 600 25"), 0);
  }
}

TEST(HelpWindow, GivesTheScreenBackExactly) {
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE("tip " + std::to_string(c.tip));
    Help h;
    Pattern(h.screen);
    const Framebuffer before = h.screen.Pixels();
    SetTipWindowPlace(h.g, c.place);
    h.g.s.help.TipNo = static_cast<int16_t>(c.tip);
    h.Keys(c.pages);
    ShowTipWindow(h.g);
    ASSERT_EQ(h.moments.size(), static_cast<size_t>(c.pages));
    EXPECT_NE(h.moments.back().fb, before);  // the window was there
    EXPECT_EQ(h.screen.Pixels(), before);
    // Drawing goes to the whole screen again.
    EXPECT_EQ(h.screen.Frame(), (Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1}));
    EXPECT_EQ(h.screen.TextColor(), 0);
  }
}

TEST(HelpWindow, WindowPlaceIsReadTopRowLeftColumnBottomRowRightColumn) {
  Help h;
  SetTipWindowPlace(h.g, kTipPlacePicker);
  EXPECT_EQ(h.g.s.draw.Box.left, 8);
  EXPECT_EQ(h.g.s.draw.Box.top, 22);
  EXPECT_EQ(h.g.s.draw.Box.right, 36);
  EXPECT_EQ(h.g.s.draw.Box.bottom, 59);
}

// --- Tip 4's pages
// ----------------------------------------------------------------------------------------

TEST(HelpWindow, TipFourHasThreePagesEachClosedWithTheX) {
  Help h;
  SetTipWindowPlace(h.g, kTipPlaceOptions);
  h.g.s.help.TipNo = 4;
  // The middle of the "X": window (278,208), the window at (8,8).
  for (int i = 0; i < 3; ++i) h.backend.AnswerPress(8 + 278, 8 + 208);
  ShowTipWindow(h.g);
  ASSERT_EQ(h.moments.size(), 3u);
  EXPECT_TRUE(h.g.s.help.HelpChoice.Is("EXIT_BUT", "EXIT"));
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    expected.insert(expected.end(), {"input move 286 216", "input click 286 216", "tone 500 10"});
  }
  EXPECT_EQ(h.Events(), expected);

  // Each page is a different text; page 1 has twelve lines, pages 2 and 3 ten, and the
  // rows of page 1's last two lines are white again on the later pages.
  const int line = FindFont("Helv Narrow 8pt")->line_height;
  const int row11 = 51 + 10 * line, row12_end = 51 + 12 * line - 1;
  const Framebuffer& p1 = h.moments[0].fb;
  const Framebuffer& p2 = h.moments[1].fb;
  const Framebuffer& p3 = h.moments[2].fb;
  EXPECT_TRUE(AnyOf(p1, 8, 8, 13, row11, 265, row12_end, 0));
  EXPECT_TRUE(AllOf(p2, 8, 8, 4, row11, 299, 196, 15));
  EXPECT_TRUE(AllOf(p3, 8, 8, 4, row11, 299, 196, 15));
  EXPECT_NE(p1, p2);
  EXPECT_NE(p2, p3);
  EXPECT_NE(p1, p3);
  // The title stays over all pages.
  EXPECT_TRUE(AllOf(p3, 8, 8, 4, 2, 116, 34, 2));
}

TEST(HelpWindow, AKeyTheButtonPanelReportsClosesEveryPage) {
  Help h;
  SetTipWindowPlace(h.g, kTipPlaceOptions);
  h.g.s.help.TipNo = 4;
  h.backend.AnswerKey(*KeyFromName("Enter"));
  h.backend.AnswerKey(KeyForChar('q'));
  h.backend.AnswerKey(*KeyFromName("Esc"));
  ShowTipWindow(h.g);
  EXPECT_EQ(h.moments.size(), 3u);
  EXPECT_EQ(h.g.s.help.HelpChoice.kind, PanelChoice::Kind::Esc);
  EXPECT_EQ(h.Count("tone 500 10"), 3);
}

// --- Closing
// ----------------------------------------------------------------------------------------------

TEST(HelpWindow, ClosesOnAnyKeyOrTheX) {
  struct Close {
    const char* name;
    std::vector<Key> keys;
    PanelChoice::Kind kind;
  };
  const Close cases[] = {
      {"Esc", {*KeyFromName("Esc")}, PanelChoice::Kind::Esc},
      {"Enter", {*KeyFromName("Enter")}, PanelChoice::Kind::Key},
      {"Space", {*KeyFromName("Space")}, PanelChoice::Kind::Key},
      {"a letter", {KeyForChar('x')}, PanelChoice::Kind::Key},
      {"Ctrl+T", {*KeyFromName("Ctrl+T")}, PanelChoice::Kind::Key},
      // Tab brings the keyboard to the "X", Enter presses it.
      {"Tab, Enter", {*KeyFromName("Tab"), *KeyFromName("Enter")}, PanelChoice::Kind::Button},
  };
  for (const Close& c : cases) {
    SCOPED_TRACE(c.name);
    Help h;
    SetTipWindowPlace(h.g, kTipPlaceCentre);
    h.g.s.help.TipNo = 1;
    for (const Key& k : c.keys) h.backend.AnswerKey(k);
    const Framebuffer before = h.screen.Pixels();
    ShowTipWindow(h.g);  // a key too few would end the script here
    EXPECT_EQ(h.g.s.help.HelpChoice.kind, c.kind);
    EXPECT_EQ(h.Count("tone 500 10"), 1);
    EXPECT_EQ(h.screen.Pixels(), before);
  }
}

TEST(HelpWindow, AClickBesideTheXDoesNotClose) {
  Help h;
  SetTipWindowPlace(h.g, kTipPlaceCentre);
  h.g.s.help.TipNo = 2;
  h.backend.AnswerPress(176 + 265, 56 + 208);  // one pixel left of the "X"
  h.backend.AnswerPress(176 + 278, 56 + 220);  // one below it
  h.backend.AnswerPress(176 + 266, 56 + 197);  // its top-left pixel
  ShowTipWindow(h.g);
  EXPECT_EQ(h.moments.size(), 3u);
  EXPECT_TRUE(h.g.s.help.HelpChoice.Is("EXIT_BUT", "EXIT"));
  EXPECT_EQ(h.Count("tone 500 10"), 1);
}

TEST(HelpWindow, DoesNothingWhileHelpIsOff) {
  for (int16_t off : {int16_t{1}, int16_t{-1}, int16_t{2}}) {
    Help h;
    h.g.s.core.HelpOff = off;
    h.g.s.draw.ClickPitch = 100;
    SetTipWindowPlace(h.g, kTipPlaceCentre);
    h.g.s.help.TipNo = 1;
    Pattern(h.screen);
    const Framebuffer before = h.screen.Pixels();
    ShowTipWindow(h.g);  // no input is queued: a wait would end the script
    EXPECT_EQ(h.screen.Pixels(), before);
    EXPECT_TRUE(h.backend.Log().empty());
    EXPECT_EQ(h.g.s.draw.ClickPitch, 100);
  }
}

TEST(HelpWindow, SilentWithSoundOff) {
  Help h;
  h.g.s.core.SoundOff = 1;
  SetTipWindowPlace(h.g, kTipPlaceCentre);
  h.g.s.help.TipNo = 6;
  h.Keys(1);
  ShowTipWindow(h.g);
  EXPECT_EQ(h.Events(), std::vector<std::string>{"input key 1 27"});
}

// --- The pointer
// ------------------------------------------------------------------------------------------

TEST(HelpWindow, PointerConfinedToTheWindowWhileShownAndFreeAfterwards) {
  for (bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "mouse" : "emulated pointer");
    Help h(mouse ? HeadlessBackend::Options{} : WithoutMouse());
    if (!mouse) h.screen.EnableMouse(true);
    SetTipWindowPlace(h.g, kTipPlaceOptions);
    h.g.s.help.TipNo = 4;
    // Page 1: the player pushes the pointer to the top-left corner of the screen; page 2: to the
    // bottom-right corner; page 3: the game moves it far off.
    h.backend.AnswerMove(0, 0);
    h.Keys(1);
    h.backend.AnswerMove(639, 349);
    h.Keys(2);
    h.backend.on_log = [&h](const std::string& line) {
      if (line.find("input key") == std::string::npos) return;
      h.moments.push_back({line, h.screen.Pixels(), h.screen.MouseX(), h.screen.MouseY()});
      if (h.moments.size() == 2) h.screen.MoveMouse(-500, 1000);
    };
    ShowTipWindow(h.g);
    ASSERT_EQ(h.moments.size(), 3u);
    // Without a mouse the pointer is where the game left it, brought inside the window.
    EXPECT_EQ(h.moments[0].pointer_x, 4);
    EXPECT_EQ(h.moments[0].pointer_y, 2);
    if (mouse) {
      EXPECT_EQ(h.moments[1].pointer_x, 299);
      EXPECT_EQ(h.moments[1].pointer_y, 229);
    }
    EXPECT_EQ(h.moments[2].pointer_x, 4);
    EXPECT_EQ(h.moments[2].pointer_y, 229);
    // Closed: the whole screen is the pointer's again.
    h.screen.MoveMouse(0, 0);
    EXPECT_EQ(h.screen.MouseX(), 0);
    EXPECT_EQ(h.screen.MouseY(), 0);
    h.screen.MoveMouse(639, 349);
    EXPECT_EQ(h.screen.MouseX(), 639);
    EXPECT_EQ(h.screen.MouseY(), 349);
  }
}

// --- Marks, tip 6 and help off
// ----------------------------------------------------------------------------

TEST(HelpTips, ResetTipsCopiesHelpOffIntoAllFiveMarks) {
  for (int16_t off : {int16_t{0}, int16_t{1}}) {
    Help h;
    ListPut(h.g.s.help.TipShown, 2, int16_t{1});
    ListPut(h.g.s.help.TipShown, 4, int16_t{0});
    ListPut(h.g.s.help.TipShown, 5, static_cast<int16_t>(1 - off));
    h.g.s.core.HelpOff = off;
    ResetTips(h.g);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(ListGet(h.g.s.help.TipShown, k), off) << "tip " << k;
    EXPECT_EQ(h.g.s.core.HelpOff, off);
  }
}

TEST(HelpTips, EachTipOnceThenTipSixSwitchesHelpOff) {
  Help h;
  h.g.s.core.HelpOff = 0;
  ResetTips(h.g);
  struct Step {
    int16_t tip;
    TipWindowPlace place;
    int keys;
  };
  // In an order of the game's own: the menu, the wager, the tickets, a pick, the options.
  const Step steps[] = {{1, kTipPlaceCentre, 1},
                        {3, kTipPlaceCentre, 1},
                        {2, kTipPlaceCentre, 1},
                        {5, kTipPlacePicker, 1},
                        {4, kTipPlaceOptions, 3}};
  int windows = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& st = steps[i];
    const bool last = i + 1 == std::size(steps);
    h.Keys(st.keys + (last ? 1 : 0));  // the last tip is followed by tip 6
    ShowTipOnce(h.g, st.tip, st.place);
    windows += st.keys + (last ? 1 : 0);
    EXPECT_EQ(static_cast<int>(h.moments.size()), windows);
    EXPECT_EQ(ListGet(h.g.s.help.TipShown, st.tip), 1);
    EXPECT_EQ(h.g.s.core.HelpOff, last ? 1 : 0);
    EXPECT_EQ(h.Count("tone 600 25"), last ? 1 : 0);
    // A tip already shown is not shown again (no input is queued for it).
    ShowTipOnce(h.g, st.tip, st.place);
    EXPECT_EQ(static_cast<int>(h.moments.size()), windows);
  }
  EXPECT_EQ(h.g.s.help.TipNo, 6);
  // Tip 6 stood in the middle place with its line in the big font, and the beep came first.
  const Framebuffer& fb = h.moments.back().fb;
  EXPECT_EQ(At(fb, 176, 56, 0, 0), 0);
  EXPECT_EQ(At(fb, 176, 56, -1, 0), kBackground);
  EXPECT_TRUE(AllOf(fb, 176, 56, 4, 2, 116, 34, 2));
  EXPECT_TRUE(AllOf(fb, 176, 56, 4, 37, 299, 100, 15));
  EXPECT_TRUE(AllOf(fb, 176, 56, 4, 37, 68, 196, 15));
  const int big = FindFont("Draftman 12 B")->line_height;
  EXPECT_TRUE(AnyOf(fb, 176, 56, 69, 101, 265, 101 + big - 1, 0));
  EXPECT_TRUE(AllOf(fb, 176, 56, 4, 101 + big, 260, 229, 15));
  const std::vector<std::string> events = h.Events();
  ASSERT_GE(events.size(), 3u);
  const std::vector<std::string> tail(events.end() - 3, events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"tone 600 25", "input key 1 27", "tone 500 10"}));
  // Help is off: the window no longer opens, whatever the marks say.
  ResetTips(h.g);
  ListPut(h.g.s.help.TipShown, 1, int16_t{0});
  ShowTipOnce(h.g, 1, kTipPlaceCentre);
  EXPECT_EQ(static_cast<int>(h.moments.size()), windows);
  EXPECT_EQ(h.screen.Pixels(), Help().screen.Pixels());
}

TEST(HelpTips, CheckAllTipsShownWaitsForAllFive) {
  for (int missing = 1; missing <= 5; ++missing) {
    Help h;
    for (int k = 1; k <= 5; ++k)
      ListPut(h.g.s.help.TipShown, k, static_cast<int16_t>(k == missing ? 0 : 1));
    CheckAllTipsShown(h.g);  // no input queued: a window would end the script
    EXPECT_EQ(h.g.s.core.HelpOff, 0) << "tip " << missing << " not shown";
    EXPECT_TRUE(h.backend.Log().empty());
  }
  Help h;
  for (int k = 1; k <= 5; ++k) ListPut(h.g.s.help.TipShown, k, int16_t{1});
  h.Keys(1);
  CheckAllTipsShown(h.g);
  EXPECT_EQ(h.g.s.core.HelpOff, 1);
  EXPECT_EQ(h.g.s.help.TipNo, 6);
  EXPECT_EQ(h.moments.size(), 1u);
}

}  // namespace
}  // namespace talvo
