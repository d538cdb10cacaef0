// The script language of the headless harness: one command a line, '#' starts a comment.
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/keys.h"

namespace talvo {

namespace {

// Scan codes of the US keyboard (set 1) for the printable characters, unshifted and shifted.
int ScanForChar(char c) {
  // Keys stand in scan code order, so a column plus the row's first code gives the scan code. 'e'
  // is column 2 of the second row: 16 + 2 = 18.
  static const char* const kRows[] = {
      "1234567890-=",
      "qwertyuiop[]",
      "asdfghjkl;'`",
      "\\zxcvbnm,./",
  };
  // Each character must keep the column of the unshifted one on the same key, since both tables
  // share kFirstScan. 'D' is column 2 of the third row, so it gets 30 + 2 = 32, as 'd' does.
  static const char* const kShifted[] = {
      "!@#$%^&*()_+",
      "QWERTYUIOP{}",
      "ASDFGHJKL:\"~",
      "|ZXCVBNM<>?",
  };
  static const int kFirstScan[] = {2, 16, 30, 43};
  if (c == ' ') return 57;
  // strchr also finds a string's terminating zero, so without this line a zero would match the end
  // of the first row and come out as 2 + 12 = 14.
  if (c == 0) return 0;
  for (int row = 0; row < 4; ++row) {
    for (const char* table : {kRows[row], kShifted[row]}) {
      if (const char* hit = std::strchr(table, c)) {
        return kFirstScan[row] + static_cast<int>(hit - table);
      }
    }
  }
  // Zero stands for a character that is on none of the rows; KeyForChar passes it on as the scan
  // code.
  return 0;
}

// The result is a view into the same text, so it lives no longer than that text. A '\r' goes from
// the end, which lets scripts with CRLF line ends parse like the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The whole text must be the number: "12x" fails because parsing stops before the end, and so do
// an empty text and a value too large for T. With an unsigned T a minus sign fails too.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// With no slash in the allowed set and no dot in front, a name can't hold a folder or be "..",
// while "deal-1.a" passes.
bool ValidShotName(std::string_view name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return name.front() != '.';
}

// The keys of a "type" command: the rest of the line exactly, after the one separating space.
void AppendTypedKeys(std::string_view line, int line_no, std::vector<ScriptItem>& items) {
  // The 5 is the word and its one separating space. The line comes untrimmed, so in "type  a " the
  // second space and the last one are typed as well. The first "type" found is the command itself,
  // as just blanks can precede it.
  const size_t at = line.find("type") + 5;
  // A bare "type" is 4 characters long, so `at` is past its end and substr would throw
  // std::out_of_range; the empty view leads to the ScriptError below instead.
  std::string_view typed = at <= line.size() ? line.substr(at) : std::string_view{};
  // The '\r' of a CRLF line end would otherwise be refused below as unprintable.
  if (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
  if (typed.empty()) throw ScriptError{line_no, "type needs a text"};
  for (char c : typed) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      throw ScriptError{line_no, "type takes printable characters only"};
    }
    ScriptItem item;
    item.kind = ScriptItem::Kind::Key;
    item.key = KeyForChar(c);
    item.line = line_no;
    items.push_back(item);
  }
}

// The arguments after a command's word, up to a comment.
std::vector<std::string_view> SplitArguments(std::string_view rest) {
  // The cut comes before the split, so "10 20 # here" leaves two arguments and the count checked
  // in ParseCommand ignores the comment.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    rest = rest.substr(0, hash);
  }
  rest = Trim(rest);
  std::vector<std::string_view> args;
  while (!rest.empty()) {
    const size_t e = rest.find_first_of(" \t");
    args.push_back(rest.substr(0, e));
    // Trimming what is left lets several blanks separate two arguments without making an empty one
    // between them. The views point into the caller's line.
    rest = e == std::string_view::npos ? std::string_view{} : Trim(rest.substr(e + 1));
  }
  return args;
}

// One command other than "type", with its arguments.
ScriptItem ParseCommand(std::string_view word, const std::vector<std::string_view>& args,
                        int line_no) {
  // Must run before a command touches args[0] or args[1], as nothing else checks that they exist.
  auto need = [&](size_t n, const char* usage) {
    if (args.size() != n) throw ScriptError{line_no, std::string("usage: ") + usage};
  };

  ScriptItem item;
  item.line = line_no;
  if (word == "key") {
    need(1, "key NAME");
    const std::optional<Key> key = KeyFromName(args[0]);
    if (!key) throw ScriptError{line_no, "unknown key name: " + std::string(args[0])};
    item.kind = ScriptItem::Kind::Key;
    item.key = *key;
  } else if (word == "click" || word == "rclick" || word == "move") {
    need(2, (std::string(word) + " X Y").c_str());
    // The coordinates are signed, so "-1" parses and has to be caught by the range test. The
    // message spells the limits out in digits and must follow kScreenWidth and kScreenHeight.
    if (!ParseNumber(args[0], item.x) || !ParseNumber(args[1], item.y) || item.x < 0 ||
        item.y < 0 || item.x >= kScreenWidth || item.y >= kScreenHeight) {
      throw ScriptError{line_no, "X and Y must be screen pixels, 0..639 and 0..349"};
    }
    item.kind = word == "move" ? ScriptItem::Kind::Move : ScriptItem::Kind::Press;
    item.buttons = word == "rclick" ? 2 : 1;
  } else if (word == "wait") {
    need(1, "wait MS");
    if (!ParseNumber(args[0], item.ms)) throw ScriptError{line_no, "MS must be a whole number"};
    item.kind = ScriptItem::Kind::Wait;
  } else if (word == "shot") {
    need(1, "shot NAME");
    if (!ValidShotName(args[0])) {
      throw ScriptError{line_no, "NAME may hold letters, digits, '-', '_' and '.'"};
    }
    item.kind = ScriptItem::Kind::Shot;
    item.name = std::string(args[0]);
  } else if (word == "snap") {
    need(2, "snap MS NAME");
    if (!ParseNumber(args[0], item.ms)) throw ScriptError{line_no, "MS must be a whole number"};
    if (!ValidShotName(args[1])) {
      throw ScriptError{line_no, "NAME may hold letters, digits, '-', '_' and '.'"};
    }
    item.kind = ScriptItem::Kind::Snap;
    item.name = std::string(args[1]);
  } else if (word == "clock") {
    need(1, "clock TICKS");
    // ticks has 32 bits, so a value above 4294967295 gets this error too, where the millisecond
    // fields take 64 bits.
    if (!ParseNumber(args[0], item.ticks)) {
      throw ScriptError{line_no, "TICKS must be a whole number"};
    }
    item.kind = ScriptItem::Kind::Clock;
  } else if (word == "quit") {
    need(1, "quit MS");
    if (!ParseNumber(args[0], item.ms)) throw ScriptError{line_no, "MS must be a whole number"};
    item.kind = ScriptItem::Kind::Quit;
  } else if (word == "hide") {
    need(1, "hide MS");
    if (!ParseNumber(args[0], item.ms)) throw ScriptError{line_no, "MS must be a whole number"};
    item.kind = ScriptItem::Kind::Hide;
  } else if (word == "stop") {
    need(0, "stop");
    item.kind = ScriptItem::Kind::Stop;
  } else {
    throw ScriptError{line_no, "unknown command: " + std::string(word)};
  }
  return item;
}

// One line of a script: its items appended to `items`.
void ParseLine(std::string_view line, int line_no, std::vector<ScriptItem>& items) {
  // A '#' starts a comment, except in the text of a "type" command, which is taken as it stands.
  const std::string_view body = Trim(line);
  if (body.empty() || body.front() == '#') return;
  const size_t sp = body.find_first_of(" \t");
  const std::string_view word = body.substr(0, sp);
  if (word == "type") {
    // Gets the raw line, not `body`: the trim has already dropped blanks at the end that are part
    // of the text.
    AppendTypedKeys(line, line_no, items);
    return;
  }
  const std::string_view rest =
      sp == std::string_view::npos ? std::string_view{} : body.substr(sp + 1);
  items.push_back(ParseCommand(word, SplitArguments(rest), line_no));
}

}  // namespace

Key KeyForChar(char c) {
  // The cast keeps the character code from going negative where char is signed.
  return Key{ScanForChar(c), static_cast<unsigned char>(c)};
}

std::optional<Key> KeyFromName(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
  };
  // Names match exactly, case included. A character of 0 marks a key that gives none; Shift+Tab
  // differs from Tab in that alone.
  static const Named kNamed[] = {
      {"Enter", {kScanEnter, kCharEnter}},
      {"Esc", {kScanEsc, kCharEsc}},
      {"Tab", {kScanTab, kCharTab}},
      {"Shift+Tab", {kScanTab, 0}},
      {"Backspace", {kScanBackspace, kCharBackspace}},
      {"Delete", {kScanDelete, 0}},
      {"Up", {kScanUp, 0}},
      {"Down", {kScanDown, 0}},
      {"Left", {kScanLeft, 0}},
      {"Right", {kScanRight, 0}},
      {"Home", {kScanHome, 0}},
      {"End", {kScanEnd, 0}},
      {"PgUp", {kScanPgUp, 0}},
      {"PgDn", {kScanPgDn, 0}},
      {"Ctrl+T", {20, kCharCtrlT}},  // the T key's scan code
      {"Space", {57, 32}},
  };
  for (const Named& n : kNamed) {
    if (n.name == name) return n.key;
  }
  // Space is left out by the > 32, and is reached by its name. "a" and "A" share scan code 30 and
  // differ in the character, 97 and 65.
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return KeyForChar(name[0]);
  return std::nullopt;
}

std::vector<ScriptItem> ParseScript(std::string_view text) {
  std::vector<ScriptItem> items;
  int line_no = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // The number goes up for blank and comment lines too, so an error names the line as an editor
    // counts it, from 1.
    ParseLine(line, ++line_no, items);
  }
  return items;
}

std::optional<ScriptReader> ScriptReader::Open(const std::filesystem::path& path) {
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) return std::nullopt;
  std::error_code ec;
  // With `ec` a failed query gives false rather than throwing, and the file then takes the
  // in-memory path, which can be rewound in any case.
  if (std::filesystem::is_regular_file(path, ec)) return ScriptReader(std::move(file));
  // A pipe, say, is read once: into memory, to be read from there twice.
  auto text = std::make_unique<std::stringstream>();
  *text << file->rdbuf();
  return ScriptReader(std::move(text));
}

std::optional<ScriptItem> ScriptReader::Next() {
  // A loop, since blank and comment lines add no items. A "type abc" line adds three, handed out
  // over three calls before the next line is read.
  while (next_of_line_ == line_items_.size()) {
    line_items_.clear();
    next_of_line_ = 0;
    std::string line;
    // The list is already empty here, so a further call at the end tries the stream again and
    // returns nullopt again.
    if (!std::getline(*in_, line)) return std::nullopt;
    ParseLine(line, ++line_no_, line_items_);
  }
  return line_items_[next_of_line_++];
}

void ScriptReader::Rewind() {
  // Reading to the end left the stream's fail bit set, and seekg does nothing while it is; the
  // clear has to come first.
  in_->clear();
  in_->seekg(0);
  line_no_ = 0;
  // Drops keys still left from a "type" line, which would otherwise come out ahead of the first
  // line.
  line_items_.clear();
  next_of_line_ = 0;
}

}  // namespace talvo
