#include "platform/sdl/sdl_keys.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

namespace talvo {
namespace {

// The US keyboard's rows: what consecutive keys type, unshifted and shifted, from a scan code on.
struct KeyRow {
  const char* chars;
  int first_scan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", 2},  {"!@#$%^&*()_+", 2},  {"qwertyuiop[]", 16},
    {"QWERTYUIOP{}", 16}, {"asdfghjkl;'`", 30}, {"ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", 43}, {"|ZXCVBNM<>?", 43},  {" ", 57},
};

// The keypad's keys and their scan codes; with Num Lock off most are cursor keys of the same code.
struct KeypadKey {
  int32_t sym;
  int scan;
  bool navigates;  // with Num Lock off it is a cursor key of the same scan code
};
constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_7, 71, true},      {SDLK_KP_8, 72, true},         {SDLK_KP_9, 73, true},
    {SDLK_KP_MINUS, 74, false}, {SDLK_KP_4, 75, true},         {SDLK_KP_5, 76, false},
    {SDLK_KP_6, 77, true},      {SDLK_KP_PLUS, 78, false},     {SDLK_KP_1, 79, true},
    {SDLK_KP_2, 80, true},      {SDLK_KP_3, 81, true},         {SDLK_KP_0, 82, true},
    {SDLK_KP_PERIOD, 83, true}, {SDLK_KP_MULTIPLY, 55, false}, {SDLK_KP_DIVIDE, 53, false},
};

// Latin-1 characters U+00A0..U+00FF as code page 437 codes (0: not in the code page).
constexpr uint8_t kLatin1ToCp437[96] = {
    0xFF, 0xAD, 0x9B, 0x9C, 0,    0x9D, 0,    0,    0,    0,    0xA6, 0xAE, 0xAA, 0,    0,    0,
    0xF8, 0xF1, 0xFD, 0,    0,    0xE6, 0,    0xFA, 0,    0,    0xA7, 0xAF, 0xAC, 0xAB, 0,    0xA8,
    0,    0,    0,    0,    0x8E, 0x8F, 0x92, 0x80, 0,    0x90, 0,    0,    0,    0,    0,    0,
    0,    0xA5, 0,    0,    0,    0,    0x99, 0,    0,    0,    0,    0,    0x9A, 0,    0,    0xE1,
    0x85, 0xA0, 0x83, 0,    0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0,    0xA4, 0x95, 0xA2, 0x93, 0,    0x94, 0xF6, 0,    0x97, 0xA3, 0x96, 0x81, 0,    0,    0x98,
};

}  // namespace

int UsScanForChar(char c) {
  for (const KeyRow& row : kRows) {
    for (int i = 0; row.chars[i] != '\0'; ++i) {
      if (row.chars[i] == c) return row.first_scan + i;
    }
  }
  return 0;
}

KeyDown TranslateKeyDown(int32_t sym, uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool left_alt = (mod & KMOD_LALT) != 0;
  // Right Alt is AltGr on many layouts (and arrives as Ctrl plus right Alt on some systems): what
  // it types is a character like any other.
  const bool alt_gr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  KeyDown down;
  auto at_once = [&down](int scan, int ch) {
    down.key = Key{scan, ch};
    return down;
  };
  switch (sym) {
    case SDLK_ESCAPE:
      return at_once(1, 27);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return at_once(28, ctrl ? 10 : 13);
    case SDLK_TAB:
      return at_once(15, shift ? 0 : 9);
    case SDLK_BACKSPACE:
      return at_once(14, ctrl ? 127 : 8);
    case SDLK_DELETE:
      return at_once(83, 0);
    case SDLK_INSERT:
      return at_once(82, 0);
    case SDLK_UP:
      return at_once(72, 0);
    case SDLK_DOWN:
      return at_once(80, 0);
    case SDLK_LEFT:
      return at_once(75, 0);
    case SDLK_RIGHT:
      return at_once(77, 0);
    case SDLK_HOME:
      return at_once(71, 0);
    case SDLK_END:
      return at_once(79, 0);
    case SDLK_PAGEUP:
      return at_once(73, 0);
    case SDLK_PAGEDOWN:
      return at_once(81, 0);
    default:
      break;
  }
  if (left_alt || (ctrl && !alt_gr)) {
    down.drop_text = true;
    if (ctrl && !left_alt && sym >= SDLK_a && sym <= SDLK_z) {
      int letter = static_cast<int>(sym - SDLK_a);
      down.key = Key{UsScanForChar(static_cast<char>('a' + letter)), letter + 1};
    }
    return down;
  }
  for (const KeypadKey& k : kKeypad) {
    if (k.sym != sym) continue;
    if (k.navigates && (mod & KMOD_NUM) == 0) {
      down.key = Key{k.scan, 0};
      down.drop_text = true;
    } else {
      down.text_scan = k.scan;
    }
    return down;
  }
  return down;  // a character key: its text follows (or it is a key the game never saw)
}

std::vector<Key> KeysForText(std::string_view utf8, int text_scan) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else {
      // Three- and four-byte sequences hold nothing the PC's code page has: skip them whole.
      len = (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
      cp = 0;
    }
    i += len;
    int scan = keys.empty() ? text_scan : 0;
    if (cp >= 32 && cp <= 126) {
      char c = static_cast<char>(cp);
      keys.push_back(Key{scan ? scan : UsScanForChar(c), c});
    } else if (cp >= 0xA0 && cp <= 0xFF && kLatin1ToCp437[cp - 0xA0] != 0) {
      keys.push_back(Key{scan, kLatin1ToCp437[cp - 0xA0]});
    }
  }
  return keys;
}

}  // namespace talvo
