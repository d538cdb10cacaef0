#include "asset_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace talvo::assetc {

AssetError::AssetError(std::string_view file, int line, std::string_view message)
    : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " +
                         std::string(message)) {}

namespace {

// ---------------------------------------------------------------------------------------------
// Small text helpers.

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
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string Hex2(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", code);
  return buf;
}

// Lines of a text file with their 1-based numbers; a CR before LF is dropped.
class LineReader {
 public:
  LineReader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  // The next line, or nullopt at the end of the file.
  std::optional<std::string_view> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++line_no_;
    return line;
  }

  [[noreturn]] void Fail(std::string_view message) const {
    throw AssetError(file_, line_no_, message);
  }

  int line_no() const { return line_no_; }
  std::string_view file() const { return file_; }

 private:
  std::string_view text_;
  std::string_view file_;
  size_t pos_ = 0;
  int line_no_ = 0;
};

// ---------------------------------------------------------------------------------------------
// BDF

struct BdfLine {
  std::string_view keyword;
  std::string_view rest;  // everything after the keyword, leading blanks removed
  std::vector<std::string_view> args;
};

class BdfReader {
 public:
  BdfReader(std::string_view text, std::string_view file) : lines_(text, file) {}

  FontData Read() {
    font_.file = std::string(lines_.file());
    BdfLine first = Expect("STARTFONT");
    if (first.args.size() != 1 || (first.args[0] != "2.1" && first.args[0] != "2.2"))
      lines_.Fail("STARTFONT must give version 2.1 or 2.2");
    ReadHeader();
    ReadGlyphs();
    CheckFinished();
    return std::move(font_);
  }

 private:
  // The next line that is neither empty nor a COMMENT; fails at the end of the file.
  BdfLine NextLine(std::string_view wanted) {
    while (auto line = lines_.Next()) {
      BdfLine l = Split(*line);
      if (l.keyword.empty() || l.keyword == "COMMENT") continue;
      return l;
    }
    lines_.Fail("file ends where " + std::string(wanted) + " was expected");
  }

  static BdfLine Split(std::string_view line) {
    BdfLine l;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos) return l;
    line.remove_prefix(i);
    size_t end = line.find_first_of(" \t");
    l.keyword = line.substr(0, end);
    if (end != std::string_view::npos) {
      l.rest = line.substr(end);
      l.rest.remove_prefix(std::min(l.rest.size(), l.rest.find_first_not_of(" \t")));
      while (!l.rest.empty() && (l.rest.back() == ' ' || l.rest.back() == '\t'))
        l.rest.remove_suffix(1);
    }
    l.args = SplitWords(l.rest);
    return l;
  }

  BdfLine Expect(std::string_view keyword) {
    BdfLine l = NextLine(keyword);
    if (l.keyword != keyword)
      lines_.Fail("expected " + std::string(keyword) + ", found " + std::string(l.keyword));
    return l;
  }

  std::vector<int> Ints(const BdfLine& l, size_t count) {
    if (l.args.size() != count)
      lines_.Fail(std::string(l.keyword) + " needs " + std::to_string(count) + " numbers");
    std::vector<int> values;
    for (auto a : l.args) {
      auto v = ToInt(a);
      if (!v) lines_.Fail(std::string(l.keyword) + ": \"" + std::string(a) + "\" is not a number");
      values.push_back(*v);
    }
    return values;
  }

  std::string ParseString(std::string_view value, std::string_view property) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      lines_.Fail(std::string(property) + " must be a quoted string");
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '"') {
        if (i + 2 < value.size() && value[i + 1] == '"') {
          out += '"';
          ++i;
        } else {
          lines_.Fail(std::string(property) + ": stray quote inside the string");
        }
      } else {
        out += value[i];
      }
    }
    return out;
  }

  int ParseIntProperty(std::string_view value, std::string_view property) {
    auto v = ToInt(value);
    if (!v) lines_.Fail(std::string(property) + " must be an integer");
    return *v;
  }

  void ReadHeader() {
    bool have_font = false, have_size = false, have_bbox = false, have_props = false;
    std::optional<int> ascent, descent, default_char;
    for (;;) {
      BdfLine l = NextLine("CHARS");
      if (l.keyword == "FONT") {
        if (l.rest.empty()) lines_.Fail("FONT needs a name");
        have_font = true;
      } else if (l.keyword == "SIZE") {
        auto v = Ints(l, 3);
        if (v[0] <= 0 || v[1] <= 0 || v[2] <= 0) lines_.Fail("SIZE values must be positive");
        have_size = true;
      } else if (l.keyword == "FONTBOUNDINGBOX") {
        auto v = Ints(l, 4);
        if (v[0] < 0 || v[1] < 0) lines_.Fail("FONTBOUNDINGBOX size must not be negative");
        bbox_ = {v[0], v[1], v[2], v[3]};
        have_bbox = true;
      } else if (l.keyword == "STARTPROPERTIES") {
        if (have_props) lines_.Fail("second STARTPROPERTIES");
        have_props = true;
        int count = Ints(l, 1)[0];
        if (count < 0) lines_.Fail("STARTPROPERTIES count must not be negative");
        std::set<std::string, std::less<>> seen;
        for (int i = 0; i < count; ++i) {
          BdfLine p = NextLine("a property");
          if (p.keyword == "ENDPROPERTIES")
            lines_.Fail("ENDPROPERTIES after " + std::to_string(i) + " properties, " +
                        std::to_string(count) + " announced");
          if (p.rest.empty()) lines_.Fail("property " + std::string(p.keyword) + " has no value");
          if (!seen.insert(std::string(p.keyword)).second)
            lines_.Fail("property " + std::string(p.keyword) + " given twice");
          if (p.keyword == "TALVO_NAME" && p.rest.front() != '"')
            lines_.Fail("TALVO_NAME must be a quoted string");
          if (p.rest.front() == '"') {
            std::string s = ParseString(p.rest, p.keyword);
            if (p.keyword == "TALVO_NAME") font_.name = s;
          } else {
            int v = ParseIntProperty(p.rest, p.keyword);
            if (p.keyword == "FONT_ASCENT") ascent = v;
            if (p.keyword == "FONT_DESCENT") descent = v;
            if (p.keyword == "DEFAULT_CHAR") default_char = v;
          }
        }
        BdfLine end = NextLine("ENDPROPERTIES");
        if (end.keyword != "ENDPROPERTIES")
          lines_.Fail("expected ENDPROPERTIES after " + std::to_string(count) +
                      " properties, found " + std::string(end.keyword));
      } else if (l.keyword == "CHARS") {
        chars_ = Ints(l, 1)[0];
        if (chars_ < 0 || chars_ > 256) lines_.Fail("CHARS must be 0 to 256");
        break;
      } else {
        lines_.Fail("unexpected " + std::string(l.keyword) + " in the font header");
      }
    }
    if (!have_font) lines_.Fail("the header has no FONT line");
    if (!have_size) lines_.Fail("the header has no SIZE line");
    if (!have_bbox) lines_.Fail("the header has no FONTBOUNDINGBOX line");
    if (!have_props) lines_.Fail("the header has no properties");
    if (font_.name.empty()) lines_.Fail("property TALVO_NAME (the game's name) is missing");
    if (!ascent || !descent) lines_.Fail("properties FONT_ASCENT and FONT_DESCENT are required");
    if (*ascent < 0 || *descent < 0 || *ascent + *descent <= 0)
      lines_.Fail("FONT_ASCENT and FONT_DESCENT must be >= 0 with a positive sum");
    if (default_char && (*default_char < 0 || *default_char > 255))
      lines_.Fail("DEFAULT_CHAR must be 0 to 255");
    font_.ascent = *ascent;
    font_.descent = *descent;
    font_.default_char = default_char.value_or(-1);
  }

  void ReadGlyphs() {
    for (int i = 0; i < chars_; ++i) {
      BdfLine start = NextLine("STARTCHAR");
      if (start.keyword == "ENDFONT")
        lines_.Fail("ENDFONT after " + std::to_string(i) + " glyphs, CHARS announced " +
                    std::to_string(chars_));
      if (start.keyword != "STARTCHAR")
        lines_.Fail("expected STARTCHAR, found " + std::string(start.keyword));
      if (start.rest.empty()) lines_.Fail("STARTCHAR needs a glyph name");
      ReadGlyph(std::string(start.rest));
    }
  }

  void ReadGlyph(const std::string& glyph_name) {
    std::optional<int> encoding;
    std::optional<std::vector<int>> dwidth, bbx;
    for (;;) {
      BdfLine l = NextLine("ENDCHAR");
      if (l.keyword == "ENCODING") {
        if (l.args.empty() || l.args.size() > 2) lines_.Fail("ENCODING needs one number");
        auto v = ToInt(l.args[0]);
        if (!v) lines_.Fail("ENCODING: \"" + std::string(l.args[0]) + "\" is not a number");
        if (*v < 0 || *v > 255)
          lines_.Fail("glyph " + glyph_name + ": encoding " + std::to_string(*v) +
                      " is not one of the game's 8-bit codes 0..255");
        encoding = *v;
      } else if (l.keyword == "SWIDTH") {
        Ints(l, 2);
      } else if (l.keyword == "DWIDTH") {
        auto v = Ints(l, 2);
        if (v[1] != 0) lines_.Fail("DWIDTH: only horizontal text (y = 0) is drawn");
        if (v[0] < 0) lines_.Fail("DWIDTH must not be negative");
        dwidth = v;
      } else if (l.keyword == "BBX") {
        auto v = Ints(l, 4);
        if (v[0] < 0 || v[1] < 0) lines_.Fail("BBX size must not be negative");
        bbx = v;
      } else if (l.keyword == "BITMAP") {
        if (!encoding) lines_.Fail("glyph " + glyph_name + " has no ENCODING before BITMAP");
        if (!dwidth) lines_.Fail("glyph " + glyph_name + " has no DWIDTH before BITMAP");
        if (!bbx) lines_.Fail("glyph " + glyph_name + " has no BBX before BITMAP");
        ReadBitmap(glyph_name, *encoding, (*dwidth)[0], *bbx);
        BdfLine end = NextLine("ENDCHAR");
        if (end.keyword != "ENDCHAR")
          lines_.Fail("glyph " + glyph_name + ": expected ENDCHAR after " +
                      std::to_string((*bbx)[1]) + " bitmap rows, found " +
                      std::string(end.keyword));
        return;
      } else if (l.keyword == "SWIDTH1" || l.keyword == "DWIDTH1" || l.keyword == "VVECTOR") {
        // Vertical writing metrics: not used.
      } else {
        lines_.Fail("glyph " + glyph_name + ": unexpected " + std::string(l.keyword));
      }
    }
  }

  void ReadBitmap(const std::string& glyph_name, int code, int advance,
                  const std::vector<int>& bbx) {
    GlyphData& g = font_.glyphs[code];
    if (g.present) lines_.Fail("glyph " + glyph_name + ": code " + Hex2(code) + " given twice");
    g.present = true;
    g.advance = advance;
    g.width = bbx[0];
    g.height = bbx[1];
    g.x_offset = bbx[2];
    g.y_offset = bbx[3];
    std::string where = "glyph " + glyph_name + " (" + Hex2(code) + ")";
    if (g.height > 0 && g.width > 0) {
      if (g.y_offset + g.height > font_.ascent)
        lines_.Fail(where + " reaches " + std::to_string(g.y_offset + g.height) +
                    " rows above the baseline; FONT_ASCENT is " + std::to_string(font_.ascent));
      if (-g.y_offset > font_.descent)
        lines_.Fail(where + " reaches " + std::to_string(-g.y_offset) +
                    " rows below the baseline; FONT_DESCENT is " + std::to_string(font_.descent));
      if (g.x_offset < bbox_[2] || g.y_offset < bbox_[3] ||
          g.x_offset + g.width > bbox_[2] + bbox_[0] || g.y_offset + g.height > bbox_[3] + bbox_[1])
        lines_.Fail(where + ": BBX lies outside the FONTBOUNDINGBOX");
    }
    const int row_bytes = (g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y) {
      auto line = lines_.Next();
      if (!line) lines_.Fail(where + ": file ends inside the bitmap");
      std::string_view row = *line;
      while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.remove_suffix(1);
      while (!row.empty() && (row.front() == ' ' || row.front() == '\t')) row.remove_prefix(1);
      if (static_cast<int>(row.size()) != row_bytes * 2)
        lines_.Fail(where + ": bitmap row " + std::to_string(y + 1) + " must have " +
                    std::to_string(row_bytes * 2) + " hex digits for width " +
                    std::to_string(g.width) + ", found \"" + std::string(row) + "\"");
      for (int b = 0; b < row_bytes; ++b) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(row.data() + 2 * b, row.data() + 2 * b + 2, value, 16);
        if (ec != std::errc() || end != row.data() + 2 * b + 2)
          lines_.Fail(where + ": bitmap row " + std::to_string(y + 1) + " is not hexadecimal");
        g.bits.push_back(static_cast<uint8_t>(value));
      }
      const int spare = row_bytes * 8 - g.width;
      if (spare > 0 && (g.bits.back() & ((1u << spare) - 1)) != 0)
        lines_.Fail(where + ": bitmap row " + std::to_string(y + 1) +
                    " has pixels right of the glyph's width " + std::to_string(g.width));
    }
    if (g.width == 0 || g.height == 0) g.bits.clear();
  }

  void CheckFinished() {
    BdfLine end = NextLine("ENDFONT");
    if (end.keyword == "STARTCHAR")
      lines_.Fail("more glyphs than CHARS " + std::to_string(chars_) + " announced");
    if (end.keyword != "ENDFONT")
      lines_.Fail("expected ENDFONT, found " + std::string(end.keyword));
    while (auto line = lines_.Next()) {
      if (line->find_first_not_of(" \t") != std::string_view::npos)
        lines_.Fail("text after ENDFONT");
    }
    if (font_.default_char >= 0 && !font_.glyphs[font_.default_char].present)
      throw AssetError(font_.file, lines_.line_no(),
                       "DEFAULT_CHAR " + Hex2(font_.default_char) + " has no glyph");
  }

  LineReader lines_;
  FontData font_;
  std::array<int, 4> bbox_{};
  int chars_ = 0;
};

// ---------------------------------------------------------------------------------------------
// XPM

struct XpmString {
  std::string text;
  int line = 0;
};

// The C-syntax XPM file: "/* XPM */", then "static char *name[] = {", strings separated by
// commas, "};".
class XpmScanner {
 public:
  XpmScanner(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  std::vector<XpmString> Scan() {
    SkipBlanks(false);
    if (text_.substr(pos_, 9) != "/* XPM */") Fail("an XPM file must begin with /* XPM */");
    pos_ += 9;
    SkipBlanks(true);
    // The declaration up to the opening brace: static [const] char *name[] =
    size_t brace = text_.find('{', pos_);
    if (brace == std::string_view::npos) Fail("no { opening the picture's strings");
    std::string_view decl = text_.substr(pos_, brace - pos_);
    if (!IsDeclaration(decl)) Fail("the declaration before { is not \"static char *name[] =\"");
    for (char c : decl)
      if (c == '\n') ++line_;
    pos_ = brace + 1;

    std::vector<XpmString> strings;
    for (;;) {
      SkipBlanks(true);
      if (pos_ >= text_.size()) Fail("file ends before the closing };");
      char c = text_[pos_];
      if (c == '}') {
        ++pos_;
        SkipBlanks(true);
        if (pos_ >= text_.size() || text_[pos_] != ';') Fail("expected ; after }");
        ++pos_;
        SkipBlanks(true);
        if (pos_ < text_.size()) Fail("text after the closing };");
        return strings;
      }
      if (c != '"') Fail(std::string("expected a string, found '") + c + "'");
      strings.push_back(ReadString());
      SkipBlanks(true);
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
      } else if (pos_ < text_.size() && text_[pos_] != '}') {
        Fail("expected , or } after a string");
      }
    }
  }

  [[noreturn]] void Fail(std::string_view message) const {
    throw AssetError(file_, line_, message);
  }

 private:
  // "static char *name[] =", with an optional const before char and before the name.
  static bool IsDeclaration(std::string_view decl) {
    std::vector<std::string> tokens;
    for (size_t i = 0; i < decl.size();) {
      char c = decl[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = i;
        while (i < decl.size() &&
               (std::isalnum(static_cast<unsigned char>(decl[i])) || decl[i] == '_'))
          ++i;
        tokens.emplace_back(decl.substr(start, i - start));
      } else {
        tokens.emplace_back(1, c);
        ++i;
      }
    }
    size_t t = 0;
    auto take = [&](std::string_view want) {
      if (t < tokens.size() && tokens[t] == want) {
        ++t;
        return true;
      }
      return false;
    };
    if (!take("static")) return false;
    take("const");
    if (!take("char") || !take("*")) return false;
    take("const");
    if (t >= tokens.size() ||
        !(std::isalpha(static_cast<unsigned char>(tokens[t][0])) || tokens[t][0] == '_'))
      return false;
    ++t;
    return take("[") && take("]") && take("=") && t == tokens.size();
  }

  void SkipBlanks(bool comments) {
    for (;;) {
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                     text_[pos_] == '\r' || text_[pos_] == '\n')) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (comments && text_.substr(pos_, 2) == "/*") {
        size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) Fail("comment not closed");
        for (size_t i = pos_; i < end; ++i)
          if (text_[i] == '\n') ++line_;
        pos_ = end + 2;
        continue;
      }
      return;
    }
  }

  XpmString ReadString() {
    XpmString s;
    s.line = line_;
    ++pos_;  // opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_];
      if (c == '\n') Fail("string not closed on its line");
      if (c == '\\') Fail("backslashes are not allowed in picture strings");
      s.text += c;
      ++pos_;
    }
    if (pos_ >= text_.size()) Fail("string not closed");
    ++pos_;
    return s;
  }

  std::string_view text_;
  std::string_view file_;
  size_t pos_ = 0;
  int line_ = 1;
};

std::optional<uint8_t> EgaColour(std::string_view value) {
  if (value.size() != 7 || value[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  auto [end, ec] = std::from_chars(value.data() + 1, value.data() + 7, rgb, 16);
  if (ec != std::errc() || end != value.data() + 7) return std::nullopt;
  for (size_t i = 0; i < kEgaPalette.size(); ++i)
    if (kEgaPalette[i] == rgb) return static_cast<uint8_t>(i);
  return std::nullopt;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Stem(std::string_view file) {
  size_t slash = file.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

// ---------------------------------------------------------------------------------------------
// Output

std::string CppString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void EmitBytes(std::ostringstream& out, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << '\n';
}

}  // namespace

FontData ParseBdf(std::string_view text, std::string_view file) {
  return BdfReader(text, file).Read();
}

PictureData ParseXpm(std::string_view text, std::string_view file) {
  XpmScanner scanner(text, file);
  std::vector<XpmString> strings = scanner.Scan();
  PictureData pic;
  pic.file = std::string(file);
  pic.name = Stem(file);
  if (pic.name.empty()) throw AssetError(file, 1, "the picture's file name gives no name");
  if (strings.empty()) scanner.Fail("no values string");

  const XpmString& values = strings[0];
  auto v = SplitWords(values.text);
  if (v.size() != 4 && v.size() != 6) {
    if (!v.empty() && v.back() == "XPMEXT")
      throw AssetError(file, values.line, "XPM extensions are not supported");
    throw AssetError(file, values.line,
                     "the values string must be \"width height colours chars-per-pixel\"");
  }
  std::array<int, 4> n{};
  for (int i = 0; i < 4; ++i) {
    auto x = ToInt(v[i]);
    if (!x || *x <= 0)
      throw AssetError(file, values.line,
                       "values: \"" + std::string(v[i]) + "\" is not a positive number");
    n[i] = *x;
  }
  for (size_t i = 4; i < v.size(); ++i)
    if (!ToInt(v[i])) throw AssetError(file, values.line, "values: hotspot is not a number");
  pic.width = n[0];
  pic.height = n[1];
  const int colours = n[2], cpp = n[3];
  if (pic.width > 640 || pic.height > 350)
    throw AssetError(file, values.line, "picture larger than the 640 x 350 screen");
  if (cpp > 4) throw AssetError(file, values.line, "more than 4 characters per pixel");
  if (static_cast<int>(strings.size()) != 1 + colours + pic.height)
    throw AssetError(file, strings.back().line,
                     "expected " + std::to_string(1 + colours + pic.height) + " strings (values, " +
                         std::to_string(colours) + " colours, " + std::to_string(pic.height) +
                         " rows), found " + std::to_string(strings.size()));

  std::map<std::string, uint8_t, std::less<>> table;
  for (int i = 0; i < colours; ++i) {
    const XpmString& s = strings[1 + i];
    if (static_cast<int>(s.text.size()) < cpp)
      throw AssetError(file, s.line, "colour string shorter than its pixel characters");
    std::string key = s.text.substr(0, cpp);
    auto words = SplitWords(std::string_view(s.text).substr(cpp));
    if (words.empty() || words.size() % 2 != 0)
      throw AssetError(file, s.line, "colour string must be pairs of key and colour");
    std::optional<std::string_view> c_value;
    for (size_t w = 0; w < words.size(); w += 2) {
      std::string_view k = words[w];
      if (k != "c" && k != "m" && k != "g" && k != "g4" && k != "s")
        throw AssetError(file, s.line, "unknown colour key \"" + std::string(k) + "\"");
      if (k == "c") c_value = words[w + 1];
    }
    if (!c_value) throw AssetError(file, s.line, "colour \"" + key + "\" has no c value");
    uint8_t colour;
    if (IEquals(*c_value, "None")) {
      colour = kTransparentPixel;
    } else if (auto ega = EgaColour(*c_value)) {
      colour = *ega;
    } else {
      throw AssetError(file, s.line,
                       "colour " + std::string(*c_value) +
                           " is not one of the 16 EGA palette colours (#RRGGBB) or None");
    }
    if (!table.emplace(key, colour).second)
      throw AssetError(file, s.line, "pixel characters \"" + key + "\" defined twice");
  }

  pic.pixels.reserve(static_cast<size_t>(pic.width) * pic.height);
  for (int y = 0; y < pic.height; ++y) {
    const XpmString& row = strings[1 + colours + y];
    if (static_cast<int>(row.text.size()) != pic.width * cpp)
      throw AssetError(file, row.line,
                       "row " + std::to_string(y + 1) + " has " + std::to_string(row.text.size()) +
                           " characters, expected " + std::to_string(pic.width * cpp));
    for (int x = 0; x < pic.width; ++x) {
      std::string_view key = std::string_view(row.text).substr(x * cpp, cpp);
      auto it = table.find(key);
      if (it == table.end())
        throw AssetError(file, row.line,
                         "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) +
                             ": pixel \"" + std::string(key) + "\" has no colour");
      pic.pixels.push_back(it->second);
    }
  }
  return pic;
}

std::string GenerateCpp(const std::vector<FontData>& fonts,
                        const std::vector<PictureData>& pictures, std::string_view system_font) {
  std::map<std::string, std::string, std::less<>> font_files, picture_files;
  int system_index = -1;
  for (size_t i = 0; i < fonts.size(); ++i) {
    auto [it, fresh] = font_files.emplace(fonts[i].name, fonts[i].file);
    if (!fresh)
      throw AssetError(fonts[i].file, 1,
                       "font name \"" + fonts[i].name + "\" is also used by " + it->second);
    if (fonts[i].name == system_font) system_index = static_cast<int>(i);
  }
  for (const PictureData& p : pictures) {
    auto [it, fresh] = picture_files.emplace(p.name, p.file);
    if (!fresh)
      throw AssetError(p.file, 1, "picture name \"" + p.name + "\" is also used by " + it->second);
  }
  if (system_index < 0)
    throw AssetError("assetc", 0,
                     "no font is named \"" + std::string(system_font) + "\" (the system font)");

  std::ostringstream out;
  out << "// Generated by assetc from assets/fonts and assets/pictures. Do not edit.\n"
         "#include \"platform/assets/assets.h\"\n\n"
         "namespace talvo {\nnamespace {\n\n";
  for (size_t f = 0; f < fonts.size(); ++f) {
    const FontData& font = fonts[f];
    std::vector<uint8_t> bits;
    std::array<size_t, 256> offsets{};
    for (int c = 0; c < 256; ++c) {
      offsets[c] = bits.size();
      bits.insert(bits.end(), font.glyphs[c].bits.begin(), font.glyphs[c].bits.end());
    }
    out << "// " << font.name << " (" << font.file << ")\n";
    if (!bits.empty()) {
      out << "const uint8_t kFontBits" << f << "[] = {";
      EmitBytes(out, bits);
      out << "};\n";
    }
    out << "const Glyph kFontGlyphs" << f << "[256] = {\n";
    for (int c = 0; c < 256; ++c) {
      const GlyphData& g = font.glyphs[c];
      if (!g.present) {
        out << "    {},\n";
        continue;
      }
      out << "    {" << g.advance << ", " << g.width << ", " << g.height << ", " << g.x_offset
          << ", " << g.y_offset << ", ";
      if (g.bits.empty())
        out << "nullptr";
      else
        out << "kFontBits" << f << " + " << offsets[c];
      out << ", true},  // " << Hex2(c) << "\n";
    }
    out << "};\n";
    int ink_left = 0, ink_right = -1;
    bool inked = false;
    for (const GlyphData& g : font.glyphs) {
      if (!g.present || g.width <= 0 || g.height <= 0) continue;
      ink_left = inked ? std::min(ink_left, g.x_offset) : g.x_offset;
      ink_right = inked ? std::max(ink_right, g.x_offset + g.width - 1) : g.x_offset + g.width - 1;
      inked = true;
    }
    out << "const Font kFont" << f << " = {" << CppString(font.name) << ", " << font.ascent << ", "
        << font.descent << ", " << font.ascent + font.descent << ", " << font.default_char
        << ", kFontGlyphs" << f << ", " << ink_left << ", " << ink_right << "};\n\n";
  }
  for (size_t p = 0; p < pictures.size(); ++p) {
    const PictureData& pic = pictures[p];
    out << "// " << pic.name << " (" << pic.file << ")\n";
    out << "const uint8_t kPicturePixels" << p << "[] = {";
    EmitBytes(out, pic.pixels);
    out << "};\n";
    out << "const Picture kPicture" << p << " = {" << CppString(pic.name) << ", " << pic.width
        << ", " << pic.height << ", kPicturePixels" << p << "};\n\n";
  }
  out << "const Font* const kFonts[] = {";
  for (size_t f = 0; f < fonts.size(); ++f) out << (f ? ", " : "") << "&kFont" << f;
  out << "};\n";
  if (!pictures.empty()) {
    out << "const Picture* const kPictures[] = {";
    for (size_t p = 0; p < pictures.size(); ++p) out << (p ? ", " : "") << "&kPicture" << p;
    out << "};\n";
  }
  out << "\n}  // namespace\n\n"
         "const Font* FindFont(std::string_view name) {\n"
         "  for (const Font* font : kFonts)\n"
         "    if (font->name == name) return font;\n"
         "  return nullptr;\n"
         "}\n\n"
         "std::span<const Font* const> AllFonts() { return kFonts; }\n\n";
  if (pictures.empty()) {
    out << "const Picture* FindPicture(std::string_view) { return nullptr; }\n\n"
           "std::span<const Picture* const> AllPictures() { return {}; }\n\n";
  } else {
    out << "const Picture* FindPicture(std::string_view name) {\n"
           "  for (const Picture* picture : kPictures)\n"
           "    if (picture->name == name) return picture;\n"
           "  return nullptr;\n"
           "}\n\n"
           "std::span<const Picture* const> AllPictures() { return kPictures; }\n\n";
  }
  out << "const Font& SystemFont() { return kFont" << system_index << "; }\n\n"
      << "}  // namespace talvo\n";
  return out.str();
}

}  // namespace talvo::assetc
