// Small file helpers shared by the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace talvo {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a temporary of the data file at `path` is left in its folder: a file whose name is the
// data file's with ".tmp" after it, alone or with more after that.
inline bool HasTemporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + ".tmp";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

// Every write of the data file at `path` refused, even root's: a folder where its lock file goes.
// Unblocked again by removing that folder.
inline std::filesystem::path BlockWrites(const std::filesystem::path& path) {
  std::filesystem::path lock = path;
  lock += ".lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  return lock;
}

}  // namespace talvo
