// talvo-data: turns the game's record files into text and back.
//
//   talvo-data dump FILE                      one line per record on standard output
//   talvo-data build dat|sng TEXTFILE OUTFILE  a record file from that text (written atomically)
//
// The text: one line per record, fields separated by tabs, the record number first (1, 2, 3, ...).
//   settings file (TALVO.DAT):  number  C_NME  C_NUM  SRE  SOUND  HELP
//   song file (TALVO.SNG):      number  frequency  duration
// C_NUM is five comma-separated numbers. SRE is written as the shortest decimal that reads back as
// exactly the same double ("nan:" and 16 hex digits for a NaN, to keep its bits). C_NME is the
// scheme's name (at most 21 bytes) with these escapes: "\\" a backslash, "\t" a tab, "\xHH" any
// byte; dump writes \xHH for control bytes, bytes 7F to FF and a space at either end of the name.
// build also reads lines starting with "#" (comments) and blank lines, and ignores spaces around
// a field. Errors name the file and the line and end the program with exit code 2.
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/records/layouts.h"
#include "platform/records/record_file.h"

namespace talvo {
namespace {

constexpr int kExitError = 2;

constexpr const char* kUsage =
    "usage: talvo-data dump FILE\n"
    "       talvo-data build dat|sng TEXTFILE OUTFILE\n"
    "\n"
    "dump   prints a settings file (TALVO.DAT) or a song file (TALVO.SNG) as text,\n"
    "       one record per line, fields separated by tabs.\n"
    "build  makes a settings file (dat) or a song file (sng) from such text.\n";

// ----- numbers of a record, little-endian -----

uint16_t Get16(const std::vector<uint8_t>& r, size_t at) {
  return static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
}
void Put16(std::vector<uint8_t>& r, size_t at, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  r[at] = static_cast<uint8_t>(v & 0xFF);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint64_t Get64(const std::vector<uint8_t>& r, size_t at) {
  uint64_t bits = 0;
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
  if (std::isnan(value)) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string("nan:") + hex;
  }
  std::array<char, 64> buf{};
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), result.ptr);
}

std::string FieldText(const FieldDef& f, const std::vector<uint8_t>& r) {
  switch (f.type) {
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
      const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return (error = "\"\\x\" needs two hex digits", false);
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

bool ParseField(const FieldDef& f, std::string_view s, std::vector<uint8_t>& r,
                std::string& error) {
  switch (f.type) {
    case FieldType::Text: {
      std::string text;
      if (!UnescapeText(s, text, error)) return false;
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

int Fail(const std::string& message) {
  std::cerr << "talvo-data: " << message << "\n";
  return kExitError;
}

// ----- commands -----

int Dump(const std::string& file) {
  RecordLayout layout;
  std::vector<std::vector<uint8_t>> records;
  std::string why;
  const uint8_t status = ReadRecordFile(file, layout, records, &why);
  if (status == kRecordNotFound) return Fail(file + ": no such file");
  if (status == kRecordDamaged) return Fail(file + ": damaged record file: " + why);
  if (status != kRecordDone) return Fail(file + ": cannot read: " + why);
  if (!(layout == SettingsLayout()) && !(layout == SongLayout()))
    return Fail(file + ": layout \"" + layout.title +
                "\" is neither the settings layout nor the song layout");
  std::string out;
  for (size_t n = 0; n < records.size(); ++n) {
    out += std::to_string(n + 1);
    for (const FieldDef& f : layout.fields) out += '\t' + FieldText(f, records[n]);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail(std::string("cannot write the dump: ") + std::strerror(errno));
  return 0;
}

int Build(const std::string& kind, const std::string& text_file, const std::string& out_file) {
  const RecordLayout& layout = kind == "dat" ? SettingsLayout() : SongLayout();
  std::ifstream in(text_file, std::ios::binary);
  if (!in) return Fail(text_file + ": cannot read: " + std::strerror(errno));
  std::stringstream whole;
  whole << in.rdbuf();
  if (in.bad()) return Fail(text_file + ": cannot read");
  const std::string text = whole.str();

  std::vector<std::vector<uint8_t>> records;
  size_t line_no = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    ++line_no;
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;

    const std::string where = text_file + ":" + std::to_string(line_no) + ": ";
    const auto fields = Split(line, '\t');
    if (fields.size() != layout.fields.size() + 1)
      return Fail(where + "expected " + std::to_string(layout.fields.size() + 1) +
                  " tab-separated fields (" + FieldList(layout) + "), found " +
                  std::to_string(fields.size()));
    std::string error;
    const std::string expected = std::to_string(records.size() + 1);
    if (Trim(fields[0]) != expected)
      return Fail(where + "record number " + expected + " expected, found \"" +
                  std::string(Trim(fields[0])) + "\"");
    std::vector<uint8_t> record(layout.record_size, 0);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      if (!ParseField(layout.fields[i], Trim(fields[i + 1]), record, error))
        return Fail(where + "field " + layout.fields[i].name + ": " + error);
    }
    if (records.size() >= kMaxRecords) return Fail(where + "too many records");
    records.push_back(std::move(record));
  }
  for (const auto& r : records) {
    std::string why;
    if (!CheckRecord(layout, r, &why)) return Fail(text_file + ": " + why);
  }
  std::string why;
  if (WriteFileAtomically(out_file, SerializeRecordFile(layout, records), &why) != kRecordDone)
    return Fail(out_file + ": cannot write: " + why);
  return 0;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 4 && args[0] == "build" && (args[1] == "dat" || args[1] == "sng"))
    return Build(args[1], args[2], args[3]);
  std::cerr << kUsage;
  return kExitError;
}

}  // namespace
}  // namespace talvo

int main(int argc, char** argv) {
  // Past a file size limit a write fails (EFBIG) and is reported, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return talvo::Run(argc, argv);
}
