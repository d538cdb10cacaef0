#include "platform/typed_keys.h"

#include <cstdint>

namespace talvo {
namespace {

// The US keyboard's rows: what consecutive keys type, unshifted and shifted, from a scan code on.
struct KeyRow {
  const char* chars;
  int first_scan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", 2},  {"!@#$%^&*()_+", 2},  {"qwertyuiop[]", 16},
    {"QWERTYUIOP{}", 16}, {"asdfghjkl;'`", 30}, {"ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", 43}, {"|ZXCVBNM<>?", 43},  {" ", 57},
};

// Latin-1 characters U+00A0..U+00FF as code page 437 codes (0: not in the code page).
constexpr uint8_t kLatin1ToCp437[96] = {
    0xFF, 0xAD, 0x9B, 0x9C, 0,    0x9D, 0,    0,    0,    0,    0xA6, 0xAE, 0xAA, 0,    0,    0,
    0xF8, 0xF1, 0xFD, 0,    0,    0xE6, 0,    0xFA, 0,    0,    0xA7, 0xAF, 0xAC, 0xAB, 0,    0xA8,
    0,    0,    0,    0,    0x8E, 0x8F, 0x92, 0x80, 0,    0x90, 0,    0,    0,    0,    0,    0,
    0,    0xA5, 0,    0,    0,    0,    0x99, 0,    0,    0,    0,    0,    0x9A, 0,    0,    0xE1,
    0x85, 0xA0, 0x83, 0,    0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0,    0xA4, 0x95, 0xA2, 0x93, 0,    0x94, 0xF6, 0,    0x97, 0xA3, 0x96, 0x81, 0,    0,    0x98,
};

}  // namespace

int UsScanForChar(char c) {
  for (const KeyRow& row : kRows) {
    for (int i = 0; row.chars[i] != '\0'; ++i) {
      if (row.chars[i] == c) return row.first_scan + i;
    }
  }
  return 0;
}

std::vector<Key> KeysForText(std::string_view utf8, int text_scan) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else {
      // Three- and four-byte sequences hold nothing the PC's code page has: skip them whole.
      len = (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
      cp = 0;
    }
    i += len;
    int scan = keys.empty() ? text_scan : 0;
    if (cp >= 32 && cp <= 126) {
      char c = static_cast<char>(cp);
      keys.push_back(Key{scan ? scan : UsScanForChar(c), c});
    } else if (cp >= 0xA0 && cp <= 0xFF && kLatin1ToCp437[cp - 0xA0] != 0) {
      keys.push_back(Key{scan, kLatin1ToCp437[cp - 0xA0]});
    }
  }
  return keys;
}

}  // namespace talvo
