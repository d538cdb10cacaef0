// The headless backend and its script language: virtual time, queued input, shots and the log.
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/screen/screen.h"
#include "temp_dir.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

HeadlessBackend Scripted(std::string_view script, HeadlessBackend::Options options = {}) {
  return HeadlessBackend(ParseScript(script), std::move(options));
}

TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    Key key;
  } cases[] = {
      {"Enter", {28, 13}}, {"Esc", {1, 27}},     {"Tab", {15, 9}},    {"Backspace", {14, 8}},
      {"Delete", {83, 0}}, {"Up", {72, 0}},      {"Down", {80, 0}},   {"Left", {75, 0}},
      {"Right", {77, 0}},  {"Home", {71, 0}},    {"End", {79, 0}},    {"PgUp", {73, 0}},
      {"PgDn", {81, 0}},   {"Ctrl+T", {20, 20}}, {"Space", {57, 32}}, {"a", {30, 'a'}},
      {"A", {30, 'A'}},    {"1", {2, '1'}},      {"$", {5, '$'}},     {"/", {53, '/'}},
  };
  for (const Case& c : cases) {
    const std::optional<Key> k = KeyFromName(c.name);
    ASSERT_TRUE(k) << c.name;
    EXPECT_EQ(*k, c.key) << c.name;
  }
  EXPECT_FALSE(KeyFromName("enter"));
  EXPECT_FALSE(KeyFromName("F1"));
  EXPECT_FALSE(KeyFromName(""));
}

TEST(Script, BadLinesNameTheirLine) {
  struct Case {
    const char* script;
    int line;
  } cases[] = {
      {"key Enter\nfrob 1\n", 2},
      {"# comment\n\nkey Return\n", 3},
      {"click 640 10\n", 1},
      {"click 10\n", 1},
      {"move -1 5\n", 1},
      {"wait soon\n", 1},
      {"wait 10\nwait 10 20\n", 2},
      {"shot ../escape\n", 1},
      {"snap 100\n", 1},
      {"clock x\n", 1},
      {"quit\n", 1},
      {"quit soon\n", 1},
      {"quit 10 20\n", 1},
      {"key\n", 1},
      {"type\n", 1},
  };
  for (const Case& c : cases) {
    try {
      ParseScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line, c.line) << c.script << ": " << e.message;
      EXPECT_FALSE(e.message.empty());
    }
  }
}

TEST(Script, TypeTakesTheRestOfTheLineAsItStands) {
  const std::vector<ScriptItem> items = ParseScript("type Hi # there\n  key Enter # done\n");
  ASSERT_EQ(items.size(), 11u);
  std::string typed;
  for (size_t i = 0; i < 10; ++i) typed += static_cast<char>(items[i].key.ch);
  EXPECT_EQ(typed, "Hi # there");
  EXPECT_EQ(items[10].key, (Key{28, 13}));
}

TEST(Headless, InputsArriveAfterTheirWaitsAndQueueWhileTheGameIsBusy) {
  HeadlessBackend b = Scripted("wait 100\nkey Enter\nwait 50\nkey Esc\nwait 1000\nkey a\n");
  std::optional<InputEvent> ev = b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->key.ch, 13);
  EXPECT_EQ(b.NowMs(), 100u) << "the clock moved on to the input";
  b.Wait(200);  // busy: Esc arrives at 150 and waits in the keyboard buffer
  ev = b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->key.ch, 27);
  EXPECT_EQ(b.NowMs(), 300u);
  // A poll before 'a' is due takes no time; a wait with a deadline stops at the deadline.
  EXPECT_FALSE(b.NextInput(InputFilter::KeysAndPresses, b.NowMs()));
  EXPECT_EQ(b.NowMs(), 300u);
  EXPECT_FALSE(b.NextInput(InputFilter::KeysAndPresses, 500));
  EXPECT_EQ(b.NowMs(), 500u);
  ev = b.NextInput(InputFilter::KeysAndPresses, 2000);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->key.ch, 'a');
  EXPECT_EQ(b.NowMs(), 1150u);
  EXPECT_THROW(b.NextInput(InputFilter::KeysAndPresses, Backend::kForever), ScriptEnded);
  const std::vector<std::string> expected{"100 input key 28 13", "100 wait 200",
                                          "300 input key 1 27", "1150 input key 30 97"};
  EXPECT_EQ(b.Log(), expected);
}

// The script's `quit MS`: the program is asked to end when the virtual clock reaches MS. The
// blocking call under way then (a tone, a wait, a wait for input) ends there, and a later one ends
// at once; the earliest of several counts.
TEST(Headless, AQuitEndsTheBlockingCallUnderWayWhenTheClockReachesIt) {
  const auto quits_at = [](HeadlessBackend& b, auto&& call) {
    try {
      call(b);
    } catch (const PlayerQuit&) {
      return b.Log().empty() || b.Log().back() != std::to_string(b.NowMs()) + " quit"
                 ? std::optional<uint64_t>()
                 : std::optional<uint64_t>(b.NowMs());
    }
    return std::optional<uint64_t>();
  };
  const struct {
    const char* what;
    const char* script;
    std::function<void(HeadlessBackend&)> call;
    std::optional<uint64_t> quit;
  } cases[] = {
      {"within a tone", "quit 250\n", [](HeadlessBackend& b) { b.Tone(440, 1000); }, 250},
      {"within a wait", "quit 250\nquit 900\n", [](HeadlessBackend& b) { b.Wait(1000); }, 250},
      {"at a tone's end: the next call", "quit 100\n",
       [](HeadlessBackend& b) {
         b.Tone(440, 100);
         b.Wait(50);
       },
       100},
      {"before a tone", "quit 0\n", [](HeadlessBackend& b) { b.Tone(440, 100); }, 0},
      {"a wait for input with nothing left to come", "quit 7000\n",
       [](HeadlessBackend& b) { b.NextInput(InputFilter::KeysAndPresses, Backend::kForever); },
       7000},
      {"before a key that arrives later", "quit 300\nwait 500\nkey a\n",
       [](HeadlessBackend& b) { b.NextInput(InputFilter::KeysAndPresses, Backend::kForever); },
       300},
      {"a key that arrives at the same time comes too late", "wait 300\nkey a\nquit 300\n",
       [](HeadlessBackend& b) { b.NextInput(InputFilter::KeysAndPresses, Backend::kForever); },
       300},
      {"a timed wait for input, past its deadline", "quit 3000\n",
       [](HeadlessBackend& b) {
         while (true) b.NextInput(InputFilter::KeysOnly, b.NowMs() + 1000);
       },
       3000},
      {"after the inputs before it", "wait 100\nkey a\nquit 200\n",
       [](HeadlessBackend& b) {
         EXPECT_EQ(b.NextInput(InputFilter::KeysAndPresses, Backend::kForever)->key.ch, 'a');
         b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
       },
       200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend b = Scripted(c.script);
    EXPECT_EQ(quits_at(b, c.call), c.quit);
  }
  // Without a quit the same waits run to their end, and a script that runs out ends the run.
  HeadlessBackend b = Scripted("");
  b.Tone(440, 1000);
  EXPECT_EQ(b.NowMs(), 1000u);
  EXPECT_THROW(b.NextInput(InputFilter::KeysAndPresses, Backend::kForever), ScriptEnded);
}

TEST(Headless, KeysOnlyLeavesClicksQueuedButThePointerMoves) {
  HeadlessBackend b = Scripted("click 10 20\nwait 5\nkey x\nrclick 30 40\n");
  std::optional<InputEvent> ev = b.NextInput(InputFilter::KeysOnly, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Motion);
  EXPECT_EQ(ev->x, 10);
  ev = b.NextInput(InputFilter::KeysOnly, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev->key.ch, 'x');
  EXPECT_EQ(b.NowMs(), 5u);
  ev = b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Press) << "the click waited in the mouse queue";
  EXPECT_EQ(ev->buttons, 1);
  EXPECT_EQ(ev->y, 20);
  ev = b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Motion);
  ev = b.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->buttons, 2);
  // Only a click is left for a keys-only wait: the script has run out for it.
  HeadlessBackend c = Scripted("click 1 1\n");
  c.NextInput(InputFilter::KeysOnly, Backend::kForever);  // the click's move
  EXPECT_THROW(c.NextInput(InputFilter::KeysOnly, Backend::kForever), ScriptEnded);
}

// The script's player types at the script's times, and the keyboard takes each input in once it has
// come and the game reads: twenty keys typed at once while the game is busy all arrive, in order,
// though the keyboard holds fifteen.
TEST(Headless, AScriptTypingFasterThanTheGameReadsLosesNoKey) {
  HeadlessBackend b = Scripted("type abcdefghijklmnopqrst\n");
  b.Wait(1000);
  std::string typed;
  while (typed.size() < 20) {
    const std::optional<InputEvent> ev = b.NextInput(InputFilter::KeysOnly, b.NowMs());
    ASSERT_TRUE(ev) << "after " << typed;
    typed += static_cast<char>(ev->key.ch);
  }
  EXPECT_EQ(typed, "abcdefghijklmnopqrst");
}

// Clicks the game leaves waiting while it reads keys only fill the keyboard's queue as a real
// window's do: the sixteenth makes the oldest go, and a shot waiting for that click is taken all
// the same, the click being gone.
TEST(Headless, ClicksLeftWaitingKeepTheNewestFifteen) {
  const TempDir dir("clicks");
  std::string script = "click 1 1\nshot first\n";
  for (int x = 2; x <= 16; ++x) script += "click " + std::to_string(x) + " 1\n";
  script += "key x\n";
  HeadlessBackend b =
      Scripted(script, HeadlessBackend::Options{.mouse = true, .shots_dir = dir, .start_ticks = 0});
  int moves = 0;
  for (;;) {
    const std::optional<InputEvent> ev = b.NextInput(InputFilter::KeysOnly, Backend::kForever);
    ASSERT_TRUE(ev);
    if (ev->kind == InputEvent::Kind::Key) break;
    EXPECT_EQ(ev->kind, InputEvent::Kind::Motion);
    ++moves;
  }
  EXPECT_EQ(moves, 16) << "every click's move reaches the pointer";
  EXPECT_FALSE(b.NextInput(InputFilter::KeysOnly, b.NowMs()));
  EXPECT_TRUE(fs::exists(dir / "first.png")) << "the dropped click counts as read";
  std::vector<int> pressed;
  while (const std::optional<InputEvent> ev = b.NextInput(InputFilter::KeysAndPresses, b.NowMs()))
    pressed.push_back(ev->x);
  const std::vector<int> newest{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(pressed, newest);
}

// Every input carries the time the player made it, however long it waited in its queue; an answer
// pushed by a test is made a moment after the game first asks for that kind of input.
TEST(Headless, InputsCarryTheTimeThePlayerMadeThem) {
  HeadlessBackend b = Scripted("click 10 20\nwait 50\nkey x\n");
  b.Wait(300);  // the game is busy; both wait in their queues
  std::vector<InputEvent> got;
  for (int i = 0; i < 3; ++i) got.push_back(*b.NextInput(InputFilter::KeysAndPresses, 1000));
  EXPECT_EQ(got[0].kind, InputEvent::Kind::Motion);
  EXPECT_EQ(got[1].kind, InputEvent::Kind::Press);
  EXPECT_EQ(got[1].at, 0u);
  EXPECT_EQ(got[2].kind, InputEvent::Kind::Key);
  EXPECT_EQ(got[2].at, 50u);

  HeadlessBackend c;
  c.AnswerPress(30, 40);
  c.AnswerKey(KeyForChar('y'));
  c.Wait(200);
  // A keys-only wait does not ask for the press: the key is answered, a moment after it asks.
  std::optional<InputEvent> ev = c.NextInput(InputFilter::KeysOnly, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev->at, 200 + HeadlessBackend::kAnswerMs);
  EXPECT_EQ(c.NowMs(), ev->at);
  c.Wait(100);
  // The press's pointer move comes with the press, at the same moment.
  ev = c.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Motion);
  EXPECT_EQ(ev->at, 1300 + HeadlessBackend::kAnswerMs);
  ev = c.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, InputEvent::Kind::Press);
  EXPECT_EQ(ev->x, 30);
  EXPECT_EQ(ev->at, 1300 + HeadlessBackend::kAnswerMs);
}

TEST(Headless, TheClockSeedsTheTickCounter) {
  HeadlessBackend b = Scripted("clock 1000\n");
  EXPECT_EQ(b.Ticks(), 1000u);
  b.Wait(1000);
  EXPECT_EQ(b.Ticks(), 1018u);
  b.Tone(18, 10000);
  EXPECT_EQ(b.Ticks(), 1000u + MsToTicks(11000));
  EXPECT_EQ(MsToTicks(11000), 200u);
}

TEST(Headless, ShotsAndSnapsCatchTheScreenAsShown) {
  const TempDir dir("shots");
  HeadlessBackend b =
      Scripted("shot first\nkey a\nshot after-a\nsnap 250 quarter\nwait 1000\nkey b\nshot last\n",
               HeadlessBackend::Options{.mouse = true, .shots_dir = dir, .start_ticks = 0});
  Screen screen(b);
  screen.FillRect(4, 0, 0, 640, 350);
  ASSERT_TRUE(screen.NextInput(InputFilter::KeysOnly, Backend::kForever));  // 'a'
  EXPECT_TRUE(fs::exists(dir / "first.png"));
  EXPECT_FALSE(fs::exists(dir / "after-a.png")) << "only when the game asks for input again";
  screen.FillRect(2, 0, 0, 640, 350);
  screen.WaitMs(500);  // the snap at 250 comes during this wait
  EXPECT_TRUE(fs::exists(dir / "quarter.png"));
  EXPECT_FALSE(fs::exists(dir / "after-a.png"));
  ASSERT_TRUE(screen.NextInput(InputFilter::KeysOnly, Backend::kForever));  // 'b'
  EXPECT_TRUE(fs::exists(dir / "after-a.png"));
  EXPECT_THROW(screen.NextInput(InputFilter::KeysOnly, Backend::kForever), ScriptEnded);
  EXPECT_TRUE(fs::exists(dir / "last.png"));
  EXPECT_TRUE(fs::exists(dir / "end.png"));
  EXPECT_GT(fs::file_size(dir / "end.png"), 100u);
}

// The colour of one pixel of a PNG shot, as 0xRRGGBB.
uint32_t PngPixel(const fs::path& path, int x, int y) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0xFFFFFFFFu;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  uint32_t rgb = 0xFFFFFFFFu;
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_bytepp rows = png_get_rows(png, info);
    const png_bytep p = rows[y] + x * 3;
    rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgb;
}

TEST(Headless, AShotAfterAClickShowsTheScreenAfterTheGameTookTheClick) {
  const TempDir dir("click-shot");
  HeadlessBackend b =
      Scripted("click 10 10\nshot after-click\nkey a\n",
               HeadlessBackend::Options{.mouse = true, .shots_dir = dir, .start_ticks = 0});
  Screen screen(b);
  screen.FillRect(1, 0, 0, 640, 350);
  ASSERT_EQ(screen.NextInput(InputFilter::KeysAndPresses, Backend::kForever)->kind,
            Input::Kind::Press);
  EXPECT_FALSE(fs::exists(dir / "after-click.png"));
  screen.FillRect(4, 0, 0, 640, 350);  // what the game does with the click
  ASSERT_TRUE(screen.NextInput(InputFilter::KeysAndPresses, Backend::kForever));
  EXPECT_EQ(PngPixel(dir / "after-click.png", 100, 100), 0xAA0000u);
}

TEST(Headless, ShotsStillPendingAtTheEndShowTheLastScreen) {
  const TempDir dir("end-shot");
  HeadlessBackend b =
      Scripted("key a\nshot last\n",
               HeadlessBackend::Options{.mouse = true, .shots_dir = dir, .start_ticks = 0});
  {
    Screen screen(b);
    ASSERT_TRUE(screen.NextInput(InputFilter::KeysAndPresses, Backend::kForever));
    screen.FillRect(14, 0, 0, 640, 350);  // drawn, then the program ends without asking again
  }
  b.FlushShots();  // after the screen is gone
  EXPECT_EQ(PngPixel(dir / "last.png", 320, 175), 0xFFFF55u);
}

TEST(Headless, PaletteAndConsoleAreLogged) {
  HeadlessBackend b;
  b.Observer()->PaletteLoaded(EgaPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63});
  b.Console("ONE.\r\nTWO.\r\n");
  const std::vector<std::string> expected{"0 palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63",
                                          "0 console ONE.", "0 console TWO."};
  EXPECT_EQ(b.Log(), expected);
}

}  // namespace
}  // namespace talvo
