// The browser's key events as the keys the PC keyboard BIOS reported: what the game gets, and what
// the page leaves to the browser (nothing for the game).
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvo {
namespace {

TEST(WebKeysTest, BrowserKeysBecomeThePcKeysOrNothing) {
  struct Case {
    BrowserKey key;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {{"Enter", "Enter"}, {{28, 13}}},
      {{"Enter", "NumpadEnter"}, {{28, 13}}},
      {{"Enter", "Enter", /*ctrl=*/true}, {{28, 10}}},
      // Alt+Enter is the page's full screen, as it is the desktop window's.
      {{"Enter", "Enter", false, false, /*alt=*/true}, {}},
      {{"Escape", "Escape"}, {{1, 27}}},
      {{"Tab", "Tab"}, {{15, 9}}},
      {{"Tab", "Tab", false, /*shift=*/true}, {{15, 0}}},
      {{"Backspace", "Backspace"}, {{14, 8}}},
      {{"ArrowUp", "ArrowUp"}, {{72, 0}}},
      {{"Home", "Home"}, {{71, 0}}},
      {{"a", "KeyA"}, {{30, 'a'}}},
      {{"A", "KeyA", false, true}, {{30, 'A'}}},
      // A letter where the layout has it (AZERTY's A is on the US Q key): the US scan of what it
      // types.
      {{"a", "KeyQ"}, {{30, 'a'}}},
      {{" ", "Space"}, {{57, ' '}}},
      {{"7", "Numpad7"}, {{71, '7'}}},
      {{"+", "NumpadAdd"}, {{78, '+'}}},
      {{"t", "KeyT", /*ctrl=*/true}, {{20, 20}}},
      // Browsers keep Ctrl+T for a new tab: Alt+T is the game's Ctrl+T, wherever T lies.
      {{"t", "KeyT", false, false, /*alt=*/true}, {{20, 20}}},
      {{"T", "KeyT", false, true, true}, {{20, 20}}},
      // AltGr arrives as Ctrl with Alt: what it types is a character.
      {{"@", "Digit2", true, false, true}, {{3, '@'}}},
      // The browser's own and the modifiers alone: nothing for the game.
      {{"F5", "F5"}, {}},
      {{"F12", "F12"}, {}},
      {{"a", "KeyA", false, false, true}, {}},
      {{"Shift", "ShiftLeft", false, true}, {}},
      {{"Dead", "BracketLeft"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key " << c.key.key << " code " << c.key.code << " ctrl " << c.key.ctrl
                 << " shift " << c.key.shift << " alt " << c.key.alt);
    EXPECT_EQ(TranslateBrowserKey(c.key), c.keys);
  }
}

}  // namespace
}  // namespace talvo
