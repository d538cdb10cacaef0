// A folder of the test's own: made fresh under the system's temporary folder with a name no other
// test program (nor another run of this one) can take, and removed with all it holds at the end,
// whatever permissions the test left on it or on the folders in it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace talvo {

struct TempDir {
  // The folder is named talvo-WHAT-XXXXXX, the Xs made unique; others may look in (0755), as in a
  // game's folder.
  explicit TempDir(std::string_view what = "test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("talvo-" + std::string(what) + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    chmod(path.c_str(), 0755);
  }
  ~TempDir() {
    std::error_code ec;
    chmod(path.c_str(), 0755);
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind) && !it->is_symlink(kind)) chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }
  operator const std::filesystem::path&() const { return path; }

  std::filesystem::path path;
};

}  // namespace talvo
