/*
 * Turns the text of one BDF font into a FontData in a single forward pass, throwing an AssetError
 * with the current line number at the first fault. LineReader hands out and counts raw lines,
 * NextLine skips blank and COMMENT lines and splits the others, and the Read methods consume them
 * in file order. The header has to be read before the glyphs, because each glyph's box is checked
 * against the ascent, descent and bounding box found there. Lines, keywords and arguments are
 * views into the caller's text, which must stay alive until Read returns.
 */
#include "bdf_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "asset_text.h"

namespace talvo::assetc {

namespace {

// Lines of a text file with their 1-based numbers; a CR before LF is dropped.
class LineReader {
 public:
  LineReader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  // The next line, or nullopt at the end of the file.
  std::optional<std::string_view> Next() {
    // After a last line without LF, pos_ is one past the size, so the test is >= and not ==. A
    // final LF does not produce an extra empty line.
    if (pos_ >= text_.size()) return std::nullopt;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    // Counted once the line is taken, so Fail names the line last returned; before the first call
    // the number is 0.
    ++line_no_;
    return line;
  }

  // Callers rely on this not returning: they dereference an optional right after the check that
  // calls Fail, and NextLine ends with it instead of a return.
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

// One line cut up by Split. Names and quoted strings are taken from rest, which keeps their inner
// blanks, while numbers are taken from args.
struct BdfLine {
  std::string_view keyword;
  std::string_view rest;  // everything after the keyword, leading blanks removed
  std::vector<std::string_view> args;
};

class BdfReader {
 public:
  BdfReader(std::string_view text, std::string_view file) : lines_(text, file) {}

  // Good for one call only: it uses up the lines and moves font_ out at the end.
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
    // `wanted` does not filter anything; it only names the missing item in the end-of-file
    // message. Callers check the keyword themselves.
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
    // A line of blanks alone comes back with an empty keyword, which NextLine treats as a line to
    // skip.
    if (i == std::string_view::npos) return l;
    line.remove_prefix(i);
    size_t end = line.find_first_of(" \t");
    l.keyword = line.substr(0, end);
    if (end != std::string_view::npos) {
      l.rest = line.substr(end);
      // With nothing but blanks after the keyword the search gives npos, and min turns that into
      // the full length, leaving rest empty instead of removing too much.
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

  // Requires exactly `count` arguments, each a whole number, so callers can index the result
  // without checking its size.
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

  // Strips the outer quotes and turns each doubled inner quote into one: "a""b" becomes a"b.
  std::string ParseString(std::string_view value, std::string_view property) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      lines_.Fail(std::string(property) + " must be a quoted string");
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '"') {
        // The bound i + 2 keeps the closing quote from serving as the second half of a pair. In
        // "a"" the quote at index 2 has only the closing one after it, so it is reported as stray.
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

  // Accepts the header lines in any order until CHARS ends the loop, so whether something is
  // missing can only be decided afterwards.
  void ReadHeader() {
    bool have_font = false, have_size = false, have_bbox = false, have_props = false;
    // Optional, because 0 is a legal value for all three and must be told apart from a property
    // that was not given.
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
          // NextLine passes over blank lines and comments, so these do not count towards the
          // announced number.
          BdfLine p = NextLine("a property");
          // Tested before the empty value below, since ENDPROPERTIES has no value either and would
          // otherwise be reported as a property lacking one.
          if (p.keyword == "ENDPROPERTIES")
            lines_.Fail("ENDPROPERTIES after " + std::to_string(i) + " properties, " +
                        std::to_string(count) + " announced");
          if (p.rest.empty()) lines_.Fail("property " + std::string(p.keyword) + " has no value");
          if (!seen.insert(std::string(p.keyword)).second)
            lines_.Fail("property " + std::string(p.keyword) + " given twice");
          // Without this check a number here would go to the integer branch and the font would
          // later be reported as having no name at all.
          if (p.keyword == "TALVO_NAME" && p.rest.front() != '"')
            lines_.Fail("TALVO_NAME must be a quoted string");
          // The first character alone decides the type. Properties not used here are still checked
          // for form and then dropped, and a quoted FONT_ASCENT does not set ascent, so it ends up
          // as missing.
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
        // Codes are limited to 0..255 and may not repeat, so a font cannot hold more than 256
        // glyphs.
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
    // An empty quoted name is refused here too, as it looks the same as an absent one.
    if (font_.name.empty()) lines_.Fail("property TALVO_NAME (the game's name) is missing");
    if (!ascent || !descent) lines_.Fail("properties FONT_ASCENT and FONT_DESCENT are required");
    if (*ascent < 0 || *descent < 0 || *ascent + *descent <= 0)
      lines_.Fail("FONT_ASCENT and FONT_DESCENT must be >= 0 with a positive sum");
    if (default_char && (*default_char < 0 || *default_char > 255))
      lines_.Fail("DEFAULT_CHAR must be 0 to 255");
    font_.ascent = *ascent;
    font_.descent = *descent;
    // -1 stands for "no default character"; CheckFinished skips its test for it.
    font_.default_char = default_char.value_or(-1);
  }

  // Reads exactly chars_ glyphs. Too few show up here as an early ENDFONT, too many in
  // CheckFinished as a further STARTCHAR.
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

  // ENCODING, DWIDTH and BBX may come in any order but must all precede BITMAP, because ReadBitmap
  // needs them to place and measure the rows. ENDCHAR is accepted only after a bitmap, so a glyph
  // without one fails as unexpected.
  void ReadGlyph(const std::string& glyph_name) {
    std::optional<int> encoding;
    std::optional<std::vector<int>> dwidth, bbx;
    for (;;) {
      BdfLine l = NextLine("ENDCHAR");
      if (l.keyword == "ENCODING") {
        // A second argument is allowed but not read. The form "-1 n" therefore fails on the range
        // check below.
        if (l.args.empty() || l.args.size() > 2) lines_.Fail("ENCODING needs one number");
        auto v = ToInt(l.args[0]);
        if (!v) lines_.Fail("ENCODING: \"" + std::string(l.args[0]) + "\" is not a number");
        if (*v < 0 || *v > 255)
          lines_.Fail("glyph " + glyph_name + ": encoding " + std::to_string(*v) +
                      " is not one of the game's 8-bit codes 0..255");
        encoding = *v;
      } else if (l.keyword == "SWIDTH") {
        // Called only for its checks: the line must hold two whole numbers, which are then
        // discarded.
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

  // Fills the entry for `code`, which ReadGlyph has already limited to 0..255. The `present` flag
  // is what reveals a second glyph with the same code, and CheckFinished reads it again for the
  // default character.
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
    // A glyph without area, such as a space, draws nothing, so its offsets are not held to the
    // font's limits.
    if (g.height > 0 && g.width > 0) {
      // y_offset is the bottom edge relative to the baseline. With y_offset -2 and height 10 the
      // glyph reaches 8 rows above it and 2 below, so the ascent must be at least 8 and the
      // descent at least 2.
      if (g.y_offset + g.height > font_.ascent)
        lines_.Fail(where + " reaches " + std::to_string(g.y_offset + g.height) +
                    " rows above the baseline; FONT_ASCENT is " + std::to_string(font_.ascent));
      if (-g.y_offset > font_.descent)
        lines_.Fail(where + " reaches " + std::to_string(-g.y_offset) +
                    " rows below the baseline; FONT_DESCENT is " + std::to_string(font_.descent));
      // bbox_ holds width, height, x offset, y offset in the file's order. All four edges must lie
      // within it; touching the border is allowed.
      if (g.x_offset < bbox_[2] || g.y_offset < bbox_[3] ||
          g.x_offset + g.width > bbox_[2] + bbox_[0] || g.y_offset + g.height > bbox_[3] + bbox_[1])
        lines_.Fail(where + ": BBX lies outside the FONTBOUNDINGBOX");
    }
    // Rows are padded to whole bytes: widths 1 to 8 take one byte, width 9 takes two.
    const int row_bytes = (g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y) {
      // Taken straight from lines_, since NextLine would skip blank lines. A blank row is an error
      // for a glyph with width, but it is the required row when the width is 0.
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
        // Comparing end catches a pair that is only half hexadecimal: "1G" parses as 1 without an
        // error code but stops one character early.
        if (ec != std::errc() || end != row.data() + 2 * b + 2)
          lines_.Fail(where + ": bitmap row " + std::to_string(y + 1) + " is not hexadecimal");
        // Rows are appended in file order without gaps, so row y begins at byte y * row_bytes.
        g.bits.push_back(static_cast<uint8_t>(value));
      }
      // The padding sits in the low bits of the row's last byte. Width 5 leaves 3 spare bits and
      // the mask 0b111, so a row of F8 passes and FC fails. A spare count above 0 also means the
      // row has at least one byte, so back() is valid.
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
    // Raw lines again, so after ENDFONT only blank lines are accepted and even a COMMENT is
    // refused.
    while (auto line = lines_.Next()) {
      if (line->find_first_not_of(" \t") != std::string_view::npos)
        lines_.Fail("text after ENDFONT");
    }
    // This has to wait until the glyphs are read, because the header names the default character
    // before any of them exists.
    if (font_.default_char >= 0 && !font_.glyphs[font_.default_char].present)
      throw AssetError(font_.file, lines_.line_no(),
                       "DEFAULT_CHAR " + Hex2(font_.default_char) + " has no glyph");
  }

  LineReader lines_;
  FontData font_;
  std::array<int, 4> bbox_{};
  int chars_ = 0;
};

}  // namespace

FontData ParseBdf(std::string_view text, std::string_view file) {
  return BdfReader(text, file).Read();
}

}  // namespace talvo::assetc
