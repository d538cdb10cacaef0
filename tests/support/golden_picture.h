// Golden pictures: boxes of the screen kept in tests/fixtures as palette-indexed PNG files (the
// screen's colour numbers, with the 16 colours of its palette), each made once from a run whose
// picture was looked at, and compared pixel by pixel ever after. They are made again only on
// purpose: with TALVO_REMAKE_PICTURES=1 in the environment (scripts/remake-test-pictures.sh sets
// it) a comparison writes the picture from the current build instead, and passes; a test run never
// does. A picture that is missing fails its test.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "platform/backend.h"
#include "platform/screen/screen.h"

namespace talvo {
namespace golden {

using deal::Box;

inline std::filesystem::path PicturePath(const std::string& name) {
  return std::filesystem::path(TALVO_SOURCE_DIR) / "tests" / "fixtures" / (name + ".png");
}

inline bool Remaking() {
  const char* v = std::getenv("TALVO_REMAKE_PICTURES");
  return v && std::string(v) == "1";
}

// A picture of colour numbers 0 to 15 and the colours they show.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> indexes;  // row by row
  std::array<Rgb, 16> colors{};
  uint8_t at(int x, int y) const { return indexes[static_cast<size_t>(y) * width + x]; }
};

inline bool WritePicture(const std::filesystem::path& path, const Picture& p) {
  std::filesystem::create_directories(path.parent_path());
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, p.width, p.height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = {p.colors[i].r, p.colors[i].g, p.colors[i].b};
  png_set_PLTE(png, info, colors, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one byte a pixel in, four bits a pixel in the file
  for (int y = 0; y < p.height; ++y) {
    png_write_row(png, &p.indexes[static_cast<size_t>(y) * p.width]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The picture at `path`; none (width 0) when it is missing or not a palette-indexed PNG.
inline Picture ReadPicture(const std::filesystem::path& path) {
  Picture p;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return p;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Picture{};
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_colorp colors = nullptr;
  int count = 0;
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      !png_get_PLTE(png, info, &colors, &count) || count > 16) {
    png_destroy_read_struct(&png, &info, nullptr);
    return p;
  }
  for (int i = 0; i < count; ++i) p.colors[i] = {colors[i].red, colors[i].green, colors[i].blue};
  png_set_packing(png);
  png_read_update_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  std::vector<uint8_t> indexes(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    png_read_row(png, &indexes[static_cast<size_t>(y) * width], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  p.width = width;
  p.height = height;
  p.indexes = std::move(indexes);
  return p;
}

// The golden picture `name` for a box of that size, or a failure saying why there is none.
inline Picture GoldenFor(const std::string& name, const Box& box) {
  const Picture p = ReadPicture(PicturePath(name));
  if (p.width == 0) {
    ADD_FAILURE() << "no golden picture " << PicturePath(name)
                  << " (scripts/remake-test-pictures.sh makes it from the build)";
  } else if (p.width != box.right - box.left + 1 || p.height != box.bottom - box.top + 1) {
    ADD_FAILURE() << PicturePath(name) << " is " << p.width << " x " << p.height
                  << ", the box it shows " << box.right - box.left + 1 << " x "
                  << box.bottom - box.top + 1;
    return Picture{};
  }
  return p;
}

inline void Remake(const std::string& name, const Picture& p) {
  ASSERT_TRUE(WritePicture(PicturePath(name), p)) << PicturePath(name);
  std::cout << "remade " << PicturePath(name) << "\n";
}

// The pixels of the screen's box whose colour numbers differ from the golden picture `name`
// (-1 when there is none); the picture's colours must be the palette's.
inline int Differing(const Framebuffer& fb, const EgaPalette& palette, const Box& box,
                     const std::string& name) {
  Picture now;
  now.width = box.right - box.left + 1;
  now.height = box.bottom - box.top + 1;
  for (int i = 0; i < 16; ++i) now.colors[i] = EgaToRgb(palette[i]);
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) now.indexes.push_back(fb[y * kScreenWidth + x]);
  }
  if (Remaking()) {
    Remake(name, now);
    return 0;
  }
  const Picture golden = GoldenFor(name, box);
  if (golden.width == 0) return -1;
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(golden.colors[i].r == now.colors[i].r && golden.colors[i].g == now.colors[i].g &&
                golden.colors[i].b == now.colors[i].b)
        << name << ": palette entry " << i;
  }
  int n = 0;
  for (size_t i = 0; i < now.indexes.size(); ++i) n += now.indexes[i] != golden.indexes[i];
  return n;
}

// The same for a picture of colours alone (a shot): the pixels of its box whose colour is not the
// one the golden picture shows there. Remade, each colour is given the first palette entry that
// shows it. `remake` false: a comparison that expects a difference (that the box does not show
// what another golden picture shows), which never writes the picture; while remaking it is not
// made at all and gives 1.
inline int Differing(const std::function<Rgb(int x, int y)>& shot, const EgaPalette& palette,
                     const Box& box, const std::string& name, bool remake = true) {
  const auto same = [](const Rgb& a, const Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
  };
  if (Remaking() && !remake) return 1;
  if (Remaking()) {
    Picture now;
    now.width = box.right - box.left + 1;
    now.height = box.bottom - box.top + 1;
    for (int i = 0; i < 16; ++i) now.colors[i] = EgaToRgb(palette[i]);
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        int index = 0;
        while (index < 16 && !same(now.colors[index], shot(x, y))) ++index;
        EXPECT_LT(index, 16) << name << ": a colour of no palette entry at " << x << "," << y;
        now.indexes.push_back(static_cast<uint8_t>(index & 15));
      }
    }
    Remake(name, now);
    return 0;
  }
  const Picture golden = GoldenFor(name, box);
  if (golden.width == 0) return -1;
  int n = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      n += !same(golden.colors[golden.at(x - box.left, y - box.top)], shot(x, y));
    }
  }
  return n;
}

}  // namespace golden
}  // namespace talvo
