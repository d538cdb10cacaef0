#include "platform/sdl/sdl_keys.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

namespace talvo {
namespace {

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

}  // namespace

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

}  // namespace talvo
