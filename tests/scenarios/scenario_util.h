// What the whole-game scenarios share: where the programs and the scripts are, a fresh game folder
// with talvo-headless run on it, the program's log, its screenshots and the facts read from them,
// and the deal worked out: the card under a click, the cards the clock draws and what the tickets
// win by the payout table.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "golden_picture.h"
#include "payout_table.h"
#include "picture_facts.h"
#include "platform/headless/headless_backend.h"
#include "procs/random_numbers.h"
#include "procs/text_helpers.h"
#include "state/game.h"
#include "temp_dir.h"
#include "test_files.h"
#include "values/value_rules.h"

namespace talvo {

inline const std::filesystem::path kBin = TALVO_BIN_DIR;
inline const std::filesystem::path kScripts =
    std::filesystem::path(TALVO_SOURCE_DIR) / "tests" / "scenarios";

// --- The scripts ---------------------------------------------------------------------------------

inline std::vector<ScriptItem> Script(const std::string& name) {
  return ParseScript(ReadAll(kScripts / name));
}

// The tick count the script's `clock` line sets; none when it has no such line.
inline std::optional<uint32_t> ScriptClock(const std::string& name) {
  std::optional<uint32_t> ticks;
  for (const ScriptItem& item : Script(name)) {
    if (item.kind == ScriptItem::Kind::Clock) ticks = item.ticks;
  }
  return ticks;
}

// --- The log -------------------------------------------------------------------------------------

// A log line: its time and the event.
struct LogLine {
  uint64_t ms;
  std::string event;
};
inline std::vector<LogLine> ReadLog(const std::filesystem::path& p) {
  std::vector<LogLine> out;
  std::stringstream s(ReadAll(p));
  for (std::string line; std::getline(s, line);) {
    const size_t sp = line.find(' ');
    out.push_back({std::stoull(line.substr(0, sp)), line.substr(sp + 1)});
  }
  return out;
}

// The index of the first line from `from` on with that event; log.size() when there is none.
inline size_t Find(const std::vector<LogLine>& log, const std::string& event, size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].event == event) return i;
  }
  return log.size();
}

// --- The deal ------------------------------------------------------------------------------------

// The card under a click of the picker's grid: columns at x 75, 156, 237, 318, rows 14 pixels
// apart from y 20.
inline int16_t CardAt(int x, int y) {
  const int suit = x >= 318 ? 3 : x >= 237 ? 2 : x >= 156 ? 1 : 0;
  return static_cast<int16_t>(13 * suit + (y - 20) / 14 + 1);
}

// The four cards drawn: the clock's tick count at the draw (the script's clock and the time since
// the start) seeds the draw's source, and each suit's rank is drawn from 0 to 60 until it is 1 to
// 13.
inline std::array<int16_t, 4> DrawnCards(uint32_t clock, uint64_t draw_ms) {
  uint64_t state = DrawSeed(clock + MsToTicks(draw_ms));
  std::array<int16_t, 4> drawn{};
  for (int suit = 0; suit < 4; ++suit) {
    uint16_t rank = 0;
    while (rank == 0 || rank >= 14) rank = NextUniformUpTo(state, 60);
    drawn[suit] = static_cast<int16_t>(rank + 13 * suit);
  }
  return drawn;
}

// What the tickets (their picks in suit order) won, each by the payout table for its matching
// suits.
inline double Winnings(const std::vector<std::array<int16_t, 4>>& tickets,
                       const std::array<int16_t, 4>& drawn, double wager) {
  double won = 0;
  for (const auto& ticket : tickets) {
    int m = 0;
    for (int i = 0; i < 4; ++i) m += ticket[i] == drawn[i];
    won += TicketPays(m, wager, static_cast<int>(tickets.size()));
  }
  return won;
}

// --- Shots ---------------------------------------------------------------------------------------

// A PNG shot as 8-bit RGB.
struct Shot {
  std::vector<uint8_t> rgb;
  bool ok = false;
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
inline Shot ReadShot(const std::filesystem::path& p) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return shot;
  }
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  shot.ok = png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
  return shot;
}

inline bool SameColor(const Rgb& a, const Rgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The pixels of the box (with `inside` false: outside it) in which two shots differ.
inline int Differing(const Shot& a, const Shot& b, const deal::Box& box, bool inside = true) {
  return deal::CountPixels(box, inside,
                           [&](int x, int y) { return !SameColor(a.at(x, y), b.at(x, y)); });
}

// A shot's colours, for the facts read from a picture; and the colour a palette entry shows in a
// shot (the default scheme's palette unless told).
inline facts::ColorAt ColorsOf(const Shot& shot) {
  return [&shot](int x, int y) { return facts::RgbNumber(shot.at(x, y)); };
}
inline int Shown(int index, const EgaPalette& palette = deal::kDefaultSchemePalette) {
  return facts::Shows(palette, index);
}
// A shot's colours one pixel at a time, for the golden pictures.
inline std::function<Rgb(int, int)> RgbOf(const Shot& shot) {
  return [&shot](int x, int y) { return shot.at(x, y); };
}

// The money display's text for the bankroll: "You Have $1,234.50", the commas from $1,000.00 on.
inline Text MoneyText(double bankroll) {
  return Text("You Have ") + ValueToText(bankroll, NumberKind::Real, 2,
                                         bankroll > 999.99 ? kTextMoney | kTextComma : kTextMoney);
}

// The pixels of the shot's money display that do not show the bankroll as they should.
inline int MoneyDiffering(const Shot& shot, double bankroll) {
  return facts::MoneyMisses(ColorsOf(shot), MoneyText(bankroll).view(), Shown(0), Shown(8));
}

// --- The fixture ---------------------------------------------------------------------------------

// A game folder of the test's own with the shipped TALVO.DAT and TALVO.SNG, and talvo-headless run
// on it. Each run keeps its log, its shots and what it wrote to stderr under a name of its own.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshGame(); }

  // The game's folder with the shipped files, and nothing else; both given a time long past
  // (deal::AgeDataFiles), so that a save shows in TALVO.DAT's.
  virtual void FreshGame() {
    std::filesystem::remove_all(dir_.path);
    std::filesystem::create_directories(GameDir());
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      std::filesystem::copy_file(kBin / name, GameDir() / name);
    }
    aged_ = deal::AgeDataFiles(GameDir());
    dat_before_ = ReadAll(Dat());
  }

  // Runs a script of this folder on the game's folder; gives the exit code.
  int Run(const std::string& script, const std::string& run = "first") {
    return RunFile(kScripts / script, run);
  }
  // The same for a script the test writes.
  int RunText(const std::string& text, const std::string& run) {
    const std::filesystem::path script = dir_ / (run + ".script");
    std::ofstream(script) << text;
    return RunFile(script, run);
  }
  int RunFile(const std::filesystem::path& script, const std::string& run) {
    const std::string cmd = (kBin / "talvo-headless").string() + " --log " +
                            (dir_ / (run + ".log")).string() + " --shots " + (dir_ / run).string() +
                            " " + GameDir().string() + " " + script.string() + " 2>" +
                            (dir_ / (run + ".err")).string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors(const std::string& run = "first") const {
    return ReadAll(dir_ / (run + ".err"));
  }
  std::vector<LogLine> FullLog(const std::string& run = "first") const {
    return ReadLog(dir_ / (run + ".log"));
  }
  std::filesystem::path ShotFile(const std::string& name, const std::string& run = "first") const {
    return dir_ / run / (name + ".png");
  }
  Shot ShotOf(const std::string& name, const std::string& run = "first") const {
    Shot shot = ReadShot(ShotFile(name, run));
    EXPECT_TRUE(shot.ok) << name;
    return shot;
  }
  std::filesystem::path GameDir() const { return dir_ / "game"; }
  std::filesystem::path Dat() const { return GameDir() / "TALVO.DAT"; }

  TempDir dir_{"scenario"};
  std::string dat_before_;  // the shipped TALVO.DAT
  std::time_t aged_ = 0;    // when FreshGame gave the files their old time
};

}  // namespace talvo
