#include "values/value_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace talvo {

// --- Storing numbers ----------------------------------------------------------------------------

int32_t StoreLong(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (f <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

int16_t StoreFarInteger(double v) {
  // The low 16 bits of the 32-bit value, as a two's-complement number.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(StoreLong(v))));
}

// --- Texts --------------------------------------------------------------------------------------

namespace {

static_assert(std::endian::native == std::endian::little, "a text's words are read little-endian");

// 0x80 in the byte of each of eight characters that ends a copy (a zero, a carriage return or a
// line feed) and maybe in bytes after such a one, never before: the lowest one set is the first.
uint64_t CopyEnds(uint64_t eight) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto zero_in = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  return zero_in(eight) | zero_in(eight ^ (kOnes * '\r')) | zero_in(eight ^ (kOnes * '\n'));
}

// The characters of the word before the first that ends a copy, the rest zeros; `ends` is not 0.
uint64_t BeforeEnd(uint64_t eight, uint64_t ends) {
  const int keep = std::countr_zero(ends) / 8;
  return keep == 0 ? 0 : eight & (~uint64_t{0} >> (64 - 8 * keep));
}

// Whether the characters lie in the bytes (and so change as they are written).
bool Overlap(std::string_view s, const char* bytes, size_t size) {
  const auto first = reinterpret_cast<uintptr_t>(s.data());
  const auto at = reinterpret_cast<uintptr_t>(bytes);
  return first < at + size && at < first + s.size();
}

}  // namespace

void Text::Assign(std::string_view s) {
  // s is never in this text's own bytes (see operator=). Eight characters at a time while none of
  // them ends the copy, then one at a time.
  std::memset(bytes_, 0, kBytes);
  const size_t limit = std::min(s.size(), static_cast<size_t>(kMaxChars));
  size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t eight;
    std::memcpy(&eight, s.data() + n, 8);
    if (const uint64_t ends = CopyEnds(eight)) {
      const uint64_t kept = BeforeEnd(eight, ends);
      std::memcpy(bytes_ + n, &kept, 8);
      return;
    }
    std::memcpy(bytes_ + n, &eight, 8);
  }
  for (; n < limit; ++n) {
    const char c = s[n];
    if (c == '\0' || c == '\r' || c == '\n') break;
    bytes_[n] = c;
  }
}

void Text::CopyOf(const Text& other) {
  // The other's 80 bytes are read eight at a time as far as the first that ends the copy, which
  // its guard byte is when none of them is; of a text that fills all 80, 79 are kept.
  std::memset(bytes_, 0, kBytes);
  for (size_t n = 0; n < static_cast<size_t>(kBytes); n += 8) {
    uint64_t eight;
    std::memcpy(&eight, other.bytes_ + n, 8);
    if (const uint64_t ends = CopyEnds(eight)) {
      const uint64_t kept = BeforeEnd(eight, ends);
      std::memcpy(bytes_ + n, &kept, 8);
      return;
    }
    std::memcpy(bytes_ + n, &eight, 8);
  }
  bytes_[kMaxChars] = '\0';
}

Text::Text(const Text& other) {
  CopyOf(other);
}

Text& Text::operator=(const Text& other) {
  if (this == &other) return *this = other.view();
  CopyOf(other);
  return *this;
}

Text& Text::operator=(std::string_view s) {
  if (!Overlap(s, bytes_, sizeof bytes_)) {
    Assign(s);
    return *this;
  }
  // s points into this text's own bytes: copy through a temporary.
  char buf[kBytes + 1] = {};
  const size_t n = std::min(s.size(), static_cast<size_t>(kBytes));
  std::memcpy(buf, s.data(), n);
  Assign(std::string_view(buf, n));
  return *this;
}

void Text::clear() {
  std::memset(bytes_, 0, sizeof bytes_);
}

Text& Text::operator+=(std::string_view s) {
  int len = size();
  if (!Overlap(s, bytes_, sizeof bytes_)) {
    for (size_t k = 0; k < s.size() && len < kMaxChars && s[k] != '\0'; ++k) bytes_[len++] = s[k];
    if (len < kBytes) bytes_[len] = '\0';
    return *this;
  }
  // s may point into this text's own bytes: its characters are taken before anything is written.
  char buf[kBytes + 1] = {};
  size_t n = 0;
  while (n < s.size() && n < static_cast<size_t>(kMaxChars) && s[n] != '\0') {
    buf[n] = s[n];
    ++n;
  }
  for (size_t k = 0; k < n && len < kMaxChars; ++k) bytes_[len++] = buf[k];
  if (len < kBytes) bytes_[len] = '\0';
  return *this;
}

Text& Text::operator+=(const Text& t) {
  return *this += t.view();
}

Text& Text::operator+=(char c) {
  const char one[1] = {c};
  return *this += std::string_view(one, 1);
}

bool Text::EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// --- Lists --------------------------------------------------------------------------------------

int ListRoomFor(int n, int element_size) {
  if (element_size <= 0) return 0;
  // Reckoned in 64 bits so that no request overflows; floor division throughout.
  auto floor_div = [](int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
  };
  const int64_t blocks = floor_div(static_cast<int64_t>(n) * element_size + 31, 16);
  const int64_t room = floor_div((blocks - 1) * 16, element_size);
  if (room < 0) return 0;
  if (room > 32767) return 32767;
  return static_cast<int>(room);
}

// --- Numbers as text ----------------------------------------------------------------------------

namespace {

// A real in plain decimal by the 14-digit rule.
std::string RealDigits(double value) {
  if (value == 0) return "0";  // also -0
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde±x: 15 digits
  std::string d;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d += *p;
  }
  int exponent = std::atoi(p + 1);

  // The 15th digit rounds the 14th half up.
  const bool up = d[14] >= '5';
  d.resize(14);
  if (up) {
    int i = 13;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exponent;
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();

  std::string whole, fraction;
  if (exponent >= 0) {
    const size_t int_digits = static_cast<size_t>(exponent) + 1;
    if (d.size() <= int_digits) {
      whole = d + std::string(int_digits - d.size(), '0');
    } else {
      whole = d.substr(0, int_digits);
      fraction = d.substr(int_digits);
    }
  } else {
    whole = "0";
    fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + d;
  }
  std::string out = value < 0 ? "-" : "";
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace

Text ValueToText(double value, NumberKind kind, int /*digits*/, int flags) {
  std::string s;
  switch (kind) {
    case NumberKind::Real:
      if (std::isnan(value)) return Text("NAN");
      if (std::isinf(value)) return Text(value < 0 ? "-INF" : "INF");
      s = RealDigits(value);
      break;
    case NumberKind::Integer:
      s = std::to_string(StoreInteger(value));
      break;
    case NumberKind::Long:
      s = std::to_string(StoreLong(value));
      break;
  }

  if (flags & kTextMoney) {
    const bool negative = !s.empty() && s[0] == '-';
    std::string number = negative ? s.substr(1) : s;
    const size_t point = number.find('.');
    std::string whole = number.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    fraction.resize(2, '0');  // pads or cuts, never rounds

    if (flags & kTextComma) {
      std::string grouped;
      const size_t n = whole.size();
      for (size_t i = 0; i < n; ++i) {
        // A comma before each group of three counted from the point, when a digit precedes it.
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
      }
      whole = grouped;
    }
    s = std::string(negative ? "-" : "") + "$" + whole + "." + fraction;
  }
  return Text(s);  // cut to 79 characters like any text
}

}  // namespace talvo
