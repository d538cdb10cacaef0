// talvo-headless, the program as a test drives it: command line, script errors, the log and shots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "platform/records/layouts.h"
#include "platform/records/record_file.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = TALVO_BIN_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "game"); }

  // Runs talvo-headless with the arguments; returns its exit code.
  int Run(const std::string& args, const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    const std::string cmd =
        (kBin / "talvo-headless").string() + " " + args + " 2>" + (dir_ / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Args(const std::string& extra = "") const {
    return extra + " --log " + (dir_ / "log.txt").string() + " --shots " +
           (dir_ / "shots").string() + " " + (dir_ / "game").string() + " " +
           (dir_ / "script.txt").string();
  }
  void CopyShippedData() {
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      fs::copy_file(kBin / name, dir_ / "game" / name, fs::copy_options::overwrite_existing);
    }
  }

  TempDir dir_{"harness"};
};

TEST_F(HarnessTest, ABadScriptNamesItsLineAndExitsTwo) {
  EXPECT_EQ(Run(Args(), "key Enter\n# fine\nfrob 3\n"), 2);
  const std::string err = ReadAll(dir_ / "stderr.txt");
  EXPECT_NE(err.find("script.txt:3: unknown command: frob"), std::string::npos) << err;
  EXPECT_EQ(Run(Args(), "stop now\n"), 2);
  EXPECT_NE(ReadAll(dir_ / "stderr.txt").find("script.txt:1: usage: stop"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "log.txt") && !ReadAll(dir_ / "log.txt").empty());
}

TEST_F(HarnessTest, ABadCommandLineExitsTwo) {
  EXPECT_EQ(Run("--frob " + (dir_ / "game").string() + " x", ""), 2);
  EXPECT_EQ(Run((dir_ / "nowhere").string() + " " + (dir_ / "script.txt").string(), ""), 2);
  EXPECT_EQ(Run((dir_ / "game").string(), ""), 2);
}

TEST_F(HarnessTest, MissingFilesRunInVirtualTimeWithTheirLogAndShots) {
  ASSERT_EQ(Run(Args(), "snap 1000 sorry-sng\nsnap 6500 sorry-dat\n"), 0);
  const std::vector<std::string> log = Lines(ReadAll(dir_ / "log.txt"));
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log.front(), "0 palette 0 48 63 14 4 5 6 7 56 57 58 59 60 61 62 63");
  EXPECT_EQ(log[1], "0 tone 200 200");
  EXPECT_EQ(log[2], "200 tone 100 300");
  EXPECT_EQ(log[3], "500 wait 5000");
  EXPECT_EQ(log.back(), "11000 exit 0");
  EXPECT_EQ(log[log.size() - 2], "11000 palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63");
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "sorry-sng.png"));
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "sorry-dat.png"));
  EXPECT_NE(ReadAll(dir_ / "shots" / "sorry-sng.png"), ReadAll(dir_ / "shots" / "sorry-dat.png"));
  EXPECT_FALSE(fs::exists(dir_ / "game" / "TALVO.DAT"));
}

TEST_F(HarnessTest, TheShippedFilesLoadAndQuittingAtOnceKeepsThem) {
  CopyShippedData();
  const std::string dat = ReadAll(dir_ / "game" / "TALVO.DAT");
  // "Play Game" on the welcome screen, Esc on the opening's help and at once on the first card
  // back, Esc on the betting menu's help; then Quit on the first betting menu. Each input comes a
  // second after the one before, when the screen it acts on has been shown.
  ASSERT_EQ(Run(Args(),
                "wait 1000\nclick 322 253\nwait 1000\nkey Esc\nkey Esc\nwait 1000\nkey Esc\n"
                "wait 1000\nclick 305 182\n"),
            0);
  const std::vector<std::string> log = Lines(ReadAll(dir_ / "log.txt"));
  EXPECT_EQ(log,
            (std::vector<std::string>{
                "0 palette 0 42 14 14 4 0 63 63 27 63 0 63 42 14 62 63",  // the default scheme
                "1000 input move 322 253",
                "1000 input click 322 253",
                "1000 tone 0 10",  // "Play Game": the click before any screen set its pitch
                "2000 input key 1 27",
                "2000 tone 500 10",     // the help window's close
                "2010 input key 1 27",  // typed with it: the opening stops on its first card back
                "2010 tone 100 10",     // the four cards laid face down, a click each
                "2020 tone 100 10",
                "2030 tone 100 10",
                "2040 tone 100 10",
                "3000 input key 1 27",  // the betting menu's help window
                "3000 tone 500 10",
                "4000 input move 305 182",
                "4000 input click 305 182",
                "4000 tone 500 10",  // the menu's click
                "4010 palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63",
                "4010 exit 0",
            }));
  EXPECT_EQ(ReadAll(dir_ / "game" / "TALVO.DAT"), dat) << "the same record 1 written back";
}

// A script through a pipe, which cannot be read twice, is read into memory first: the run is the
// one its file gives (a script line that comes last and counts at once, the clock, included).
TEST_F(HarnessTest, AScriptThroughAPipePlaysAsItsFile) {
  CopyShippedData();
  const std::string script =
      "wait 1000\nclick 322 253\nwait 1000\nkey Esc\nkey Esc\nwait 1000\nkey Esc\n"
      "wait 1000\nclick 305 182\nclock 99\n";
  ASSERT_EQ(Run(Args(), script), 0);
  const std::string from_file = ReadAll(dir_ / "log.txt");
  CopyShippedData();
  const std::string piped =
      "cat " + (dir_ / "script.txt").string() + " | " + (kBin / "talvo-headless").string() +
      " --log " + (dir_ / "log.txt").string() + " " + (dir_ / "game").string() + " /dev/stdin";
  const int status = std::system(piped.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(dir_ / "log.txt"), from_file);
  EXPECT_GT(Lines(from_file).size(), 10u);
}

TEST_F(HarnessTest, WithNothingToPressTheScriptRunsOutOnTheWelcomeScreen) {
  CopyShippedData();
  const std::string dat = ReadAll(dir_ / "game" / "TALVO.DAT");
  ASSERT_EQ(Run(Args(), "# nothing to press\n"), 3);
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "end.png"));
  EXPECT_EQ(ReadAll(dir_ / "game" / "TALVO.DAT"), dat) << "nothing is saved";
}

// Record 1 of the game's TALVO.DAT: its bankroll and its help setting.
struct Settings {
  double bankroll = -1;
  int help = -1;
};
Settings ReadSettings(const fs::path& dat) {
  RecordFile file;
  Settings settings;
  if (file.Open(dat, SettingsLayout()) != kRecordDone) return settings;
  file.MoveFirst();
  file.Reload();
  settings.bankroll = file.GetReal(kFieldSre);
  settings.help = file.GetInt(kFieldHelp);
  return settings;
}

// Wherever the game waits for the player when the script runs out, the run ends there with exit 3,
// end.png and nothing saved, also where the wait has a timer in it (the name editor's blinking bar)
// and never ends by itself. The run ends as a killed game does: TALVO.DAT holds what the game saved
// as it went (the welcome screen's switch of help, a deal's payout) and nothing after that, so the
// card picker's tickets, paid for since, are not in it.
TEST_F(HarnessTest, AScriptThatRunsOutEndsTheRunWhereverTheGameWaits) {
  // Help off, "Play Game", Esc at once on the first card back: the betting menu.
  const std::string menu = "wait 1000\nclick 322 229\nclick 322 253\nkey Esc\nwait 1000\n";
  // "$.25" and "1 Ticket" from $100.00: what the file may hold once the ticket is paid out (it wins
  // 0, 1.25, 6.25, 62.5 or 6250).
  const std::vector<double> before_any_deal = {100};
  const std::vector<double> after_the_deal = {99.75, 101, 106, 162.25, 6349.75};
  const struct {
    const char* where;
    std::string script;
    const std::vector<double>& kept;  // the bankroll record 1 may hold
  } cases[] = {
      {"the betting menu", menu, before_any_deal},
      {"the card picker", menu + "click 203 62\nclick 305 62\n", before_any_deal},
      {"the results' banner",
       menu + "click 203 62\nclick 305 62\nwait 1000\nclick 80 25\n"
              "click 161 39\nclick 242 53\nclick 323 67\nkey Ctrl+T\n",
       after_the_deal},
      {"the options screen", menu + "click 203 182\n", before_any_deal},
      {"the name editor", menu + "click 203 182\nwait 1000\nclick 547 300\ntype Abc\n",
       before_any_deal},
      {"the colour editor", menu + "click 203 182\nwait 1000\nclick 359 263\n", before_any_deal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    fs::remove_all(dir_ / "shots");
    CopyShippedData();
    const std::string dat = ReadAll(dir_ / "game" / "TALVO.DAT");
    ASSERT_EQ(Run(Args(), c.script), 3);
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "end.png"));
    const Settings kept = ReadSettings(dir_ / "game" / "TALVO.DAT");
    EXPECT_EQ(kept.help, 1) << "the welcome screen's switch was saved as it was made";
    EXPECT_NE(std::find(c.kept.begin(), c.kept.end(), kept.bankroll), c.kept.end())
        << "record 1 holds $" << kept.bankroll << ": the last save along the way, nothing after";
    EXPECT_EQ(ReadAll(dir_ / "game" / "TALVO.DAT").size(), dat.size()) << "no scheme was saved";
    const std::vector<std::string> log = Lines(ReadAll(dir_ / "log.txt"));
    ASSERT_FALSE(log.empty());
    const uint64_t end_ms = std::stoull(log.back().substr(0, log.back().find(' ')));
    EXPECT_EQ(log.back().substr(log.back().find(' ') + 1), "exit 3");
    EXPECT_LT(end_ms, 120000u) << "within two minutes of virtual time";
  }
}

// The script's `stop`: once every input before it has been taken, the program stops itself where
// the game next waits for input, and goes on when it is let go on. A SIGTERM sent while it is
// stopped is its next event: the game saves what it has (the help switched off by the click before
// the stop) and ends, and the click after the stop is never taken.
TEST_F(HarnessTest, StopStopsTheProgramWhereTheGameWaitsNext) {
  CopyShippedData();
  std::ofstream(dir_ / "script.txt")
      << "wait 1000\nclick 322 229\nstop\nwait 1000\nclick 322 253\n";
  const pid_t pid =
      StartProgram({(kBin / "talvo-headless").string(), "--log", (dir_ / "log.txt").string(),
                    (dir_ / "game").string(), (dir_ / "script.txt").string()},
                   dir_ / "stderr.txt");
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(WaitUntilStopped(pid, 60, &code)) << "it ended with " << code;
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  EXPECT_EQ(WaitForExit(pid, 60), 0);
  std::vector<std::string> log = Lines(ReadAll(dir_ / "log.txt"));
  ASSERT_GE(log.size(), 4u);
  for (std::string& line : log) line = line.substr(line.find(' ') + 1);
  EXPECT_EQ(log[1], "input move 322 229");
  EXPECT_EQ(log[2], "input click 322 229");
  const auto stop = std::find(log.begin(), log.end(), "stop");
  ASSERT_NE(stop, log.end());
  EXPECT_EQ(std::count_if(stop, log.end(),
                          [](const std::string& line) { return line.starts_with("input"); }),
            0)
      << "an input taken after the stop";
  EXPECT_EQ(log.back(), "exit 0");
  RecordFile dat;
  ASSERT_EQ(dat.Open(dir_ / "game" / "TALVO.DAT", SettingsLayout()), kRecordDone);
  dat.Reload();
  EXPECT_EQ(dat.GetInt(kFieldHelp), 1) << "the help switched off before the stop is saved";
}

TEST_F(HarnessTest, TheShippedDataFilesAreWhatTheGameExpects) {
  RecordFile dat;
  ASSERT_EQ(dat.Open(kBin / "TALVO.DAT", SettingsLayout()), kRecordDone);
  EXPECT_EQ(dat.Count(), 5);
  dat.MoveFirst();
  dat.Reload();
  EXPECT_EQ(dat.GetReal(kFieldSre), 100.0);
  EXPECT_EQ(dat.GetInt(kFieldSound), 0);
  EXPECT_EQ(dat.GetInt(kFieldHelp), 0);
  for (int r = 1; r <= 5; ++r) {
    dat.MoveTo(r);
    dat.Reload();
    EXPECT_FALSE(dat.GetText(kFieldCName).empty()) << "record " << r << " is a named scheme";
    for (int i = 0; i < 5; ++i) {
      const int v = dat.GetInt(kFieldCNum, i);
      EXPECT_TRUE(v >= 0 && v <= 63) << "record " << r << " value " << i;
    }
  }
  RecordFile sng;
  ASSERT_EQ(sng.Open(kBin / "TALVO.SNG", SongLayout()), kRecordDone);
  EXPECT_GE(sng.Count(), 142);
  for (int r = 1; r <= sng.Count(); ++r) {
    sng.MoveTo(r);
    sng.Reload();
    EXPECT_GT(sng.GetInt(kFieldDuration), 0) << "note " << r;
    EXPECT_GE(sng.GetInt(kFieldFreq), 0) << "note " << r;
  }
}

}  // namespace
}  // namespace talvo
