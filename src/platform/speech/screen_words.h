// The words of a screen, for a player who cannot see it: the game's own texts, as the screen tells
// of each one it draws (Screen::SetTextObserver), in the order a reader takes them once the screen
// is shown: top to bottom, and left to right along a line.
//
// A text counts only as it shows when the screen is shown: one drawn over, cleared or covered by a
// window since is not read, and a title in relief (the same text drawn two or three times a pixel
// or two apart, its face last) is read once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace talvo {

// A text where it lies on the screen (absolute coordinates), as it is read.
struct ShownText {
  std::string text;
  Rect box;
};

// The texts in reading order, one line of speech each. Texts belong to one line when each one's
// middle lies within the first one's height; a line's texts go left to right, and pieces of a line
// that nearly touch (a gap of no more than half the line's height, as between the words of a
// sentence drawn in two colours) are read as one, with a space between them. A text of several
// lines (broken by CR or LF) is as many lines of speech; blank ones are left out.
std::vector<std::string> ReadingOrder(std::vector<ShownText> texts);

class ScreenWords {
 public:
  // To be told of each text the screen draws:
  //   screen.SetTextObserver([&](const TextDraw& d) { words.Drawn(d); });
  void Drawn(const TextDraw& draw);
  // The screen is being shown as `shown`: the lines of what still shows of the texts drawn since the
  // last time, in reading order. What comes next starts afresh.
  std::vector<std::string> TakeScreen(const Framebuffer& shown);

  // The share of a text's pixels that must still show it when the screen is shown.
  static constexpr double kStillShows = 0.75;

 private:
  struct Drawing {
    ShownText shown;
    std::vector<uint8_t> covered;  // over its box row by row: 1 where its glyphs (or cells) went
    int color = 0, cell_color = -1;
    int x = 0, y = 0;  // where it was drawn, for the layers of a title in relief
    uint64_t drawings = 0;
  };
  static bool Shows(const Drawing& d, const Framebuffer& shown);
  std::vector<Drawing> drawn_;
};

}  // namespace talvo
