/*
 * Converts fixed-size binary records to lines of tab-separated text and back, guided by the field
 * list of a RecordLayout. Each line holds a record number counted from 1 and then the fields in
 * layout order. FieldText and ParseField are the two directions for one field and must stay in
 * step, as must the escaping and unescaping they rely on. Reading stops at the first error and
 * hands over the records only when all lines and the rules for the whole set have passed.
 */
#include "data_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/records/layouts.h"

namespace talvo {
namespace {

// ----- numbers of a record, little-endian -----

uint16_t Get16(const std::vector<uint8_t>& r, size_t at) {
  return static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
}
void Put16(std::vector<uint8_t>& r, size_t at, int16_t value) {
  // Going through the unsigned type keeps the bit pattern of negative numbers: -2 becomes 0xFFFE
  // and is stored as FE, FF.
  const auto v = static_cast<uint16_t>(value);
  r[at] = static_cast<uint8_t>(v & 0xFF);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint64_t Get64(const std::vector<uint8_t>& r, size_t at) {
  uint64_t bits = 0;
  // Starts with the highest byte, at + 7, so that the byte at `at` ends up lowest, whatever the
  // byte order of the machine.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | r[at + i];
  return bits;
}
void Put64(std::vector<uint8_t>& r, size_t at, uint64_t bits) {
  for (int i = 0; i < 8; ++i) r[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// ----- record to text -----

std::string EscapeText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Spaces at either end are escaped because TextToRecords trims each field: " AB" is written as
    // \x20AB and so keeps its space. Spaces inside stay as they are.
    const bool edge_space = c == ' ' && (i == 0 || i + 1 == text.size());
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F || edge_space) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string RealText(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  // A NaN is written as its 16 hex digits, since the word nan alone would lose its sign and
  // payload bits.
  if (std::isnan(value)) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string("nan:") + hex;
  }
  std::array<char, 64> buf{};
  // Without a precision, to_chars gives the shortest text that reads back as exactly the same
  // double, so 0.1 stays "0.1".
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), result.ptr);
}

std::string FieldText(const FieldDef& f, const std::vector<uint8_t>& r) {
  switch (f.type) {
    // The text ends at the first zero byte or at the full field width. Bytes behind that zero are
    // not written out, and reading the text back leaves zeros there.
    case FieldType::Text: {
      size_t n = 0;
      while (n < f.count && r[f.offset + n] != 0) ++n;
      return EscapeText(std::string_view(reinterpret_cast<const char*>(&r[f.offset]), n));
    }
    case FieldType::Int16:
      return std::to_string(static_cast<int16_t>(Get16(r, f.offset)));
    case FieldType::Int16List: {
      std::string out;
      for (int i = 0; i < f.count; ++i) {
        if (i) out += ',';
        out += std::to_string(static_cast<int16_t>(Get16(r, f.offset + 2 * i)));
      }
      return out;
    }
    case FieldType::Real:
      return RealText(Get64(r, f.offset));
  }
  return {};
}

// ----- text to record -----

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Gives one part more than there are separators and keeps empty ones: "1,,2" gives three parts and
// an empty string gives one. The field counts checked later rely on this.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool UnescapeText(std::string_view s, std::string& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 >= s.size()) return (error = "a lone \"\\\" at the end (write \"\\\\\")", false);
    const char e = s[++i];
    if (e == '\\') {
      out += '\\';
    } else if (e == 't') {
      out += '\t';
    } else if (e == 'x') {
      // A digit missing at the end of the text counts as invalid, just like a wrong character.
      // \x41 gives 4 * 16 + 1 = 65, the letter A.
      const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return (error = "\"\\x\" needs two hex digits", false);
      // A zero byte would end the name early when the record is read.
      if (hi == 0 && lo == 0) return (error = "a name cannot hold a zero byte", false);
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      return (error = std::string("unknown escape \"\\") + e + "\" (use \\\\, \\t or \\xHH)",
              false);
    }
  }
  return true;
}

bool ParseInt16(std::string_view s, int16_t& value, std::string& error) {
  // Parsing into the wider long lets 70000 be read and then reported as out of range. The whole
  // text must be used up, so "12a" is not a number.
  long v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec == std::errc::invalid_argument || ptr != s.data() + s.size())
    return (error = "\"" + std::string(s) + "\" is not a whole number", false);
  if (ec == std::errc::result_out_of_range || v < INT16_MIN || v > INT16_MAX)
    return (error = std::string(s) + " is out of range -32768..32767", false);
  value = static_cast<int16_t>(v);
  return true;
}

bool ParseReal(std::string_view s, uint64_t& bits, std::string& error) {
  if (s.substr(0, 4) == "nan:") {
    const std::string_view hex = s.substr(4);
    uint64_t v = 0;
    const auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    double d;
    std::memcpy(&d, &v, sizeof d);
    // Exactly 16 digits are required and their bits must form a NaN, so an ordinary number cannot
    // be entered in this form.
    if (hex.size() != 16 || ec != std::errc() || ptr != hex.data() + hex.size() || !std::isnan(d))
      return (error = "\"" + std::string(s) + "\" is not nan: and the 16 hex digits of a NaN",
              false);
    bits = v;
    return true;
  }
  double d = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (s.empty() || ec == std::errc::invalid_argument || ptr != s.data() + s.size())
    return (error = "\"" + std::string(s) + "\" is not a number", false);
  if (ec == std::errc::result_out_of_range)
    return (error = std::string(s) + " is out of the range of a real", false);
  std::memcpy(&bits, &d, sizeof bits);
  return true;
}

// Writes one field into r, which must already have its full size and be filled with zeros: the
// text case copies only the characters and relies on the zeros behind them.
bool ParseField(const FieldDef& f, std::string_view s, std::vector<uint8_t>& r,
                std::string& error) {
  switch (f.type) {
    case FieldType::Text: {
      std::string text;
      if (!UnescapeText(s, text, error)) return false;
      // One byte is kept for the closing zero, so a field of 20 bytes takes at most 19 characters,
      // counted after unescaping.
      if (text.size() >= f.count)
        return (error = "longer than " + std::to_string(f.count - 1) + " characters (" +
                        std::to_string(text.size()) + ")",
                false);
      std::memcpy(&r[f.offset], text.data(), text.size());
      return true;
    }
    case FieldType::Int16: {
      int16_t v;
      if (!ParseInt16(s, v, error)) return false;
      Put16(r, f.offset, v);
      return true;
    }
    case FieldType::Int16List: {
      const auto parts = Split(s, ',');
      if (parts.size() != f.count)
        return (error = "needs " + std::to_string(f.count) + " comma-separated numbers, found " +
                        std::to_string(parts.size()),
                false);
      for (size_t i = 0; i < parts.size(); ++i) {
        int16_t v;
        if (!ParseInt16(Trim(parts[i]), v, error)) return false;
        Put16(r, f.offset + 2 * i, v);
      }
      return true;
    }
    case FieldType::Real: {
      uint64_t bits;
      if (!ParseReal(s, bits, error)) return false;
      Put64(r, f.offset, bits);
      return true;
    }
  }
  return (error = "unknown field type", false);
}

std::string FieldList(const RecordLayout& layout) {
  std::string names = "record number";
  for (const FieldDef& f : layout.fields) names += ", " + f.name;
  return names;
}

}  // namespace

std::string RecordsToText(const RecordLayout& layout,
                          const std::vector<std::vector<uint8_t>>& records) {
  std::string out;
  for (size_t n = 0; n < records.size(); ++n) {
    out += std::to_string(n + 1);
    for (const FieldDef& f : layout.fields) out += '\t' + FieldText(f, records[n]);
    out += '\n';
  }
  return out;
}

bool TextToRecords(std::string_view text, const RecordLayout& layout,
                   std::vector<std::vector<uint8_t>>& records, TextError& error) {
  // Returns false so that each error can be reported and the function left in one statement.
  auto fail = [&error](size_t line, std::string message) {
    error = {line, std::move(message)};
    return false;
  };
  // Records are gathered here first, so the caller's vector stays unchanged if any line fails.
  std::vector<std::vector<uint8_t>> read;
  size_t line_no = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    ++line_no;
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    // Drops the carriage return of files with Windows line ends, which would otherwise stick to
    // the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    // Blank lines and lines starting with # are skipped but still counted, so error line numbers
    // match the file.
    if (first == std::string_view::npos || line[first] == '#') continue;

    const auto fields = Split(line, '\t');
    if (fields.size() != layout.fields.size() + 1)
      return fail(line_no, "expected " + std::to_string(layout.fields.size() + 1) +
                               " tab-separated fields (" + FieldList(layout) + "), found " +
                               std::to_string(fields.size()));
    // The numbers must run 1, 2, 3 without gaps, so a lost, doubled or moved line is noticed. They
    // are compared as text, so "01" is refused.
    const std::string expected = std::to_string(read.size() + 1);
    if (Trim(fields[0]) != expected)
      return fail(line_no, "record number " + expected + " expected, found \"" +
                               std::string(Trim(fields[0])) + "\"");
    // Starting from zeros gives bytes that no field covers a fixed value.
    std::vector<uint8_t> record(layout.record_size, 0);
    std::string why;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      if (!ParseField(layout.fields[i], Trim(fields[i + 1]), record, why))
        return fail(line_no, "field " + layout.fields[i].name + ": " + why);
    }
    if (!CheckRecord(layout, record, &why)) return fail(line_no, why);
    if (read.size() >= kMaxRecords) return fail(line_no, "too many records");
    read.push_back(std::move(record));
  }
  std::string why;
  if (!KeepsGameRules(layout, read, &why)) return fail(0, why);
  records = std::move(read);
  return true;
}

}  // namespace talvo
