// Which inputs a screen takes: a press (a click, or a key that chooses in a wait for a choice) is
// taken however soon after its screen was shown, unless it was made before that, or it is the
// second press of a double press whose first ended the screen before. Keys that only move the
// pointer, and keys read as typed, are type-ahead. Each case is a timeline: the player's inputs (in
// talvo-headless's script language, with their times) against what the game does (shows screens,
// is busy, waits), and what came of every input the game read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/screen/screen.h"

namespace talvo {
namespace {

// What the game does, in order.
struct Step {
  enum Kind {
    Show,        // a new screen drawn and shown now
    ShowWindow,  // a message window shown now (it takes no key made before it)
    Busy,        // the game draws or sounds for `ms` without reading input
    Choice,      // a wait for a choice (keys and presses) until an input is taken
    Typed,       // a read of keys as typed until one is taken
  };
  Kind kind;
  uint64_t ms = 0;
};

// The rule of a desktop with other double-click settings.
class SlowDoubleClicks : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  DoubleClick DoubleClickRule() override { return {900, 2, 2}; }
};

// "took EVENT" or "left EVENT" for every key and press read, in order, with the time it was read.
std::vector<std::string> Outcomes(HeadlessBackend& backend, const std::vector<Step>& steps) {
  Screen screen(backend);
  try {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::Show:
        case Step::ShowWindow:
          screen.FillRect(static_cast<int>(backend.NowMs() % 15), 0, 0, 640, 350);  // drawn
          screen.NewScreen(step.kind == Step::ShowWindow ? Screen::TypeAhead::Drop
                                                         : Screen::TypeAhead::Keep);
          screen.Present();
          break;
        case Step::Busy:
          backend.Advance(step.ms);
          break;
        case Step::Choice:
          screen.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
          break;
        case Step::Typed:
          screen.NextInput(InputFilter::KeysOnly, Backend::kForever);
          break;
      }
    }
  } catch (const ScriptEnded&) {
    // The player's inputs ran out while the game waited.
  }
  std::vector<std::string> out;
  const std::vector<std::string>& log = backend.Log();
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string& line = log[i];
    const size_t at = line.find(" input ");
    if (at == std::string::npos || line.find(" input move ") != std::string::npos) continue;
    const bool left = i + 1 < log.size() && log[i + 1].find(" stale ") != std::string::npos;
    out.push_back(line.substr(0, at) + (left ? " left " : " took ") + line.substr(at + 7));
  }
  return out;
}

std::vector<std::string> Outcomes(const std::string& script, const std::vector<Step>& steps) {
  HeadlessBackend backend(ParseScript(script), {});
  return Outcomes(backend, steps);
}

using S = Step;
const Step kShow{S::Show}, kWindow{S::ShowWindow}, kChoice{S::Choice}, kTyped{S::Typed};
Step Busy(uint64_t ms) {
  return {S::Busy, ms};
}

TEST(Presses, MadeBeforeTheScreenWasShownAreLeftAloneAndEveryOneAfterItIsTaken) {
  const struct {
    const char* what;
    std::string script;
    std::vector<Step> steps;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"a click while the screen was drawn; the next one, 1 ms after it was shown",
       "wait 100\nclick 10 10\nwait 101\nclick 300 200\n",
       {Busy(200), kShow, kChoice},
       {"200 left click 10 10", "201 took click 300 200"}},
      {"a click at the very moment the screen is shown",
       "wait 200\nclick 10 10\nwait 300\nclick 300 200\n",
       {Busy(200), kShow, kChoice},
       {"200 left click 10 10", "500 took click 300 200"}},
      {"a quick player's click 300 ms after the screen came",
       "wait 1000\nclick 100 100\nwait 300\nclick 200 100\n",
       {kShow, kChoice, Busy(20), kShow, kChoice},
       {"1000 took click 100 100", "1300 took click 200 100"}},
      {"Enter and a hot key typed before the screen was shown choose nothing on it",
       "key Enter\nkey p\nwait 500\nkey q\n",
       {Busy(100), kShow, kChoice},
       {"100 left key 28 13", "100 left key 25 112", "500 took key 16 113"}},
      {"keys that only move the pointer are typed ahead",
       "key Tab\nkey Shift+Tab\nkey Down\nkey Home\nkey PgDn\nkey Backspace\n",
       {Busy(100), kShow, kChoice, kChoice, kChoice, kChoice, kChoice, kChoice},
       {"100 took key 15 9", "100 took key 15 0", "100 took key 80 0", "100 took key 71 0",
        "100 took key 81 0", "100 took key 14 8"}},
      {"keys read as typed are kept, Enter and Esc among them",
       "type ab\nkey Enter\nkey Esc\n",
       {Busy(100), kShow, kTyped, kTyped, kTyped, kTyped},
       {"100 took key 30 97", "100 took key 48 98", "100 took key 28 13", "100 took key 1 27"}},
      {"a message window takes no key made before it, not even Tab",
       "key Tab\nkey Esc\nwait 1000\nkey Esc\n",
       {Busy(100), kWindow, kChoice},
       {"100 left key 15 9", "100 left key 1 27", "1000 took key 1 27"}},
      {"keys typed into a screen already shown are taken, Enter among them",
       "wait 1000\nkey Right\nkey Enter\n",
       {kShow, kChoice, kChoice},
       {"1000 took key 77 0", "1000 took key 28 13"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Outcomes(c.script, c.steps), c.outcomes);
  }
}

TEST(Presses, TheSecondPressOfADoublePressOnTheScreenBeforeIsLeftAlone) {
  // The first press ends a screen; the game draws the next one for 20 ms and shows it.
  const std::vector<Step> kTwoScreens = {kShow, kChoice, Busy(20), kShow, kChoice};
  const struct {
    const char* what;
    std::string script;
    std::vector<Step> steps;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"a double click 150 ms apart",
       "wait 1000\nclick 243 148\nwait 150\nclick 243 148\n",
       kTwoScreens,
       {"1000 took click 243 148", "1150 left click 243 148"}},
      {"within the distance of a double click",
       "wait 1000\nclick 243 148\nwait 150\nclick 259 160\nwait 100\nclick 259 161\n",
       kTwoScreens,
       {"1000 took click 243 148", "1150 left click 259 160", "1250 took click 259 161"}},
      {"a triple click: the third goes the way of the second",
       "wait 1000\nclick 243 148\nwait 150\nclick 243 148\nwait 150\nclick 243 148\n"
       "wait 1000\nclick 243 148\n",
       kTwoScreens,
       {"1000 took click 243 148", "1150 left click 243 148", "1300 left click 243 148",
        "2300 took click 243 148"}},
      {"the second click after the double-click time",
       "wait 1000\nclick 243 148\nwait 500\nclick 243 148\n",
       kTwoScreens,
       {"1000 took click 243 148", "1500 took click 243 148"}},
      {"the other button",
       "wait 1000\nclick 243 148\nwait 150\nrclick 243 148\n",
       kTwoScreens,
       {"1000 took click 243 148", "1150 took rclick 243 148"}},
      {"Enter twice, 12 ms apart: the second is early as well",
       "wait 1000\nkey Enter\nwait 12\nkey Enter\nwait 1000\nkey Enter\n",
       kTwoScreens,
       {"1000 took key 28 13", "1020 left key 28 13", "2012 took key 28 13"}},
      {"Enter twice, 150 ms apart",
       "wait 1000\nkey Enter\nwait 150\nkey Enter\n",
       kTwoScreens,
       {"1000 took key 28 13", "1150 left key 28 13"}},
      {"Enter, another key, Enter: no double press",
       "wait 1000\nkey Enter\nwait 100\nkey Down\nwait 50\nkey Enter\n",
       {kShow, kChoice, Busy(20), kShow, kChoice, kChoice},
       {"1000 took key 28 13", "1100 took key 80 0", "1150 took key 28 13"}},
      {"a click, then Enter: no double press",
       "wait 1000\nclick 243 148\nwait 150\nkey Enter\n",
       kTwoScreens,
       {"1000 took click 243 148", "1150 took key 28 13"}},
      {"the Enter that stopped the song, then Enter on the menu",
       "wait 1000\nkey Enter\nwait 150\nkey Enter\nwait 1000\nkey Enter\n",
       {kShow, kTyped, Busy(20), kShow, kChoice},
       {"1000 took key 28 13", "1150 left key 28 13", "2150 took key 28 13"}},
      {"within one screen a double click is two presses",
       "wait 1000\nclick 243 148\nwait 150\nclick 243 148\n",
       {kShow, kChoice, kChoice},
       {"1000 took click 243 148", "1150 took click 243 148"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Outcomes(c.script, c.steps), c.outcomes);
  }
}

TEST(Presses, TheDoubleClickIsTheSystemsOwn) {
  // 900 ms and 2 pixels: a second click 600 ms after the first is its double at the same place,
  // and not 3 pixels away.
  SlowDoubleClicks backend(
      ParseScript("wait 1000\nclick 243 148\nwait 600\nclick 243 148\nwait 600\nclick 240 148\n"),
      {});
  EXPECT_EQ(Outcomes(backend, {kShow, kChoice, Busy(20), kShow, kChoice}),
            (std::vector<std::string>{"1000 took click 243 148", "1600 left click 243 148",
                                      "2200 took click 240 148"}));
}

}  // namespace
}  // namespace talvo
