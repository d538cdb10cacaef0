// Small helpers shared by the record-file tests: a scratch folder (TempDir), whole-file reads and
// writes, and records of the two game layouts made byte by byte (so the tests do not trust the code
// they test).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/layouts.h"
#include "platform/records/record_file.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvo::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void Put16(std::vector<uint8_t>& r, size_t at, int v) {
  r[at] = static_cast<uint8_t>(v & 0xFF);
  r[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A TALVO.DAT record: C_NME at 0 (22 bytes), C_NUM at 22 (5 x 2), SRE at 32, SOUND at 40, HELP
// at 42.
inline std::vector<uint8_t> SettingsRecord(std::string_view name, std::vector<int> colors,
                                           double sre, int sound, int help) {
  std::vector<uint8_t> r(44, 0);
  std::memcpy(r.data(), name.data(), name.size());
  for (size_t i = 0; i < colors.size(); ++i) Put16(r, 22 + 2 * i, colors[i]);
  uint64_t bits;
  std::memcpy(&bits, &sre, 8);
  for (int i = 0; i < 8; ++i) r[32 + i] = static_cast<uint8_t>(bits >> (8 * i));
  Put16(r, 40, sound);
  Put16(r, 42, help);
  return r;
}

// A TALVO.SNG record: the duration in bytes 0-1, the frequency in bytes 2-3.
inline std::vector<uint8_t> SongRecord(int frequency, int duration) {
  std::vector<uint8_t> r(4, 0);
  Put16(r, 0, duration);
  Put16(r, 2, frequency);
  return r;
}

inline std::vector<std::vector<uint8_t>> FiveSchemes() {
  return {SettingsRecord("Talvo Classic", {42, 14, 47, 27, 38}, 100.0, 0, 1),
          SettingsRecord("Midnight Blue", {1, 7, 56, 57, 63}, 0.25, 1, 0),
          SettingsRecord("Ruby Casino", {4, 38, 60, 32, 54}, 0, 0, 0),
          SettingsRecord("Desert Sand", {20, 55, 46, 33, 6}, 0, 0, 0),
          SettingsRecord("Ocean Breeze", {3, 59, 11, 1, 57}, 0, 0, 0)};
}

// Header layout offsets of format version 1.
inline size_t HeaderSizeOf(const RecordLayout& layout) {
  return 44 + 24 * layout.fields.size();
}

inline uint32_t Get32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
inline void Set16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void Set32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// After a test changed header values on purpose: writes a matching header CRC (for `fields`
// field-table entries), so that the reader has to find the fault by itself.
inline void ResealHeader(std::string& b, size_t fields) {
  const size_t crc_at = 40 + 24 * fields;
  if (b.size() < crc_at + 4) return;
  Set32(b, crc_at, Crc32(reinterpret_cast<const uint8_t*>(b.data()), crc_at));
}
// The same for the record CRC (header offset 36) after records were changed; reseals the header.
inline void ResealRecords(std::string& b, size_t fields) {
  const size_t start = 44 + 24 * fields;
  Set32(b, 36, Crc32(reinterpret_cast<const uint8_t*>(b.data()) + start, b.size() - start));
  ResealHeader(b, fields);
}

}  // namespace talvo::testing
