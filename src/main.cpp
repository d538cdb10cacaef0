// talvo: the game in a real window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/quit_signal.h"
#include "platform/sdl/sdl_backend.h"
#include "startup/startup.h"

namespace {

// The game keeps its data files beside the program, wherever it was started from.
std::filesystem::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  talvo::InstallQuitSignals();
  std::string why;
  const std::filesystem::path game_dir = ExecutableDir(argv[0]);
  talvo::SdlOptions options;
  options.screenshot_dir = game_dir / "screenshots";  // Ctrl+F5
  std::unique_ptr<talvo::Backend> backend = talvo::CreateSdlBackend(options, &why);
  if (!backend) {
    // No display to show the game on: the screen driver's own words, and nothing else is touched.
    std::fputs("THE SCREEN DRIVER IS NOT PRESENT.\r\nTHIS PROGRAM CANNOT CONTINUE.\r\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  return talvo::RunTalvo(*backend, game_dir);
}
