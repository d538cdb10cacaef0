// talvo: the game in a real window.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/quit_signal.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_backend.h"
#include "program/command_line.h"
#include "program/data_folder.h"
#include "startup/startup.h"

namespace {

// Whether standard output was there at the start; when it was not, /dev/null stands in for it.
bool g_stdout_open = true;

// A write to a pipe nobody reads any more fails (EPIPE) rather than ending the program, so that
// it can say so and end with its own exit code. And a standard stream that was closed gets
// /dev/null, so that no file or socket the program opens later takes its number and receives what
// is meant for the terminal (a line on standard error written into TALVO.DAT).
void GuardStandardStreams() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) g_stdout_open = false;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) continue;
    if (null != fd) {
      ::dup2(null, fd);  // dup2's copy does not keep O_CLOEXEC
      ::close(null);
    } else {
      ::fcntl(fd, F_SETFD, 0);
    }
  }
}

// Standard output, flushed. When it cannot be written (a pipe whose reader has gone, a standard
// output that was closed, a full disk), one line on standard error says why and the answer is
// false: the program then exits 1.
bool Print(const std::string& text) {
  int error = EBADF;
  if (g_stdout_open) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return true;
    error = errno != 0 ? errno : EIO;
  }
  std::fprintf(stderr, "talvo: cannot write to standard output: %s\n", std::strerror(error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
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
    return Print("THE SCREEN DRIVER IS NOT PRESENT.\r\nTHIS PROGRAM CANNOT CONTINUE.\r\n") ? 0 : 1;
  }

  // Only a game that can be shown makes its data folder (and fills it, the first time).
  std::string note;
  if (!talvo::PrepareDataFolder(folder, &why, &note)) {
    backend.reset();
    std::fprintf(stderr, "talvo: %s\n", why.c_str());
    return 1;
  }
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  // What a fill or a screenshot killed half-way left (never another running copy's, under way).
  talvo::RemoveLeftFillTemporaries(folder.path);
  talvo::RemoveLeftShotTemporaries(options.screenshot_dir);
  return talvo::RunTalvo(*backend, folder.path);
}
