/*
 * Turns the program's arguments into a CommandLine value, checks the data folder named in it and
 * builds the version and help texts. The argc/argv form of ParseCommandLine hands its arguments to
 * the span form, which looks each option up in kOptions and passes window sizes to
 * ParseWindowSize. Errors come back as data, built by Fail; nothing here prints or exits.
 * CheckDataDir is a separate step for after the parse, since it asks the file system.
 */
#include "program/command_line.h"

#include <array>
#include <cctype>
#include <charconv>
#include <system_error>
#include <vector>

#ifndef TALVO_VERSION
// Must be a string literal: VersionText joins it to its neighbours by literal concatenation.
#define TALVO_VERSION "0.0.0"
#endif

namespace talvo {

namespace {

enum class Option { kHelp, kVersion, kDataDir, kFullscreen, kWindow };

struct OptionName {
  std::string_view name;  // without the dashes
  Option option;
  // True demands a value, after '=' or as the next argument; false makes '=value' an error.
  bool takes_value;
};

// The names begin with five different letters, so one letter is enough: --w means --window. A new
// name that shares a first letter makes the shorter forms ambiguous.
constexpr std::array<OptionName, 5> kOptions{{
    {"help", Option::kHelp, false},
    {"version", Option::kVersion, false},
    {"data-dir", Option::kDataDir, true},
    {"fullscreen", Option::kFullscreen, false},
    {"window", Option::kWindow, true},
}};

// Starts from a fresh CommandLine, so options read before the error are dropped.
CommandLine Fail(std::string line) {
  CommandLine result;
  result.action = CommandLine::Action::kError;
  result.error = "talvo: " + std::move(line);
  return result;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// One whole number of digits alone, no sign, no spaces; any number of digits (one past the largest
// side for a number an int cannot hold).
std::optional<int> Side(std::string_view digits) {
  if (!AllDigits(digits)) return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Nine digits always fit a 32-bit int, so the conversion below cannot overflow. Leading zeros
  // are gone by now and do not count: 0000001280 is 1280.
  if (digits.size() > 9) return kMaxWindowSide + 1;
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// Splits at the first x of either case. A second one lands in the height and fails its digit test,
// so 1280x960x2 gives nothing, as does a missing side.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = Side(text.substr(0, x));
  const auto h = Side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  if (*w < kMinWindowWidth || *h < kMinWindowHeight || *w > kMaxWindowSide || *h > kMaxWindowSide)
    return std::nullopt;
  return std::pair{*w, *h};
}

// Stops at the first error. A repeated option overwrites the earlier value, so the last --window
// counts.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine result;
  bool help = false, version = false;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // No operands are accepted: a lone dash, an empty argument and whatever follows "--" all end
    // here.
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      return Fail("extra operand '" + std::string(arg) + "'");
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // Only the first letter is reported: -help complains about 'h'.
    if (!arg.starts_with("--")) {
      return Fail("invalid option -- '" + std::string(arg.substr(1, 1)) + "'");
    }
    // "--name" or "--name=value"; the name may be any prefix that names one option alone.
    const size_t equals = arg.find('=');
    // The two dashes count in the position of '=': in --window=1280x960 it is 8, so the name is 6
    // characters long.
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    std::vector<const OptionName*> matches;
    for (const OptionName& o : kOptions) {
      // An exact name discards the prefix matches gathered so far, so a name that also begins a
      // longer one can still be chosen.
      if (o.name == name) {
        matches.assign(1, &o);
        break;
      }
      if (o.name.starts_with(name)) matches.push_back(&o);
    }
    // An empty name, as in --=x, is a prefix of every option, so it is refused here before it
    // could be called ambiguous.
    if (matches.empty() || name.empty())
      return Fail("unrecognized option '" + std::string(arg) + "'");
    if (matches.size() > 1) {
      std::string line = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
      for (const OptionName* o : matches) line += " '--" + std::string(o->name) + "'";
      return Fail(line);
    }
    const OptionName& option = *matches.front();
    const std::string full = "--" + std::string(option.name);
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!option.takes_value) return Fail("option '" + full + "' doesn't allow an argument");
      value = arg.substr(equals + 1);
    } else if (option.takes_value) {
      if (i + 1 >= args.size()) return Fail("option '" + full + "' requires an argument");
      // The next argument is taken whatever it looks like: --data-dir --help names a folder called
      // --help.
      value = args[++i];
    }
    switch (option.option) {
      case Option::kHelp:
        help = true;
        break;
      case Option::kVersion:
        version = true;
        break;
      case Option::kFullscreen:
        result.fullscreen = true;
        break;
      case Option::kDataDir:
        if (value.empty()) return Fail("invalid data folder '' (expected a folder's path)");
        result.data_dir = std::filesystem::path(value);
        break;
      case Option::kWindow: {
        const auto size = ParseWindowSize(value);
        if (!size) {
          // Well formed but too small or too large, or not WxH at all.
          const size_t x = value.find_first_of("xX");
          // Chooses the hint: 99999999999x960 is well formed and gets the allowed range, 1280x
          // gets the expected form.
          const bool formed = x != std::string_view::npos && AllDigits(value.substr(0, x)) &&
                              AllDigits(value.substr(x + 1));
          return Fail("invalid window size '" + std::string(value) + "' " +
                      (formed ? "(from " + std::to_string(kMinWindowWidth) + "x" +
                                    std::to_string(kMinWindowHeight) + " to " +
                                    std::to_string(kMaxWindowSide) + "x" +
                                    std::to_string(kMaxWindowSide) + ")"
                              : std::string("(expected WxH, e.g. 1280x960)")));
        }
        result.window_width = size->first;
        result.window_height = size->second;
        break;
      }
    }
  }
  // Decided after the loop, so a bad argument following --help is still an error. Help wins over
  // version.
  if (help) {
    result.action = CommandLine::Action::kHelp;
  } else if (version) {
    result.action = CommandLine::Action::kVersion;
  }
  return result;
}

void CheckDataDir(CommandLine& line) {
  if (line.action != CommandLine::Action::kRun || !line.data_dir) return;
  // With an error_code the query reports failure here instead of throwing, and the reason can go
  // into the message.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(*line.data_dir, ec);
  std::string what;
  if (ec == std::errc::no_such_file_or_directory) {
    what = "no such folder";
  } else if (ec == std::errc::not_a_directory) {
    what = "not a folder";  // a file on the way to it
  } else if (ec) {
    what = ec.message();
    // Lower case suits the parentheses. The cast is needed because tolower is undefined for
    // negative char values.
    if (!what.empty())
      what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
  } else if (!std::filesystem::is_directory(status)) {
    what = "not a folder";
  } else {
    return;
  }
  const CommandLine failed =
      Fail("invalid data folder '" + line.data_dir->string() + "' (" + what + ")");
  // Only these two fields change; the parsed options stay in the line.
  line.action = failed.action;
  line.error = failed.error;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to skip the program's name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(args);
}

std::string VersionText() {
  // The welcome screen's own words for the game, and what the fonts it is drawn in came from.
  return "talvo " TALVO_VERSION
         "\n"
         "Copyright (C) 1993, 2026 KVL Software. All rights reserved.\n"
         "The fonts are made from freely licensed fonts and keep their own licences.\n";
}

// The options are listed by hand, not taken from kOptions, so a change there must be repeated
// here. The folder goes last, just as the caller gives it.
std::string HelpText(std::string_view data_folder) {
  std::string text;
  text += kUsageLine;
  text +=
      "\n"
      "Talvo, a card lottery: buy one to five tickets, pick a card of each suit on every ticket,\n"
      "and four cards are drawn, one of each suit; each ticket pays by the suits it matched.\n"
      "\n"
      "Options:\n"
      "  --data-dir DIR  keep TALVO.DAT and TALVO.SNG in DIR (used as it is: never made or "
      "filled)\n"
      "  --fullscreen    start full screen\n"
      "  --window WxH    start in a window of W x H pixels (e.g. 1280x960)\n"
      "  --help          print this help and exit\n"
      "  --version       print the version and exit\n"
      "\n"
      "Keys:\n"
      "  Tab, Shift+Tab, arrow keys     go from button to button, or card to card\n"
      "  mouse, Enter, Space            choose a button or a card\n"
      "  Ctrl+T                         complete a ticket once all four suits are picked\n"
      "  Esc, Enter                     cut the opening short, stop the win fanfare\n"
      "  Alt+Enter                      full screen on and off\n"
      "  Ctrl+F5                        a screenshot, into the data folder's screenshots folder\n"
      "Closing the window keeps the bankroll and the settings, as Quit does.\n"
      "\n"
      "Without --data-dir the data live in the program's own folder when it holds TALVO.DAT and\n"
      "both may be written (portable), else in $XDG_DATA_HOME/talvo (~/.local/share/talvo), made\n"
      "at the first start with the files the installation ships (installed).\n"
      "\n"
      "Data folder: ";
  text += data_folder;
  text += "\n";
  return text;
}

}  // namespace talvo
