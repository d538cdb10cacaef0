// The "Sorry" window that tells the player at the start that the game's folder will take no save:
// the folder's path fitted to the window, the system's reason, the window in its place over the
// screen as it was, and a wait that only the player ends.
#include "flow/sorry_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "test_game.h"
#include "test_keys.h"

namespace talvo {
namespace {

constexpr int kBackground = 9;
// The window: character rows 7 to 35, columns 22 to 59; its inside is white from x 180 to 475.
constexpr int kWindowLeft = 176, kWindowRight = 479, kWindowMiddle = 328;

int WidthIn(Screen& screen, const Font* font, const std::string& text) {
  screen.SetFont(font);
  int width = 0;
  for (const char c : text) width += screen.CharWidth(static_cast<uint8_t>(c));
  screen.SelectSystemFont();
  return width;
}

TEST(FitFolderName, TheLargestFontThatTakesItWholeElseTheMiddleGivesWay) {
  struct Case {
    const char* what;
    std::string folder;
    std::string shown;
    const char* font;
  };
  const std::string deep =
      "/media/alexandra/USB-STICK-2019/games/dos/talvo/saves/current/and/more/folders/deeper/still";
  const Case cases[] = {
      {"a short folder", "/tmp/rofs", "/tmp/rofs", "Helv Bold 16"},
      {"an installed folder", "/home/player/.local/share/talvo", "/home/player/.local/share/talvo",
       "Helv Bold 16"},
      {"a longer home", "/home/alexandra-kowalczyk/.local/share/talvo",
       "/home/alexandra-kowalczyk/.local/share/talvo", "Helv Normal 12"},
      {"longer still, whole in the narrow font",
       "/media/alexandra/USB-STICK-2019/games/dos/talvo/saves/current",
       "/media/alexandra/USB-STICK-2019/games/dos/talvo/saves/current", "Helv Narrow 8pt"},
      {"too deep for any font: the first folder, then as many of the last as fit", deep,
       "/media/.../games/dos/talvo/saves/current/and/more/folders/deeper/still", "Helv Narrow 8pt"},
      // The narrow font's "x" is 5 pixels wide, its "." 2: 6 + 54 x 5 = 276 of the 278.
      {"one name longer than the line: its end", "/mnt/" + std::string(90, 'x'),
       "..." + std::string(54, 'x'), "Helv Narrow 8pt"},
      {"a character of UTF-8 is one question mark", "/home/zo\xC3\xAB/talvo", "/home/zo?/talvo",
       "Helv Bold 16"},
      {"control characters too", "/tmp/a\tb\nc", "/tmp/a?b?c", "Helv Bold 16"},
  };
  HeadlessBackend backend;
  Screen screen(backend);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FittedName fitted = FitFolderName(screen, c.folder, kSorryNameWidth);
    ASSERT_NE(fitted.font, nullptr);
    EXPECT_EQ(fitted.text, c.shown);
    EXPECT_EQ(fitted.font->name, c.font);
    EXPECT_LE(WidthIn(screen, fitted.font, fitted.text), kSorryNameWidth);
  }
}

// A text the window wrote: what, and the box its glyphs cover.
struct Drawn {
  std::string text;
  Rect box;
};

struct WindowSeen {
  Framebuffer at_key;  // the screen when the player's key came
  uint64_t key_ms = 0;
  std::vector<Drawn> texts;
  std::vector<std::string> log;
};

// The window over a screen of one colour; the player presses Enter after `wait_ms`.
WindowSeen ShowFor(const std::string& folder, const std::string& reason, int wait_ms) {
  HeadlessBackend backend(
      ParseScript("wait " + std::to_string(wait_ms) + "\nkey Enter\nwait 1000\nkey Esc\n"), {});
  Screen screen(backend);
  Runtime rt(screen, "/nowhere");
  Game g(rt);
  screen.FillRect(kBackground, 0, 0, kScreenWidth, kScreenHeight);
  WindowSeen seen;
  screen.SetTextObserver([&](const TextDraw& d) {
    if (!d.box.Empty()) seen.texts.push_back({std::string(d.text), d.box});
  });
  backend.on_log = [&](const std::string& line) {
    seen.log.push_back(EventOf(line));
    if (seen.key_ms == 0 && EventOf(line).starts_with("input key")) {
      seen.at_key = screen.Pixels();
      seen.key_ms = backend.NowMs();
    }
  };
  CannotSaveWindow(g, folder, reason);
  // Given back: the screen as it was.
  const Framebuffer& fb = screen.Pixels();
  EXPECT_EQ(std::count(fb.begin(), fb.end(), kBackground), static_cast<long>(fb.size()));
  return seen;
}

const Drawn* Find(const std::vector<Drawn>& texts, std::string_view part) {
  for (const Drawn& d : texts) {
    if (d.text.find(part) != std::string::npos) return &d;
  }
  return nullptr;
}

TEST(CannotSaveWindow, NamesTheFolderAndTheReasonAndWaitsForThePlayer) {
  const WindowSeen seen = ShowFor("/tmp/rofs", "Read-only file system", 60'000);
  ASSERT_GT(seen.key_ms, 0u) << "the key came";
  EXPECT_GE(seen.key_ms, 60'000u) << "a minute on, the window still waited";
  const auto at = [&](int x, int y) { return seen.at_key[y * kScreenWidth + x]; };
  EXPECT_EQ(at(30, 30), kBackground) << "the screen behind the window, as it was";
  EXPECT_EQ(at(276, 76), 3) << "the heading band";
  EXPECT_EQ(at(456, 281), 15) << "the inside of the window";

  ASSERT_NE(Find(seen.texts, "Sorry"), nullptr);
  const Drawn* message = Find(seen.texts, "Talvo cannot save in the folder");
  ASSERT_NE(message, nullptr);
  EXPECT_NE(message->text.find("The system says: Read-only file system.\r"), std::string::npos)
      << message->text;
  EXPECT_NE(message->text.find("Press a key or click to play on."), std::string::npos);
  const Drawn* name = Find(seen.texts, "/tmp/rofs");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, "/tmp/rofs");
  EXPECT_NEAR((name->box.left + name->box.right) / 2.0, kWindowMiddle, 2) << "centred";
  EXPECT_GE(name->box.top, message->box.top + 3 * 9) << "below the message's third line";

  int warnings = 0;
  for (const std::string& e : seen.log) warnings += e == "tone 200 200";
  EXPECT_EQ(warnings, 1) << "the warning sounds once";
}

TEST(CannotSaveWindow, ALongFolderFitsInsideTheWindow) {
  const std::string deep =
      "/media/alexandra/USB-STICK-2019/games/dos/talvo/saves/current/and/more/folders/deeper/still";
  const WindowSeen seen = ShowFor(deep, "Permission denied", 1000);
  const Drawn* name = Find(seen.texts, "/still");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text.starts_with("/media/.../")) << name->text;
  EXPECT_GT(name->box.left, kWindowLeft + 4) << "inside the white, not cut by the frame";
  EXPECT_LT(name->box.right, kWindowRight - 4);
  EXPECT_NEAR((name->box.left + name->box.right) / 2.0, kWindowMiddle, 2);
}

}  // namespace
}  // namespace talvo
