/*
 * Turns the text of an XPM file into a picture of palette numbers, refusing whatever it does not
 * understand with an error that names the file and line. A scanner first checks the C syntax and
 * collects the quoted strings, each with its line. ParseXpm then reads them by position: the
 * values string fixes how many colour strings and rows must follow, the colour strings become a
 * table, and the rows are looked up in it. The string count is checked before the table and rows
 * are read, because those steps index the strings without checking.
 */
#include "xpm_reader.h"

#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "asset_text.h"

namespace talvo::assetc {

namespace {

// One quoted string without its quotes, and the line it stands on, so that errors found after
// scanning can still point to it. The text is a copy and does not depend on the scanner.
struct XpmString {
  std::string text;
  int line = 0;
};

// The C-syntax XPM file: "/* XPM */", then "static char *name[] = {", strings separated by
// commas, "};".
class XpmScanner {
 public:
  // Both views are kept, not copied, so the caller's text and file name must outlive the scanner.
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
    // Line breaks inside the declaration are counted only after it has passed the check, so an
    // error in it is reported at the line where it starts.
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
      // A comma before the closing brace is accepted, since the loop then simply meets the }. Two
      // strings without a comma between them are refused, though C would join them. If the text
      // ends here, the next turn of the loop reports it.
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
    // Split into words and single signs, so spacing does not matter: "static char * pic[]=" gives
    // static, char, *, pic, [, ] and =.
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
    // The last test refuses anything left over after the equals sign.
    return take("[") && take("]") && take("=") && t == tokens.size();
  }

  // Moves past blanks and, if asked, comments, counting line breaks so that line_ stays right for
  // errors. After a comment it starts over, since more blanks or another comment may follow.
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

  // Expects pos_ on the opening quote and leaves it just behind the closing one. Strings cannot
  // span lines, so line_ needs no counting here.
  XpmString ReadString() {
    XpmString s;
    s.line = line_;
    ++pos_;  // opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_];
      if (c == '\n') Fail("string not closed on its line");
      // Without escapes, each character in the file is one character of the string, so the lengths
      // checked later are those seen in the file.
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

// Accepts only # and six hex digits that match a palette entry exactly, and returns the entry's
// index. A near colour is not rounded to the closest one. The end test catches a value such as
// "#12G456", where the number stops early.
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

// "art/skull.xpm" gives "skull"; both kinds of slash are understood. ".xpm" gives an empty name,
// which ParseXpm refuses.
std::string Stem(std::string_view file) {
  size_t slash = file.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

// The first string: "width height colours chars-per-pixel", and perhaps a hotspot.
struct XpmValues {
  int width = 0;
  int height = 0;
  int colours = 0;
  int cpp = 0;  // characters per pixel
};

using ColourTable = std::map<std::string, uint8_t, std::less<>>;

XpmValues ReadValues(const XpmString& values, std::string_view file) {
  auto v = SplitWords(values.text);
  // Six words are the four values and a hotspot. A fifth word XPMEXT gets its own message, as it
  // is valid XPM but not handled here.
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
  // The hotspot must be numeric but is then dropped.
  for (size_t i = 4; i < v.size(); ++i)
    if (!ToInt(v[i])) throw AssetError(file, values.line, "values: hotspot is not a number");
  const XpmValues values_read{n[0], n[1], n[2], n[3]};
  if (values_read.width > 640 || values_read.height > 350)
    throw AssetError(file, values.line, "picture larger than the 640 x 350 screen");
  if (values_read.cpp > 4) throw AssetError(file, values.line, "more than 4 characters per pixel");
  return values_read;
}

// The colour number a colour string gives its pixel characters, and those characters in `key`.
uint8_t ReadColour(const XpmString& s, int cpp, std::string_view file, std::string& key) {
  if (static_cast<int>(s.text.size()) < cpp)
    throw AssetError(file, s.line, "colour string shorter than its pixel characters");
  // The key is cut off by position, not as a word, because a space may be a pixel character. With
  // cpp 1, "  c None" has the key " " and then the words c and None.
  key = s.text.substr(0, cpp);
  auto words = SplitWords(std::string_view(s.text).substr(cpp));
  if (words.empty() || words.size() % 2 != 0)
    throw AssetError(file, s.line, "colour string must be pairs of key and colour");
  std::optional<std::string_view> c_value;
  for (size_t w = 0; w < words.size(); w += 2) {
    std::string_view k = words[w];
    if (k != "c" && k != "m" && k != "g" && k != "g4" && k != "s")
      throw AssetError(file, s.line, "unknown colour key \"" + std::string(k) + "\"");
    // Only the c value is used; values for the other known keys are passed over. If c occurs
    // twice, the later one counts.
    if (k == "c") c_value = words[w + 1];
  }
  if (!c_value) throw AssetError(file, s.line, "colour \"" + key + "\" has no c value");
  if (IEquals(*c_value, "None")) return kTransparentPixel;
  if (auto ega = EgaColour(*c_value)) return *ega;
  throw AssetError(file, s.line,
                   "colour " + std::string(*c_value) +
                       " is not one of the 16 EGA palette colours (#RRGGBB) or None");
}

ColourTable ReadColourTable(const std::vector<XpmString>& strings, const XpmValues& values,
                            std::string_view file) {
  ColourTable table;
  for (int i = 0; i < values.colours; ++i) {
    // Colour strings start at index 1, behind the values string. ParseXpm has already checked that
    // enough strings exist.
    const XpmString& s = strings[1 + i];
    std::string key;
    const uint8_t colour = ReadColour(s, values.cpp, file, key);
    if (!table.emplace(key, colour).second)
      throw AssetError(file, s.line, "pixel characters \"" + key + "\" defined twice");
  }
  return table;
}

// The rows after the colours, each pixel looked up in the table.
void ReadPixels(const std::vector<XpmString>& strings, const XpmValues& values,
                const ColourTable& table, std::string_view file, PictureData& pic) {
  const int cpp = values.cpp;
  pic.pixels.reserve(static_cast<size_t>(pic.width) * pic.height);
  for (int y = 0; y < pic.height; ++y) {
    const XpmString& row = strings[1 + values.colours + y];
    // The exact length makes the cuts below fall on whole pixels. With 3 pixels of 2 characters, a
    // row must have 6, and x = 2 reads the characters at 4 and 5.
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
}

}  // namespace

PictureData ParseXpm(std::string_view text, std::string_view file) {
  XpmScanner scanner(text, file);
  std::vector<XpmString> strings = scanner.Scan();
  PictureData pic;
  pic.file = std::string(file);
  pic.name = Stem(file);
  if (pic.name.empty()) throw AssetError(file, 1, "the picture's file name gives no name");
  if (strings.empty()) scanner.Fail("no values string");

  const XpmValues values = ReadValues(strings[0], file);
  pic.width = values.width;
  pic.height = values.height;
  // A picture of 16 x 8 with 3 colours needs 1 + 3 + 8 = 12 strings: index 0 holds the values, 1
  // to 3 the colours and 4 to 11 the rows.
  const int expected = 1 + values.colours + pic.height;
  if (static_cast<int>(strings.size()) != expected)
    throw AssetError(file, strings.back().line,
                     "expected " + std::to_string(expected) + " strings (values, " +
                         std::to_string(values.colours) + " colours, " +
                         std::to_string(pic.height) + " rows), found " +
                         std::to_string(strings.size()));

  const ColourTable table = ReadColourTable(strings, values, file);
  ReadPixels(strings, values, table, file, pic);
  return pic;
}

}  // namespace talvo::assetc
