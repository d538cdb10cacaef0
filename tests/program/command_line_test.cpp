// The desktop program's command line: what each command line asks for, or the one error line it
// gets (the program then prints the usage and exits 2).
#include "program/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

// The tables name only the fields a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace talvo {
namespace {

using Action = CommandLine::Action;
namespace fs = std::filesystem;

struct Case {
  std::vector<std::string_view> args;
  Action action = Action::kRun;
  std::string error;                    // kError: the whole line
  std::optional<std::string> data_dir;  // as given
  bool fullscreen = false;
  int width = 0, height = 0;
};

// What each case reads as; every field is compared, so an option never leaks into another.
void Check(const Case& c) {
  std::string shown;
  for (std::string_view a : c.args) shown += " [" + std::string(a) + "]";
  SCOPED_TRACE("talvo" + shown);
  const CommandLine got = ParseCommandLine(c.args);
  EXPECT_EQ(got.action, c.action);
  EXPECT_EQ(got.error, c.error);
  if (c.action == Action::kError) return;  // nothing else of a bad line is used
  EXPECT_EQ(got.data_dir.has_value(), c.data_dir.has_value());
  if (got.data_dir && c.data_dir) {
    EXPECT_EQ(got.data_dir->string(), *c.data_dir);
  }
  EXPECT_EQ(got.fullscreen, c.fullscreen);
  EXPECT_EQ(got.window_width, c.width);
  EXPECT_EQ(got.window_height, c.height);
}

TEST(CommandLineTest, WhatEachLineAsksFor) {
  const std::vector<Case> cases = {
      {.args = {}},  // a plain start, as before there were options
      {.args = {"--fullscreen"}, .fullscreen = true},
      {.args = {"--window", "1280x960"}, .width = 1280, .height = 960},
      {.args = {"--window=800x600"}, .width = 800, .height = 600},
      {.args = {"--window", "1024X768"}, .width = 1024, .height = 768},
      {.args = {"--window", "0800x0600"}, .width = 800, .height = 600},
      // The bounds themselves are sizes a window may have.
      {.args = {"--window", "320x240"}, .width = 320, .height = 240},
      {.args = {"--window", "16384x16384"}, .width = 16384, .height = 16384},
      {.args = {"--data-dir", "/srv/talvo"}, .data_dir = "/srv/talvo"},
      {.args = {"--data-dir=saves"}, .data_dir = "saves"},
      // A value after a space is taken whatever it looks like, as getopt takes it.
      {.args = {"--data-dir", "--fullscreen"}, .data_dir = "--fullscreen"},
      {.args = {"--data-dir", "a=b"}, .data_dir = "a=b"},
      {.args = {"--fullscreen", "--window", "800x600", "--data-dir", "d"},
       .data_dir = "d",
       .fullscreen = true,
       .width = 800,
       .height = 600},
      // The last of an option given twice counts.
      {.args = {"--window", "800x600", "--window=1024x768", "--data-dir=a", "--data-dir", "b"},
       .data_dir = "b",
       .width = 1024,
       .height = 768},
      // Any prefix that names one option alone.
      {.args = {"--full", "--w", "640x480", "--data=x"},
       .data_dir = "x",
       .fullscreen = true,
       .width = 640,
       .height = 480},
      // "--" ends the options; nothing may follow it.
      {.args = {"--fullscreen", "--"}, .fullscreen = true},
      {.args = {"--help"}, .action = Action::kHelp},
      {.args = {"--he"}, .action = Action::kHelp},
      {.args = {"--version"}, .action = Action::kVersion},
      // --help wins over --version wherever each stands; the other options are still read, so
      // that --help names the folder --data-dir chose.
      {.args = {"--version", "--help"}, .action = Action::kHelp},
      {.args = {"--help", "--version"}, .action = Action::kHelp},
      {.args = {"--help", "--data-dir", "elsewhere"},
       .action = Action::kHelp,
       .data_dir = "elsewhere"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(CommandLineTest, ErrorsNameWhatIsWrong) {
  auto error = [](std::vector<std::string_view> args, std::string line) {
    return Case{.args = std::move(args), .action = Action::kError, .error = std::move(line)};
  };
  const std::string expected_size = " (expected WxH, e.g. 1280x960)";
  const std::string bounds = " (from 320x240 to 16384x16384)";
  const std::vector<Case> cases = {
      error({"--foo"}, "talvo: unrecognized option '--foo'"),
      error({"--foo=bar"}, "talvo: unrecognized option '--foo=bar'"),
      error({"--=x"}, "talvo: unrecognized option '--=x'"),
      error({"--fullscreenx"}, "talvo: unrecognized option '--fullscreenx'"),
      error({"-f"}, "talvo: invalid option -- 'f'"),
      error({"-h"}, "talvo: invalid option -- 'h'"),
      error({"game"}, "talvo: extra operand 'game'"),
      error({"-"}, "talvo: extra operand '-'"),
      error({"--", "--fullscreen"}, "talvo: extra operand '--fullscreen'"),
      error({"--fullscreen=yes"}, "talvo: option '--fullscreen' doesn't allow an argument"),
      error({"--vers=1"}, "talvo: option '--version' doesn't allow an argument"),
      error({"--data-dir"}, "talvo: option '--data-dir' requires an argument"),
      error({"--fullscreen", "--window"}, "talvo: option '--window' requires an argument"),
      error({"--data-dir="}, "talvo: invalid data folder '' (expected a folder's path)"),
      error({"--window", "abc"}, "talvo: invalid window size 'abc'" + expected_size),
      error({"--window="}, "talvo: invalid window size ''" + expected_size),
      error({"--window", "800"}, "talvo: invalid window size '800'" + expected_size),
      error({"--window", "800x"}, "talvo: invalid window size '800x'" + expected_size),
      error({"--window", "x600"}, "talvo: invalid window size 'x600'" + expected_size),
      error({"--window", "800x600x2"}, "talvo: invalid window size '800x600x2'" + expected_size),
      error({"--window", "+800x600"}, "talvo: invalid window size '+800x600'" + expected_size),
      error({"--window", "800 x600"}, "talvo: invalid window size '800 x600'" + expected_size),
      error({"--window", "800.5x600"}, "talvo: invalid window size '800.5x600'" + expected_size),
      error({"--window", "319x240"}, "talvo: invalid window size '319x240'" + bounds),
      error({"--window", "320x239"}, "talvo: invalid window size '320x239'" + bounds),
      error({"--window", "16385x600"}, "talvo: invalid window size '16385x600'" + bounds),
      error({"--window", "0x0"}, "talvo: invalid window size '0x0'" + bounds),
      // A number no int holds is too large, not wrapped round into a size.
      error({"--window", "4294968096x600"}, "talvo: invalid window size '4294968096x600'" + bounds),
      // An error wins over --help and --version, before or after them; the first error is named.
      error({"--help", "--foo"}, "talvo: unrecognized option '--foo'"),
      error({"--bar", "--version"}, "talvo: unrecognized option '--bar'"),
      error({"--window", "1x1", "--foo"}, "talvo: invalid window size '1x1'" + bounds),
  };
  for (const Case& c : cases) Check(c);
}

// To play, --data-dir must name a folder that is there: anything else is a bad command line, and
// nothing is made. A link to a folder is a folder. --help and --version play nothing: they stand.
TEST(CommandLineTest, TheDataFolderMustBeAFolderThatIsThere) {
  TempDir dir("data-dir");
  const fs::path folder = dir.path / "saves", file = dir.path / "TALVO.DAT";
  fs::create_directory(folder);
  std::ofstream(file) << "x";
  fs::create_symlink(folder, dir.path / "to-saves");
  fs::create_symlink(dir.path / "gone", dir.path / "to-nothing");
  ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* wrong;  // what the error line says in its brackets; nullptr: the line stands
  };
  const std::string d = dir.path.string();
  const Case cases[] = {
      {"a folder", {"--data-dir", d + "/saves"}, nullptr},
      {"a link to a folder", {"--data-dir=" + d + "/to-saves"}, nullptr},
      {"a folder that is not there", {"--data-dir", d + "/nowhere"}, "no such folder"},
      {"a file", {"--data-dir", d + "/TALVO.DAT"}, "not a folder"},
      {"a FIFO, never opened", {"--data-dir", d + "/fifo"}, "not a folder"},
      {"through a file", {"--data-dir", d + "/TALVO.DAT/saves"}, "not a folder"},
      {"a link to nothing", {"--data-dir", d + "/to-nothing"}, "no such folder"},
      {"not there, with --help", {"--help", "--data-dir", d + "/nowhere"}, nullptr},
      {"not there, with --version", {"--data-dir", d + "/nowhere", "--version"}, nullptr},
      {"the last one given counts",
       {"--data-dir", d + "/nowhere", "--data-dir", d + "/saves"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string_view> args(c.args.begin(), c.args.end());
    CommandLine line = ParseCommandLine(args);
    const CommandLine parsed = line;
    CheckDataDir(line);
    if (c.wrong == nullptr) {
      EXPECT_EQ(line.action, parsed.action);
      EXPECT_EQ(line.error, "");
      continue;
    }
    EXPECT_EQ(line.action, Action::kError);
    EXPECT_EQ(line.error,
              "talvo: invalid data folder '" + line.data_dir->string() + "' (" + c.wrong + ")");
  }
  EXPECT_FALSE(fs::exists(dir.path / "nowhere")) << "nothing is made";
  // A line that is wrong already keeps its own error.
  CommandLine bad = ParseCommandLine(std::vector<std::string_view>{"--foo", "--data-dir", "/x/y"});
  CheckDataDir(bad);
  EXPECT_EQ(bad.error, "talvo: unrecognized option '--foo'");
}

// A folder we may not look into is named with the system's reason.
TEST(CommandLineTest, AFolderBehindOneWeMayNotEnterGivesTheSystemsReason) {
  TempDir dir("data-dir-closed");
  fs::create_directories(dir.path / "closed" / "saves");
  ASSERT_EQ(chmod((dir.path / "closed").c_str(), 0), 0);
  const std::string saves = (dir.path / "closed" / "saves").string();
  const int code = RunInChild([&] {
    if (!BecomeUnprivileged()) return kSkipExit;
    CommandLine line = ParseCommandLine(std::vector<std::string_view>{"--data-dir", saves});
    CheckDataDir(line);
    return line.error == "talvo: invalid data folder '" + saves + "' (permission denied)" ? 0 : 1;
  });
  chmod((dir.path / "closed").c_str(), 0755);
  if (code == kSkipExit) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 0);
}

TEST(CommandLineTest, ArgvSkipsTheProgramName) {
  const char* argv[] = {"/usr/games/talvo", "--window", "800x600", nullptr};
  const CommandLine got = ParseCommandLine(3, argv);
  EXPECT_EQ(got.action, Action::kRun);
  EXPECT_EQ(got.window_width, 800);
  EXPECT_EQ(ParseCommandLine(1, argv).action, Action::kRun);
}

TEST(CommandLineTest, VersionAndHelp) {
  const std::string version = VersionText();
  EXPECT_TRUE(version.starts_with("talvo 2.0.0\n")) << version;
  EXPECT_NE(version.find("Copyright"), std::string::npos);

  const std::string help = HelpText("/home/player/.local/share/talvo (installed)");
  EXPECT_TRUE(help.starts_with(std::string(kUsageLine) + "\n")) << help;
  for (const char* option : {"--data-dir DIR", "--fullscreen", "--window WxH", "--help",
                             "--version", "Alt+Enter", "Ctrl+T"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_NE(help.find("\nData folder: /home/player/.local/share/talvo (installed)\n"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace talvo
