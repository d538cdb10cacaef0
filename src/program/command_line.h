// The desktop program's command line, read the GNU way: long options only, each may be shortened
// to any prefix that names it alone, a value after a space or after "=", "--" ends the options, and
// the program takes no other arguments. A bad command line is one error line naming what is wrong;
// the program then prints the usage and exits 2, touching nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talvo {

// The window sizes --window takes: from the window's smallest size to what no display comes near.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 240;
inline constexpr int kMaxWindowSide = 16384;

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  std::string
      error;  // kError: the one line that says what is wrong, "talvo: ..." without a newline

  std::optional<std::filesystem::path> data_dir;  // --data-dir DIR, as given
  bool fullscreen = false;                        // --fullscreen
  int window_width = 0;                           // --window WxH; 0 when not given
  int window_height = 0;
};

// Reads the arguments after the program's name. Every option is read first; then an error wins,
// then --help, then --version. Given several times, an option's last value counts.
CommandLine ParseCommandLine(std::span<const std::string_view> args);
CommandLine ParseCommandLine(int argc, const char* const* argv);

// To play, the folder --data-dir names must be there, and be a folder (a link to one counts):
// otherwise the command line is an error naming what is wrong ("talvo: invalid data folder 'DIR'
// (no such folder)", "(not a folder)", or the system's word, as "(permission denied)"). Only
// looks. --help and --version play nothing and stay as they are (--help names the folder given),
// as does a line without --data-dir or one that is an error already.
void CheckDataDir(CommandLine& line);

// "WxH" as two whole numbers within the bounds above; nullopt for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text);

// The usage line, and the line after an error that points to --help (each without a newline).
inline constexpr std::string_view kUsageLine =
    "Usage: talvo [--data-dir DIR] [--fullscreen] [--window WxH]";
inline constexpr std::string_view kTryHelpLine = "Try 'talvo --help' for more information.";

// What --version prints, and what --help prints given the line that names the data folder in use;
// every line ended.
std::string VersionText();
std::string HelpText(std::string_view data_folder);

}  // namespace talvo
