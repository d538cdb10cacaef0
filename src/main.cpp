// talvo: the game in a real window.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/quit_signal.h"
#include "platform/sdl/sdl_backend.h"
#include "program/command_line.h"
#include "program/data_folder.h"
#include "startup/startup.h"

namespace {

// Standard output, flushed; false when it could not be written (a full disk, a closed pipe).
bool Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line first: a bad one opens no window and makes no folder.
  talvo::CommandLine line = talvo::ParseCommandLine(argc, argv);
  talvo::CheckDataDir(line);  // a folder that is not there is as wrong as a bad option
  switch (line.action) {
    case talvo::CommandLine::Action::kError:
      std::fprintf(stderr, "%s\n%s\n%s\n", line.error.c_str(), talvo::kUsageLine.data(),
                   talvo::kTryHelpLine.data());
      return 2;
    case talvo::CommandLine::Action::kVersion:
      return Print(talvo::VersionText()) ? 0 : 1;
    case talvo::CommandLine::Action::kHelp: {
      // Only looks: the folder a start would use now, made or not.
      const talvo::DataFolder folder =
          talvo::ChooseDataFolder(talvo::ProcessDataFolderInputs(line.data_dir, argv[0]));
      return Print(talvo::HelpText(talvo::DescribeDataFolder(folder))) ? 0 : 1;
    }
    case talvo::CommandLine::Action::kRun:
      break;
  }

  talvo::InstallQuitSignals();
  const talvo::DataFolder folder =
      talvo::ChooseDataFolder(talvo::ProcessDataFolderInputs(line.data_dir, argv[0]));
  if (folder.kind == talvo::DataFolder::Kind::kNone) {
    std::fprintf(stderr, "talvo: no data folder: %s (choose one with --data-dir)\n",
                 folder.why_none.c_str());
    return 1;
  }

  talvo::SdlOptions options;
  options.fullscreen = line.fullscreen;
  options.window_width = line.window_width;
  options.window_height = line.window_height;
  options.screenshot_dir = folder.path / "screenshots";
  std::string why;
  std::unique_ptr<talvo::Backend> backend = talvo::CreateSdlBackend(options, &why);
  if (!backend) {
    // No display to show the game on: the screen driver's own words, and nothing else is touched.
    std::fputs("THE SCREEN DRIVER IS NOT PRESENT.\r\nTHIS PROGRAM CANNOT CONTINUE.\r\n", stdout);
    std::fflush(stdout);
    return 0;
  }

  // Only a game that can be shown makes its data folder (and fills it, the first time).
  std::string note;
  if (!talvo::PrepareDataFolder(folder, &why, &note)) {
    backend.reset();
    std::fprintf(stderr, "talvo: %s\n", why.c_str());
    return 1;
  }
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  return talvo::RunTalvo(*backend, folder.path);
}
