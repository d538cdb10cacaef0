#include "platform/speech/screen_words.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace talvo {

namespace {

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || static_cast<unsigned char>(c) < 0x20; });
}

int Height(const Rect& r) {
  return r.bottom - r.top + 1;
}

int64_t Area(const Rect& r) {
  return r.Empty() ? 0 : int64_t{r.right - r.left + 1} * (r.bottom - r.top + 1);
}

// A line as it is said: a text of several lines (broken by CR or LF) is as many lines of speech.
void AddLines(std::string_view text, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      lines.emplace_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> ReadingOrder(std::vector<ShownText> texts) {
  std::stable_sort(texts.begin(), texts.end(), [](const ShownText& a, const ShownText& b) {
    return a.box.top != b.box.top ? a.box.top < b.box.top : a.box.left < b.box.left;
  });
  std::vector<std::string> pieces;
  size_t first = 0;
  while (first < texts.size()) {
    // The line: the texts whose middle lies within its first text's height.
    const Rect& band = texts[first].box;
    size_t end = first + 1;
    while (end < texts.size()) {
      const int middle = (texts[end].box.top + texts[end].box.bottom) / 2;
      if (middle < band.top || middle > band.bottom) break;
      ++end;
    }
    std::stable_sort(
        texts.begin() + first, texts.begin() + end,
        [](const ShownText& a, const ShownText& b) { return a.box.left < b.box.left; });
    const int near = Height(band) / 2;
    for (size_t i = first; i < end; ++i) {
      if (i > first && texts[i].box.left - texts[i - 1].box.right - 1 <= near) {
        pieces.back() += ' ' + texts[i].text;
      } else {
        pieces.push_back(texts[i].text);
      }
    }
    first = end;
  }
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) AddLines(piece, lines);
  return lines;
}

void ScreenWords::Drawn(const TextDraw& draw) {
  if (draw.box.Empty() || IsBlank(draw.text)) return;
  // A text drawn over the most of an earlier one takes its place: the same text again where it was
  // (drawn anew, or the next layer of a title in relief), or another in its box ("Sound Off" where
  // "Sound On" was, whose pixels it mostly shares).
  std::erase_if(drawn_, [&](const Drawing& d) {
    const bool again =
        d.shown.text == draw.text && std::abs(d.x - draw.x) <= 2 && std::abs(d.y - draw.y) <= 2;
    return again || 2 * Area(d.shown.box.Intersect(draw.box)) >= Area(d.shown.box);
  });
  Drawing d;
  d.shown = {std::string(draw.text), draw.box};
  d.color = draw.color;
  d.cell_color = draw.cell_color;
  d.x = draw.x;
  d.y = draw.y;
  d.drawings = draw.drawings;
  d.covered = *draw.covered;
  drawn_.push_back(std::move(d));
}

// Whether the text still shows as it was drawn: its glyphs in their colour, on something else.
// A text in inverted cells shows as its cells with the glyphs cut out of them in colour 0.
bool ScreenWords::Shows(const Drawing& d, const Framebuffer& shown) {
  size_t glyphs = 0, glyphs_still = 0, around = 0, around_other = 0, cells = 0;
  const Rect& box = d.shown.box;
  size_t i = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x, ++i) {
      const int color = shown[static_cast<size_t>(y) * kScreenWidth + x];
      if (d.covered[i]) {
        ++glyphs;
        if (d.cell_color >= 0) {
          glyphs_still += color == d.cell_color || color == 0;
          cells += color == d.cell_color;
        } else {
          glyphs_still += color == d.color;
        }
      } else {
        ++around;
        around_other += color != d.color;
      }
    }
  }
  if (glyphs == 0 || glyphs_still < kStillShows * static_cast<double>(glyphs)) return false;
  if (d.cell_color >= 0) return 2 * cells >= glyphs;  // the cells are more than the glyphs in them
  return around == 0 || 2 * around_other >= around;
}

std::vector<std::string> ScreenWords::TakeScreen(const Framebuffer& shown) {
  std::vector<ShownText> showing;
  for (Drawing& d : drawn_) {
    if (Shows(d, shown)) showing.push_back(std::move(d.shown));
  }
  drawn_.clear();
  return ReadingOrder(std::move(showing));
}

}  // namespace talvo
