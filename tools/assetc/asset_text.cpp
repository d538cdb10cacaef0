/*
 * Splits text into words and converts numbers to and from text; the words are views into the
 * caller's string, which must outlive them.
 */
#include "asset_text.h"

#include <charconv>
#include <cstdio>

namespace talvo::assetc {

std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<int> ToInt(std::string_view s) {
  int value = 0;
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
  // A number too large for int sets ec, and trailing characters leave end short: "12x" stops at
  // the x, so both give nullopt.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string Hex2(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", code);
  return buf;
}

}  // namespace talvo::assetc
