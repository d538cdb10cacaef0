// The words of a screen: the texts the screen tells of, read top to bottom and left to right, as
// far as they still show when the screen is shown; and the first screens of a start, played
// headless, read that way.
#include "platform/speech/screen_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "startup/startup.h"
#include "state/game.h"
#include "temp_dir.h"
#include "test_game.h"
#include "test_keys.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// --- Reading order -------------------------------------------------------------------------------

// A text of `width` x `height` pixels with its top-left corner at (x, y).
ShownText At(std::string text, int x, int y, int width = 40, int height = 10) {
  return {std::move(text), Rect{x, y, x + width - 1, y + height - 1}};
}

TEST(ReadingOrder, TopToBottomThenLeftToRightWhateverTheDrawingOrder) {
  struct Case {
    const char* what;
    std::vector<ShownText> texts;
    Lines read;
  };
  const Case cases[] = {
      {"lines drawn bottom first",
       {At("Good Luck", 10, 100), At("Welcome", 10, 20), At("Hint", 10, 60)},
       {"Welcome", "Hint", "Good Luck"}},
      {"a row of buttons drawn right to left",
       {At("Quit", 300, 200), At("Options", 150, 200), At("Play", 10, 200)},
       {"Play", "Options", "Quit"}},
      {"a line a few pixels out of true is still one line",
       {At("Bet", 200, 52), At("Tickets", 10, 50, 60, 12), At("Wager", 400, 46, 40, 16)},
       {"Tickets", "Bet", "Wager"}},
      {"a text whose middle is below the line's first text starts the next line",
       {At("Under", 10, 56), At("Over", 100, 50)},
       {"Over", "Under"}},
      {"pieces of a line that nearly touch are one sentence",
       {At("$12.50", 85, 300, 50), At("You Have", 10, 300, 70)},
       {"You Have $12.50"}},
      {"pieces further apart than half the line's height are read apart",
       {At("Sound On", 10, 300, 70), At("Help On", 86, 300, 60)},
       {"Sound On", "Help On"}},
      {"nothing drawn", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingOrder(c.texts), c.read) << c.what;
}

// --- What still shows ----------------------------------------------------------------------------

struct Drawing : TestGame {
  Drawing() {
    screen.SetTextObserver([this](const TextDraw& d) { words.Drawn(d); });
    screen.SetGlyphMode(1);  // the glyphs alone
    Clear(15);
  }
  void Write(int color, int x, int y, std::string_view text) {
    WindowColors colors = screen.GetWindowColors();
    colors[kWinText] = static_cast<uint8_t>(color);
    screen.SetWindowColors(colors);
    screen.DrawText(text, x, y);
  }
  Lines Shown() { return words.TakeScreen(screen.Pixels()); }
  ScreenWords words;
};

TEST(ScreenWords, ReadsATitleInReliefOnceAndEachTextAsItLastShows) {
  Drawing d;
  // The title: shadow, highlight, face, each a pixel off the last.
  d.Write(0, 201, 41, "W E L C O M E");
  d.Write(15, 199, 39, "W E L C O M E");
  d.Write(8, 200, 40, "W E L C O M E");
  d.Write(0, 127, 78, "Good Luck and have fun!");
  // A caption drawn again where it was (a highlight come and gone) is one text.
  d.Write(5, 300, 200, "Play Game");
  d.Write(5, 300, 200, "Play Game");
  EXPECT_EQ(d.Shown(), (Lines{"W E L C O M E", "Good Luck and have fun!", "Play Game"}));
}

TEST(ScreenWords, LeavesOutWhatNoLongerShowsWhenTheScreenIsShown) {
  Drawing d;
  d.Write(0, 127, 78, "Sound On");
  d.Write(0, 127, 100, "Help On");
  d.Write(0, 127, 122, "Play Game");
  d.Write(0, 127, 144, "$0.25");
  // "Sound On" cleared and "Sound Off" written in its place; "Help On" under a window; the wager's
  // box filled in the text's own colour; "Play Game" left alone.
  d.screen.FillRect(15, 120, 70, 200, 20);
  d.Write(0, 127, 78, "Sound Off");
  d.screen.FillRect(2, 110, 95, 300, 20);
  d.screen.FillRect(0, 120, 140, 100, 16);
  EXPECT_EQ(d.Shown(), (Lines{"Sound Off", "Play Game"}));
  // The next screen starts afresh.
  EXPECT_EQ(d.Shown(), Lines{});
  d.Write(0, 127, 200, "Options");
  EXPECT_EQ(d.Shown(), Lines{"Options"});
}

TEST(ScreenWords, ReadsTheSystemFontsInvertedCellsAndSkipsWhatShowsNothing) {
  Drawing d;
  d.screen.SetGlyphMode(0);  // the system font's cells in the text's colour, the glyphs cut out
  d.Write(5, 100, 100, "CANCEL");
  d.Write(5, 100, 140, "ERASED");
  d.screen.FillRect(0, 90, 135, 100, 20);
  d.screen.SetGlyphMode(1);
  d.Write(0, 100, 120, "   ");
  d.Write(0, 700, 120, "Off the screen");
  EXPECT_EQ(d.Shown(), Lines{"CANCEL"});
}

// --- The game's first screens --------------------------------------------------------------------

// The headless machine, telling the test of each new screen the moment it is shown.
class Watched : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  uint64_t ShownNow() override {
    if (on_shown) on_shown();
    return HeadlessBackend::ShownNow();
  }
  std::function<void()> on_shown;
};

// A start on the shipped data files, each screen's words taken as it is shown.
struct Start {
  Start() {
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      fs::copy_file(fs::path(TALVO_BIN_DIR) / name, dir / name);
    }
    screen.SetTextObserver([this](const TextDraw& d) { words.Drawn(d); });
    backend.on_shown = [this] { screens.push_back(words.TakeScreen(screen.Pixels())); };
  }
  // Plays until the inputs run out.
  void Play() { EXPECT_THROW(StartUp(game), ScriptEnded); }

  TempDir dir{"speech"};
  Watched backend{{}, HeadlessBackend::Options{}};
  Screen screen{backend};
  Runtime rt{screen, dir.path};
  Game game{rt};
  ScreenWords words;
  std::vector<Lines> screens;
};

TEST(ScreenWordsOfTheGame, TheFirstScreensReadAsTheyShow) {
  Start s;
  s.backend.AnswerPress(322, 253);  // "Play Game"
  for (int i = 0; i < 6; ++i) s.backend.AnswerKey(test_keys::kEnter);
  s.Play();
  ASSERT_GE(s.screens.size(), 3u);
  // The welcome screen: the title, the greeting down the board, the buttons down the plate, then
  // the credits under it, each of their lines apart.
  EXPECT_EQ(
      s.screens[0],
      (Lines{"W E L C O M E", "Welcome to Talvo.  In addition to spectacular graphics, this game",
             "also includes on-line help screens and music.",
             "Currently the game is configured as listed below.  You may change",
             "these options now, or change them later within the \"Options Menu\"", "in the game.",
             "Hint:  If you've never played before, set \"Help On.\"", "Good Luck and have fun!",
             "Sound On", "Help On", "Play Game", "KVL Software", "Talvo  Version 2.0",
             "by KVL Software", "(c) 1993, 2026  All rights reserved."}));
  // Then the help window over it, alone: what it covers is not read again.
  ASSERT_EQ(s.screens[1].size(), 10u);
  EXPECT_EQ(s.screens[1].front(), "H E L P");
  EXPECT_EQ(s.screens[1][1], "The opening screen is about to start.  To exit");
  EXPECT_EQ(s.screens[1].back(), "\"Off.\"");
  // The betting menu, once its help window has gone: the rows of wagers and tickets, and the two
  // buttons under them.
  EXPECT_EQ(s.screens.back(),
            (Lines{"$.25", "1 Ticket", "$.50", "2 Tickets", "$.75", "3 Tickets", "$1.00",
                   "4 Tickets", "$1.25", "5 Tickets", "Options", "Quit"}));
}

}  // namespace
}  // namespace talvo
