// What the whole-game scenarios share: where the programs and the scripts are, the program's log,
// its screenshots, and a screen of our own to draw what a region of a shot should show.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "state/game.h"
#include "test_files.h"

namespace talvo {

inline const std::filesystem::path kBin = TALVO_BIN_DIR;
inline const std::filesystem::path kScripts =
    std::filesystem::path(TALVO_SOURCE_DIR) / "tests" / "scenarios";

// The palette of the default scheme 42, 14, 47, 27, 38.
inline constexpr EgaPalette kDefaultSchemePalette{0,  42, 14, 14, 4,  0,  63, 63,
                                                  27, 63, 0,  63, 42, 14, 62, 63};

// A log line: its time and the event.
struct LogLine {
  uint64_t ms;
  std::string event;
};
inline std::vector<LogLine> ReadLog(const std::filesystem::path& p) {
  std::vector<LogLine> out;
  std::stringstream s(ReadAll(p));
  for (std::string line; std::getline(s, line);) {
    const size_t sp = line.find(' ');
    out.push_back({std::stoull(line.substr(0, sp)), line.substr(sp + 1)});
  }
  return out;
}

// A PNG shot as 8-bit RGB.
struct Shot {
  std::vector<uint8_t> rgb;
  bool ok = false;
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
inline Shot ReadShot(const std::filesystem::path& p) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    return shot;
  }
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  shot.ok = png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
  return shot;
}

// A screen of our own, to draw what a region of a shot should show.
struct Reference {
  Reference() : screen(backend), rt(screen, std::filesystem::temp_directory_path()), g(rt) {
    CreateLists(g.s);
    SetConstants(g.s);
  }
  // The pixels of the box that differ from the shot, seen through the palette (the default
  // scheme's unless told).
  int Differing(const Shot& shot, int l, int t, int r, int b,
                const EgaPalette& palette = kDefaultSchemePalette) const {
    int n = 0;
    for (int y = t; y <= b; ++y) {
      for (int x = l; x <= r; ++x) {
        const Rgb want = EgaToRgb(palette[screen.PixelAt(x, y)]);
        const Rgb got = shot.at(x, y);
        n += want.r != got.r || want.g != got.g || want.b != got.b;
      }
    }
    return n;
  }
  HeadlessBackend backend;
  Screen screen;
  Runtime rt;
  Game g;
};

}  // namespace talvo
