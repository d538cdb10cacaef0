#include "platform/web/web_keys.h"

#include "platform/typed_keys.h"

namespace talvo {
namespace {

struct NamedKey {
  std::string_view name;
  int scan;
  int ch;
};
// Keys without a character of their own (Enter, Tab, Backspace and Ctrl are handled apart).
constexpr NamedKey kNamed[] = {
    {"Escape", 1, 27},    {"Delete", 83, 0},    {"Insert", 82, 0},     {"ArrowUp", 72, 0},
    {"ArrowDown", 80, 0}, {"ArrowLeft", 75, 0}, {"ArrowRight", 77, 0}, {"Home", 71, 0},
    {"End", 79, 0},       {"PageUp", 73, 0},    {"PageDown", 81, 0},
};

// The keypad's character keys and their scan codes.
struct KeypadKey {
  std::string_view code;
  int scan;
};
constexpr KeypadKey kKeypad[] = {
    {"Numpad7", 71},       {"Numpad8", 72},        {"Numpad9", 73},      {"NumpadSubtract", 74},
    {"Numpad4", 75},       {"Numpad5", 76},        {"Numpad6", 77},      {"NumpadAdd", 78},
    {"Numpad1", 79},       {"Numpad2", 80},        {"Numpad3", 81},      {"Numpad0", 82},
    {"NumpadDecimal", 83}, {"NumpadMultiply", 55}, {"NumpadDivide", 53},
};

// Whether the key's name is one character it types (a name like "Enter" is several).
bool TypesOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  auto b = static_cast<unsigned char>(key[0]);
  size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
  return key.size() == len;
}

}  // namespace

std::vector<Key> TranslateBrowserKey(const BrowserKey& k) {
  // Ctrl with right Alt is how AltGr arrives on some systems: what it types is a character.
  const bool alt_gr = k.ctrl && k.alt;
  if (k.key == "Enter" && k.alt && !k.ctrl) return {};  // the page's full screen, as on the desktop
  if (k.key == "Enter") return {Key{28, k.ctrl ? 10 : 13}};
  if (k.key == "Tab") return {Key{15, k.shift ? 0 : 9}};
  if (k.key == "Backspace") return {Key{14, k.ctrl ? 127 : 8}};
  for (const NamedKey& n : kNamed) {
    if (n.name == k.key) return {Key{n.scan, n.ch}};
  }
  if (!TypesOneCharacter(k.key)) return {};
  // Browsers keep Ctrl+T for a new tab, out of the page's reach: Alt+T is the card picker's Ctrl+T.
  if (k.alt && !k.ctrl && k.code == "KeyT") return {Key{20, 20}};
  if (!alt_gr && (k.alt || k.ctrl)) {
    // Ctrl with a letter is the letter's control character; Alt's keys are not the game's.
    if (k.ctrl && !k.alt && k.code.size() == 4 && k.code.substr(0, 3) == "Key") {
      char letter = static_cast<char>(k.code[3] - 'A' + 'a');
      if (letter >= 'a' && letter <= 'z') return {Key{UsScanForChar(letter), letter - 'a' + 1}};
    }
    return {};
  }
  int scan = 0;
  for (const KeypadKey& p : kKeypad) {
    if (p.code == k.code) scan = p.scan;
  }
  return KeysForText(k.key, scan);
}

}  // namespace talvo
