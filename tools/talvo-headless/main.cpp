// talvo-headless: the game's own code on the headless backend, driven by a script.
//
//   talvo-headless [--shots DIR] [--log FILE] [--no-mouse] GAMEDIR SCRIPT
//
// Exit code: the program's, 3 when the script ran out while the game waited for input, 2 for a bad
// command line or script. The script is read as the game goes and the log written line by line,
// neither held whole, so that a run of any length takes the same memory.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/quit_signal.h"
#include "startup/startup.h"

namespace {

int Usage() {
  std::cerr << "usage: talvo-headless [--shots DIR] [--log FILE] [--no-mouse] GAMEDIR SCRIPT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  talvo::HeadlessBackend::Options options;
  std::string log_path;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--shots" && i + 1 < argc) {
      options.shots_dir = fs::path(argv[++i]);
    } else if (arg == "--log" && i + 1 < argc) {
      log_path = argv[++i];
    } else if (arg == "--no-mouse") {
      options.mouse = false;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return Usage();
  const fs::path game_dir = positional[0];
  const std::string script_path = positional[1];

  std::error_code ec;
  if (!fs::is_directory(game_dir, ec)) {
    std::cerr << "talvo-headless: " << game_dir.string() << ": not a folder\n";
    return 2;
  }
  // The script is read as the game goes, and the log streamed to its file: a run of any length
  // holds neither whole.
  std::optional<talvo::ScriptReader> script = talvo::ScriptReader::Open(script_path);
  if (!script) {
    std::cerr << "talvo-headless: " << script_path << ": cannot be read\n";
    return 2;
  }
  std::unique_ptr<talvo::HeadlessBackend> backend;
  try {
    backend = std::make_unique<talvo::HeadlessBackend>(std::move(*script), options);
  } catch (const talvo::ScriptError& e) {
    std::cerr << script_path << ":" << e.line << ": " << e.message << "\n";
    return 2;
  }
  if (options.shots_dir) {
    fs::create_directories(*options.shots_dir, ec);
    if (ec) {
      std::cerr << "talvo-headless: " << options.shots_dir->string() << ": " << ec.message()
                << "\n";
      return 2;
    }
  }
  std::ofstream log;
  if (!log_path.empty()) {
    log.open(log_path, std::ios::binary | std::ios::trunc);
    if (!log) {
      std::cerr << "talvo-headless: " << log_path << ": cannot be written\n";
      return 2;
    }
  }

  talvo::InstallQuitSignals();
  backend->keep_log = false;
  if (log.is_open()) backend->on_log = [&log](const std::string& line) { log << line << '\n'; };

  int code = 0;
  try {
    code = talvo::RunTalvo(*backend, game_dir);
  } catch (const talvo::ScriptEnded&) {
    code = 3;
  } catch (const talvo::ScriptError& e) {
    // The file changed under the run: what was read at the start no longer holds.
    std::cerr << script_path << ":" << e.line << ": " << e.message << "\n";
    return 2;
  }
  backend->FlushShots();
  backend->LogLine("exit " + std::to_string(code));
  log.flush();
  return code;
}
