// A program ended without warning (a web page closed, reloaded or put away while hidden) keeps what
// quitting keeps: the backend says so first (the script's `hide`), the game writes record 1 then, and
// goes on exactly as it would have. Whole games in this process, on the headless backend, from the
// scripts of this folder with `hide` lines added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "scenario_util.h"
#include "startup/startup.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

// The headless backend, noting the bankroll record 1 holds right after each keep.
class KeepNotingBackend : public HeadlessBackend {
 public:
  KeepNotingBackend(std::vector<ScriptItem> script, fs::path dir)
      : HeadlessBackend(std::move(script), {}), dir_(std::move(dir)) {}

  void SetKeepOnSuddenEnd(std::function<void()> keep) override {
    if (!keep) return HeadlessBackend::SetKeepOnSuddenEnd({});
    HeadlessBackend::SetKeepOnSuddenEnd([this, keep = std::move(keep)] {
      keep();
      kept.push_back({NowMs(), deal::ReadSettings(dir_).bankroll});
    });
  }

  struct Kept {
    uint64_t ms;
    double bankroll;
  };
  std::vector<Kept> kept;

 private:
  fs::path dir_;
};

struct Played {
  std::vector<std::string> log;  // without the "hide" lines
  std::string dat;               // TALVO.DAT as the game left it
  std::vector<KeepNotingBackend::Kept> kept;
};

class SuddenEndScenario : public ::testing::Test {
 protected:
  // The script in a fresh folder with the shipped files, a hide at each of `hides`.
  Played Play(const std::string& script, const std::vector<uint64_t>& hides) {
    fs::remove_all(dir_.path / "game");
    fs::create_directories(dir_.path / "game");
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      fs::copy_file(kBin / name, dir_.path / "game" / name);
    }
    std::vector<ScriptItem> items = Script(script);
    for (uint64_t at : hides) {
      ScriptItem hide;
      hide.kind = ScriptItem::Kind::Hide;
      hide.ms = at;
      items.push_back(hide);
    }
    KeepNotingBackend backend(std::move(items), dir_.path / "game");
    EXPECT_EQ(RunTalvo(backend, dir_.path / "game"), 0);
    Played played;
    int hidden = 0;
    for (const std::string& line : backend.Log()) {
      if (EventOf(line) == "hide") {
        ++hidden;
      } else {
        played.log.push_back(line);
      }
    }
    EXPECT_EQ(hidden, static_cast<int>(hides.size())) << "every hide came while the game ran";
    played.dat = ReadAll(dir_.path / "game" / "TALVO.DAT");
    played.kept = backend.kept;
    return played;
  }

  TempDir dir_{"sudden-end"};
};

// Hidden every 1.7 s of a whole deal (at every phase of its screens, tones and windows): each time
// record 1 holds the bankroll the screen shows then, $100.00 until the tickets are bought, $99.00
// until the banner shows the win, $201.00 from then on; and the game goes on as if nothing had
// happened, to the same log and the same TALVO.DAT.
TEST_F(SuddenEndScenario, AHiddenPageKeepsTheBankrollTheScreenShowsAndTheGameGoesOn) {
  const Played plain = Play("one_deal.script", {});
  std::vector<LogLine> log;
  for (const std::string& line : plain.log) {
    const size_t sp = line.find(' ');
    log.push_back({std::stoull(line.substr(0, sp)), line.substr(sp + 1)});
  }
  const size_t bought = Find(log, "input click 305 86");  // "2 Tickets"
  const size_t paid = Find(log, "tone 523 120");          // the fanfare's first note
  ASSERT_LT(paid, log.size());
  std::vector<uint64_t> hides;
  for (uint64_t at = log.front().ms + 1; at < log.back().ms; at += 1700) {
    if (at != log[bought].ms && at != log[paid].ms) hides.push_back(at);
  }
  ASSERT_GT(hides.size(), 40u);

  const Played hidden = Play("one_deal.script", hides);
  EXPECT_EQ(hidden.log, plain.log);
  EXPECT_EQ(hidden.dat, plain.dat);
  ASSERT_EQ(hidden.kept.size(), hides.size());
  for (const KeepNotingBackend::Kept& k : hidden.kept) {
    SCOPED_TRACE(testing::Message() << "hidden at " << k.ms);
    const double shown = k.ms < log[bought].ms ? 100 : k.ms < log[paid].ms ? 99 : 201;
    EXPECT_EQ(k.bankroll, shown);
  }
}

// Hidden while the colour schemes are browsed, saved and removed, the file moved to another
// record, its buffer holding a scheme not yet saved: the game goes on with all of it as it was.
TEST_F(SuddenEndScenario, AHiddenPageLeavesTheSchemeEditorsWorkAsItWas) {
  for (const char* script :
       {"save_then_browse.script", "remove_one_scheme.script", "save_then_random.script"}) {
    SCOPED_TRACE(script);
    const Played plain = Play(script, {});
    ASSERT_FALSE(plain.log.empty());
    const uint64_t end = std::stoull(plain.log.back().substr(0, plain.log.back().find(' ')));
    std::vector<uint64_t> hides;
    for (uint64_t at = 1; at < end; at += 250) hides.push_back(at);
    const Played hidden = Play(script, hides);
    EXPECT_EQ(hidden.log, plain.log);
    EXPECT_EQ(hidden.dat, plain.dat);
  }
}

}  // namespace
}  // namespace talvo
