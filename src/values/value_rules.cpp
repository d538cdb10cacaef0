#include "values/value_rules.h"

#include <algorithm>
#include <cmath>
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

int16_t StoreInteger(double v) {
  // The low 16 bits of the 32-bit value, as a two's-complement number.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(StoreLong(v))));
}

// --- Texts --------------------------------------------------------------------------------------

void Text::Assign(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (c == '\0' || c == '\r' || c == '\n' || n == kMaxChars) break;
    bytes_[n++] = c;
  }
  std::memset(bytes_ + n, 0, kBytes - n);
}

Text& Text::operator=(const Text& other) {
  return *this = other.view();
}

Text& Text::operator=(std::string_view s) {
  // s may point into this text's own bytes: copy through a temporary.
  char buf[kBytes + 1] = {};
  const size_t n = std::min(s.size(), static_cast<size_t>(kBytes));
  std::memcpy(buf, s.data(), n);
  Assign(std::string_view(buf, n));
  return *this;
}

int Text::size() const {
  return static_cast<int>(strnlen(bytes_, kBytes));
}

void Text::clear() {
  std::memset(bytes_, 0, sizeof bytes_);
}

Text& Text::operator+=(std::string_view s) {
  // s may point into this text's own bytes: its characters are taken before anything is written.
  char buf[kBytes + 1] = {};
  size_t n = 0;
  while (n < s.size() && n < static_cast<size_t>(kMaxChars) && s[n] != '\0') {
    buf[n] = s[n];
    ++n;
  }
  int len = size();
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
