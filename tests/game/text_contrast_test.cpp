// Every text the game writes stands out from what it is written on, in every colour scheme that
// TALVO.DAT ships with. The game is played through its screens under each shipped scheme in turn;
// the screen tells us of every text it draws, and the colours that the text and its background
// show in the palette in force (the colour editor loads one of its own) are compared: WCAG 2's
// contrast of the sRGB colours' relative luminances, (L1 + 0.05) / (L2 + 0.05).
//
// A title in relief is one text drawn two or three times a pixel apart (a dark shadow, a light
// highlight, the face last): the face is what is read, against what lay under the title before
// its first layer went down; the shadow and the highlight are its edges, not texts of their own.
//
// The same play-through measures the bevelled boxes' edges (the procedures' bevel observer tells
// of each box): every band of light or shadowed rings against the fill it borders and against what
// lies outside it, on the screen as the player was next shown it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "deal_fixture.h"
#include "flow/shared_elements.h"
#include "game/draw_results.h"
#include "options/color_schemes.h"
#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "platform/records/record_file.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "startup/startup.h"
#include "state/game.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using deal::Point;

const fs::path kBin = TALVO_BIN_DIR;

// --- Contrast ------------------------------------------------------------------------------------

double Linear(uint8_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint8_t ega) {
  const Rgb c = EgaToRgb(ega);
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(uint8_t ega_a, uint8_t ega_b) {
  const double a = Luminance(ega_a), b = Luminance(ega_b);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(Contrast, FollowsTheWcagFormula) {
  EXPECT_NEAR(Contrast(0, 63), 21.0, 1e-9) << "black on white";
  EXPECT_NEAR(Contrast(63, 0), 21.0, 1e-9) << "either way round";
  EXPECT_NEAR(Contrast(21, 21), 1.0, 1e-9);
  // #AAAAAA: 0.402 relative luminance.
  EXPECT_NEAR(Contrast(0, 7), 9.04, 0.01);
  EXPECT_NEAR(Contrast(63, 7), 2.32, 0.01);
  // #0000AA on black, #FF0000 on white.
  EXPECT_NEAR(Contrast(1, 0), 1.58, 0.01);
  EXPECT_NEAR(Contrast(36, 63), 4.00, 0.01);
}

// Every text drawn once: WCAG's level for text.
constexpr double kTextContrast = 4.5;
// The face of a text in relief. The faces are colour 8 on the panels' colour 2 (and "Sorry" white
// on it), and black captions stand on both of these colours too (the buttons on 2, the money, the
// results and the banner on 8): 4.5:1 from black for both and 4.5:1 between them leaves one pair
// of EGA colours, #AA55AA and white, for every scheme. The faces, outlined by their dark edge, are
// held to WCAG's level for large text instead.
constexpr double kReliefContrast = 3.0;
// A bevel's edge against what it borders. The edges are white (15) and black (0), and the boxes of
// the money, the results and the banner are filled with colour 8, the faces' colour: with black
// on 2 and 8 at 4.5:1, the faces on 2 at 3:1 and white on 2 at 3:1, colour 8 has at least 0.63 of
// white's luminance, so no scheme can give white edges on it WCAG's 3:1 for graphical objects
// (1.56:1 at best; 1.37:1 among the EGA's colours). Looked at in the window, a white line on
// #FFFFAA (1.04:1) is gone, on #FFFF00 (1.07:1) barely there, and from #AAFFFF (1.14:1) on it
// reads as a line; the game's own look has white on cyan at 1.25:1. An edge is held to a little
// above where it begins to show.
constexpr double kEdgeContrast = 1.2;

// --- What the screen writes ----------------------------------------------------------------------

// One text as the player sees it: its face and what it stands on.
struct Written {
  std::string text;
  int face = 0;        // colour number of the glyphs (of the last layer)
  int background = 0;  // colour number under it before its first layer
  EgaPalette palette{};
  int layers = 1;
  std::vector<std::pair<int, int>> corners;  // top-left corner of each layer
  uint64_t drawings = 0;                     // the screen's count at its first layer
  std::string when;                          // the player's last step before it
  double Ratio() const { return Contrast(palette[face], palette[background]); }
};

double Required(const Written& w) {
  return w.layers > 1 ? kReliefContrast : kTextContrast;
}

// What a text is written on: the most common colour among the pixels of its box that its glyphs
// leave alone (all of them, should the glyphs cover the whole box).
int BackgroundOf(const TextDraw& d) {
  std::array<int, 16> around{}, all{};
  const int w = d.box.right - d.box.left + 1;
  for (int y = d.box.top; y <= d.box.bottom; ++y) {
    for (int x = d.box.left; x <= d.box.right; ++x) {
      const int color = (*d.pixels)[y * kScreenWidth + x] & 15;
      ++all[color];
      if (!(*d.covered)[(y - d.box.top) * w + (x - d.box.left)]) ++around[color];
    }
  }
  const bool any = std::any_of(around.begin(), around.end(), [](int n) { return n > 0; });
  const std::array<int, 16>& count = any ? around : all;
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

// Collects the texts from the screen's observer. A layer joins the text it belongs to when it is
// the same string, drawn one or two pixels diagonally off one of its layers, with nothing but texts
// drawn since.
class TextLog {
 public:
  void Watch(Screen& screen) {
    screen.SetTextObserver([this](const TextDraw& d) { Take(d); });
  }

  // The player's step: what is written from now on comes after it.
  void Took(const std::string& step) { when_ = "after " + step; }
  // What is written from now on, in words.
  void At(std::string when) { when_ = std::move(when); }

  const std::vector<Written>& Texts() const { return texts_; }
  const std::string& When() const { return when_; }

 private:
  void Take(const TextDraw& d) {
    if (d.box.Empty()) return;
    for (auto it = texts_.rbegin(); it != texts_.rend() && it->drawings == d.drawings; ++it) {
      if (it->text != d.text) continue;
      const bool layer = std::any_of(it->corners.begin(), it->corners.end(), [&](auto c) {
        const int dx = d.x - c.first, dy = d.y - c.second;
        return dx == dy && dx != 0 && std::abs(dx) <= 2;
      });
      if (!layer) continue;
      it->face = d.color;
      it->palette = *d.palette;
      it->corners.emplace_back(d.x, d.y);
      ++it->layers;
      return;
    }
    Written w;
    w.text = std::string(d.text);
    w.face = d.color;
    w.background = d.cell_color >= 0 ? d.cell_color : BackgroundOf(d);
    w.palette = *d.palette;
    w.corners.emplace_back(d.x, d.y);
    w.drawings = d.drawings;
    w.when = when_;
    texts_.push_back(std::move(w));
  }

  std::vector<Written> texts_;
  std::string when_ = "before the first step";
};

TEST(TextLog, TakesTheFaceOfATitleInReliefAgainstWhatLayUnderIt) {
  TestGame t;
  TextLog log;
  log.Watch(t.screen);
  t.Clear(3);
  WindowColors colors = t.screen.GetWindowColors();
  auto draw = [&](int color, int x, int y, std::string_view text) {
    colors[kWinText] = static_cast<uint8_t>(color);
    t.screen.SetWindowColors(colors);
    t.screen.DrawText(text, x, y);
  };
  t.screen.SetGlyphMode(1);
  // A title: shadow, highlight, face.
  draw(0, 101, 51, "TITLE");
  draw(15, 99, 49, "TITLE");
  draw(8, 100, 50, "TITLE");
  // A heading drawn twice with another text between: still one text.
  draw(5, 100, 100, "HEAD");
  draw(5, 100, 120, "OTHER");
  draw(8, 101, 101, "HEAD");
  // The same string again at the same place, or after something else was drawn: a text of its own.
  draw(0, 100, 150, "AGAIN");
  draw(0, 100, 150, "AGAIN");
  t.screen.FillRect(2, 300, 0, 10, 10);
  draw(0, 101, 151, "AGAIN");
  // On a white box.
  t.screen.FillRect(15, 200, 200, 100, 30);
  draw(0, 205, 205, "ON WHITE");

  const std::vector<Written>& texts = log.Texts();
  ASSERT_EQ(texts.size(), 7u);
  struct Want {
    const char* text;
    int face, background, layers;
  } want[] = {{"TITLE", 8, 3, 3}, {"HEAD", 8, 3, 2},  {"OTHER", 5, 3, 1},    {"AGAIN", 0, 3, 1},
              {"AGAIN", 0, 3, 1}, {"AGAIN", 0, 3, 1}, {"ON WHITE", 0, 15, 1}};
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].text, want[i].text);
    EXPECT_EQ(texts[i].face, want[i].face);
    EXPECT_EQ(texts[i].background, want[i].background);
    EXPECT_EQ(texts[i].layers, want[i].layers);
    EXPECT_EQ(texts[i].when, "before the first step");
  }
}

// --- What the bevels draw ------------------------------------------------------------------------

// One side of a bevel's band of edges as the player saw it: a run of its rings (with the outline,
// where it is of the same colour) that shows one colour across, against what lies next to it on
// one side, outwards or inwards.
struct EdgeSeen {
  Rect box;               // the bevel, absolute
  std::string side;       // "top", "left", "bottom", "right"
  bool outwards = false;  // against what lies outside the band (else the fill or ring inside it)
  int edge = 0;           // colour number of the band
  int neighbour = 0;      // colour number next to it, the most common along the side
  EgaPalette palette{};   // the palette it was shown in
  std::string when;
  double Ratio() const { return Contrast(palette[edge], palette[neighbour]); }
};

// Collects the bevels from the procedures' bevel observer and measures each one on the screen the
// player is next shown, in the palette then in force. Across each side of a bevel, from what lies
// outside it to its inside, lie its outline (if it has one), its rings and its fill; a ring's edge
// is measured against the nearest pixels on either side that show another colour, so two rings of
// the same colour side by side are one band, one edge to the eye. Along the side, the corners
// (where the other sides' edges cross) are left out, and so is every place where anything across
// the side changed between the bevel's drawing and the screen shown (a cell drawn over its
// neighbour's edge, a caption on a cell, a window opened over it); what the edge borders is the
// colour most of the rest show.
class EdgeLog {
 public:
  explicit EdgeLog(const TextLog& texts) : texts_(texts) {
    SetBevelObserver([this](const Screen& screen, const BevelDraw& d) { Take(screen, d); });
  }
  ~EdgeLog() { SetBevelObserver(nullptr); }
  EdgeLog(const EdgeLog&) = delete;
  EdgeLog& operator=(const EdgeLog&) = delete;

  // The screen is shown: every bevel drawn since is measured on it.
  void Presented(const Framebuffer& fb, const EgaPalette& palette) {
    for (const Pending& p : pending_) Measure(p, fb, palette);
    pending_.clear();
  }

  const std::vector<EdgeSeen>& Edges() const { return edges_; }

 private:
  // One side of a bevel: from (x0, y0) along it, and across it inwards.
  struct Side {
    const char* name;
    int x0, y0, along_x, along_y, in_x, in_y, length;
    bool top_left;
  };
  // Across a side, offset 0 is the box's own border: the outline, or without one what lies
  // outside; the rings lie at 1 .. depth, the inside at depth + 1.
  struct Pending {
    BevelDraw draw;
    std::string when;
    int first = 0;  // the first offset across that the bevel draws: 0 with an outline, else 1
    // Per side, per place along it clear of the corners, the colours across it as drawn, from
    // what lies outside (-1 off the screen) at first - 1 to the inside.
    std::vector<std::vector<std::vector<int>>> across;
  };

  static std::vector<Side> SidesOf(const Rect& b) {
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    return {{"top", b.left, b.top, 1, 0, 0, 1, w, true},
            {"left", b.left, b.top, 0, 1, 1, 0, h, true},
            {"bottom", b.left, b.bottom, 1, 0, 0, -1, w, false},
            {"right", b.right, b.top, 0, 1, -1, 0, h, false}};
  }

  static std::vector<std::vector<std::vector<int>>> Across(const Pending& p,
                                                           const Framebuffer& fb) {
    const int inside = p.draw.look.depth + 1;
    std::vector<std::vector<std::vector<int>>> out;
    for (const Side& side : SidesOf(p.draw.box)) {
      std::vector<std::vector<int>>& places = out.emplace_back();
      for (int t = inside; t < side.length - inside; ++t) {
        std::vector<int>& colors = places.emplace_back();
        for (int offset = p.first - 1; offset <= inside; ++offset) {
          const int x = side.x0 + side.along_x * t + side.in_x * offset;
          const int y = side.y0 + side.along_y * t + side.in_y * offset;
          const bool on = x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight;
          colors.push_back(on ? fb[y * kScreenWidth + x] & 15 : -1);
        }
      }
    }
    return out;
  }

  void Take(const Screen& screen, const BevelDraw& d) {
    const BevelStyle& look = d.look;
    if ((look.style != 0 && look.style != 1) || look.depth <= 0) return;  // no ring edges
    const Rect& b = d.box;
    // Too small to have an inside: its sides' rings meet.
    const int across = 2 * (look.depth + 1);
    if (b.right - b.left + 1 <= across || b.bottom - b.top + 1 <= across) return;
    Pending p{d, texts_.When(), look.outline == 1 ? 0 : 1, {}};
    p.across = Across(p, screen.Pixels());
    pending_.push_back(std::move(p));
  }

  void Measure(const Pending& p, const Framebuffer& fb, const EgaPalette& palette) {
    const BevelStyle& look = p.draw.look;
    const int inside = look.depth + 1;
    const std::vector<std::vector<std::vector<int>>> shown = Across(p, fb);
    const std::vector<Side> sides = SidesOf(p.draw.box);
    for (size_t n = 0; n < sides.size(); ++n) {
      const Side& side = sides[n];
      // Style 0 is raised: the light colour on the top and left.
      const bool light = side.top_left == (look.style == 0);
      const int ring_color = (light ? look.light_color : look.shadow_color) & 15;
      // Per band (by its first ring) and direction, how often each neighbour colour came.
      std::map<std::pair<int, bool>, std::array<int, 16>> counts;
      for (size_t t = 0; t < shown[n].size(); ++t) {
        const std::vector<int>& across = shown[n][t];
        if (across != p.across[n][t]) continue;  // drawn over since
        auto at = [&](int offset) { return across[static_cast<size_t>(offset - p.first + 1)]; };
        auto same = [&](int offset, int color) {
          return at(offset) >= 0 && palette[at(offset)] == palette[color];
        };
        for (int ring = 1; ring <= look.depth; ++ring) {
          const int here = at(ring);
          if (here != ring_color) continue;  // a corner pixel of the fill (corners = 1)
          if (ring > 1 && same(ring - 1, here)) continue;  // the first ring of its band only
          int out = ring;
          while (out - 1 >= p.first && same(out - 1, here)) --out;
          int in = ring;
          while (in + 1 <= look.depth && same(in + 1, here)) ++in;
          if (at(out - 1) >= 0) ++counts[{ring, true}][at(out - 1)];
          // A ring drawn in the fill's own colour number is meant to widen the fill (the colour
          // editor's white list), in every palette: only what lies outside it is an edge.
          if (in + 1 < inside || look.fill_color == kNoFill ||
              (look.fill_color & 15) != ring_color) {
            ++counts[{ring, false}][at(in + 1)];
          }
        }
      }
      for (const auto& [key, count] : counts) {
        EdgeSeen e;
        e.box = p.draw.box;
        e.side = side.name;
        e.outwards = key.second;
        e.edge = ring_color;
        e.neighbour =
            static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
        e.palette = palette;
        e.when = p.when;
        edges_.push_back(std::move(e));
      }
    }
  }

  const TextLog& texts_;
  std::vector<Pending> pending_;
  std::vector<EdgeSeen> edges_;
};

TEST(EdgeLog, MeasuresEachBandOfRingsAgainstWhatLiesEitherSideOnTheScreenShown) {
  TestGame t;
  TextLog texts;
  EdgeLog log(texts);
  t.Clear(1);
  EgaPalette palette = t.screen.Palette();
  palette[8] = 63;  // colour 8 white, as Twilight had it
  t.screen.LoadPalette(palette);
  // The results table's box: a black outline, two sunken rings (white top and left, black bottom
  // and right), filled with colour 8.
  DrawBevelBox(t.screen, 10, 10, 100, 60,
               {.outline = 1,
                .style = 1,
                .depth = 2,
                .outline_color = 0,
                .fill_color = 8,
                .shadow_color = 15,
                .light_color = 0});
  // Two raised cells without a fill (black top and left, white bottom and right), the second drawn
  // over the first one's right edge; then a white window over the second one's bottom edge.
  const BevelStyle cell{.style = 0, .depth = 1, .fill_color = kNoFill, .shadow_color = 15};
  DrawBevelBox(t.screen, 200, 10, 250, 40, cell);
  DrawBevelBox(t.screen, 248, 10, 298, 40, cell);
  t.screen.FillRect(15, 240, 35, 80, 20);
  // The colour editor's well: its white bottom and right rings widen its white list.
  DrawBevelBox(t.screen, 20, 100, 100, 150,
               {.outline = 1,
                .style = 1,
                .depth = 2,
                .outline_color = 0,
                .fill_color = 15,
                .shadow_color = 2,
                .light_color = 15});
  EXPECT_TRUE(log.Edges().empty()) << "measured before the screen was shown";
  log.Presented(t.screen.Pixels(), t.screen.Palette());

  using Seen = std::tuple<int, std::string, bool, int, int>;  // box, side, outwards, colours
  std::set<Seen> seen;
  for (const EdgeSeen& e : log.Edges()) {
    EXPECT_TRUE(seen.insert({e.box.left, e.side, e.outwards, e.edge, e.neighbour}).second)
        << "measured twice: " << e.box.left << " " << e.side;
    if (e.box.left == 10 && e.side == "top" && !e.outwards) {
      EXPECT_NEAR(e.Ratio(), 1.0, 1e-9) << "white on the white fill";
    }
  }
  const std::set<Seen> want = {
      // The box's white rings, one band, between the outline and the fill.
      {10, "top", true, 15, 0},
      {10, "top", false, 15, 8},
      {10, "left", true, 15, 0},
      {10, "left", false, 15, 8},
      // Its black rings with the black outline, one band, between the screen and the fill.
      {10, "bottom", true, 0, 1},
      {10, "bottom", false, 0, 8},
      {10, "right", true, 0, 1},
      {10, "right", false, 0, 8},
      // The first cell, all but its right edge, which the second one covers; its bottom edge
      // is clear of the window for the most part.
      {200, "top", true, 0, 1},
      {200, "top", false, 0, 1},
      {200, "left", true, 0, 1},
      {200, "left", false, 0, 1},
      {200, "bottom", true, 15, 1},
      {200, "bottom", false, 15, 1},
      // The second cell, all but its bottom edge under the window.
      {248, "top", true, 0, 1},
      {248, "top", false, 0, 1},
      {248, "left", true, 0, 1},
      {248, "left", false, 0, 1},
      {248, "right", true, 15, 1},
      {248, "right", false, 15, 1},
      // The well: its shadowed rings between the outline and the list, its white ones against the
      // outline only.
      {20, "top", true, 2, 0},
      {20, "top", false, 2, 15},
      {20, "left", true, 2, 0},
      {20, "left", false, 2, 15},
      {20, "bottom", true, 15, 0},
      {20, "right", true, 15, 0},
  };
  EXPECT_EQ(seen, want);
}

// --- Playing through the screens -----------------------------------------------------------------

// What the player does next, in words for the messages.
struct Step {
  std::string what;
  std::optional<Key> key;  // a key, or else a click at (x, y)
  int x = 0, y = 0;
};
Step Press(std::string what, const char* key_name) {
  const std::optional<Key> key = KeyFromName(key_name);
  EXPECT_TRUE(key) << key_name;
  return Step{std::move(what), key.value_or(Key{}), 0, 0};
}
Step Click(std::string what, Point p) {
  return Step{std::move(what), std::nullopt, p.x, p.y};
}
void Type(std::vector<Step>& steps, const std::string& what, const std::string& text) {
  for (char c : text) steps.push_back(Step{what + " \"" + c + "\"", KeyForChar(c), 0, 0});
}

// The player: every step is made once the game has been waiting for input for a while, as a
// person would, whatever the game did before. Only this class decides when input arrives.
class Player : public HeadlessBackend {
 public:
  // How long the player looks at a screen before the next key or click.
  static constexpr uint64_t kLookMs = 1000;
  // A run that goes on longer than this (virtual time) waits for something the steps do not give.
  static constexpr uint64_t kGiveUpMs = 60ull * 60 * 1000;

  Player(std::vector<Step> steps, TextLog& log, EdgeLog& edges)
      : steps_(std::move(steps)), log_(log), edges_(edges) {}

  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
               std::span<const Rect> changed) override {
    HeadlessBackend::Present(fb, palette, pointer, changed);
    edges_.Presented(fb, palette);
  }
  void ScreenClosed(const Framebuffer& fb, const EgaPalette& palette) override {
    edges_.Presented(fb, palette);
    HeadlessBackend::ScreenClosed(fb, palette);
  }

  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override {
    if (NowMs() > kGiveUpMs) throw ScriptEnded{};
    // A step is made once the one before has been taken whole (a click is a move and a press).
    if (unread_ == 0 && deadline_ms > NowMs() && next_ < steps_.size()) {
      if (!waiting_since_) waiting_since_ = NowMs();
      const Step& step = steps_[next_];
      const uint64_t due = *waiting_since_ + kLookMs;
      const bool wanted = step.key || filter == InputFilter::KeysAndPresses;
      if (wanted && due <= deadline_ms) {
        if (due > NowMs()) Advance(due - NowMs());
        log_.Took(step.what);
        if (step.key) {
          PushKey(*step.key);
          unread_ = 1;
        } else {
          PushPress(step.x, step.y);
          unread_ = 2;
        }
        ++next_;
        waiting_since_.reset();
      }
    }
    std::optional<InputEvent> in = HeadlessBackend::NextInput(filter, deadline_ms);
    if (in && unread_ > 0) --unread_;
    return in;
  }

  size_t StepsTaken() const { return next_; }
  size_t StepCount() const { return steps_.size(); }

 private:
  std::vector<Step> steps_;
  TextLog& log_;
  EdgeLog& edges_;
  size_t next_ = 0;
  int unread_ = 0;  // inputs of the last step the game has not read yet
  std::optional<uint64_t> waiting_since_;
};

// --- The shipped schemes -------------------------------------------------------------------------

struct ShippedScheme {
  std::string name;
  deal::Scheme colors{};
};

std::vector<ShippedScheme> ReadShippedSchemes() {
  std::vector<ShippedScheme> out;
  for (const deal::DatRecord& r : deal::ReadDatRecords(kBin / "TALVO.DAT")) {
    out.push_back({r.name, r.colors});
  }
  return out;
}

// A game folder with the shipped files and, as its sixth record, the scheme: the game starts with
// it.
void MakeGameFolder(const fs::path& dir, const ShippedScheme& scheme) {
  fs::create_directories(dir);
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
    fs::copy_file(kBin / name, dir / name, fs::copy_options::overwrite_existing);
  }
  RecordFile dat;
  ASSERT_EQ(dat.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  dat.MoveTo(dat.Count());
  ASSERT_EQ(dat.Reload(), kRecordDone);
  dat.SetText(kFieldCName, scheme.name);
  for (int i = 0; i < 5; ++i) dat.SetInt(kFieldCNum, scheme.colors[i], i);
  ASSERT_EQ(dat.Append(), kRecordDone);
  ASSERT_EQ(dat.Count(), 6);
  dat.Close();
}

// --- The screens, step by step -------------------------------------------------------------------

// A whole game with help and sound on: the welcome screen's buttons, the opening, every help
// window, a deal of three tickets, every button of the options screen but the scheme's own, the
// colour editor with its question and a removal, and a name too long for the name editor.
std::vector<Step> WholeGameSteps() {
  using namespace deal::options_panel;
  std::vector<Step> s;
  s.push_back(Press("S on the welcome screen (sound off)", "S"));
  s.push_back(Press("S on the welcome screen (sound on)", "S"));
  s.push_back(Press("H on the welcome screen (help off)", "H"));
  s.push_back(Press("H on the welcome screen (help on)", "H"));
  s.push_back(Press("P on the welcome screen (Play Game)", "P"));
  s.push_back(Press("Space closing the opening's help window", "Space"));
  s.push_back(Press("Space closing the betting menu's help window", "Space"));
  s.push_back(Click("a click on $.50", deal::MenuButton(deal::kWager50)));
  s.push_back(Press("Space closing the tickets' help window", "Space"));
  s.push_back(Click("a click on 3 Tickets", deal::MenuButton(deal::TicketsButton(3))));
  s.push_back(Press("Space closing the card picker's help window", "Space"));
  for (int t = 1; t <= 3; ++t) {
    const std::string ticket = " of ticket " + std::to_string(t);
    for (int suit = 0; suit < 4; ++suit) {
      s.push_back(
          Click("a click on a card" + ticket, deal::CardButton(deal::Card(suit, t + 3 * suit))));
    }
    s.push_back(Click("a click on the completion button" + ticket, deal::CompletionButton(t, 3)));
  }
  s.push_back(Click("a click on the results' banner", deal::Banner(3)));
  s.push_back(Click("a click on Options", deal::MenuButton(deal::kOptions)));
  for (int page = 1; page <= 3; ++page) {
    s.push_back(Press("Space closing page " + std::to_string(page) + " of the options' help window",
                      "Space"));
  }
  s.push_back(Press("Space closing the window \"help is now off\"", "Space"));
  s.push_back(Click("a click on Sound (off)", kSound.Mid()));
  s.push_back(Click("a click on Sound (on)", kSound.Mid()));
  s.push_back(Click("a click on Help (on)", kHelp.Mid()));
  s.push_back(Click("a click on Help (off)", kHelp.Mid()));
  s.push_back(Click("a click on Reset", kReset.Mid()));
  s.push_back(Click("a click on Recall", kRecall.Mid()));
  s.push_back(Click("a click on the card back (the credits)", kCardBack.Mid()));
  s.push_back(Click("a click on Color Editor", kEditor.Mid()));
  s.push_back(Press("PgUp in the colour editor", "PgUp"));
  s.push_back(Press("Down in the colour editor", "Down"));
  s.push_back(Press("R in the colour editor (the question)", "R"));
  s.push_back(Press("N to the colour editor's question", "N"));
  s.push_back(Press("R in the colour editor (the question)", "R"));
  s.push_back(Press("Y to the colour editor's question (removed)", "Y"));
  s.push_back(Press("Esc leaving the colour editor", "Esc"));
  s.push_back(Click("a click on Save Color", kSave.Mid()));
  Type(s, "typing a name too long:", "A name of twenty-one!");
  s.push_back(Press("Enter on the name too long", "Enter"));
  Type(s, "typing a name:", "Mine");
  s.push_back(Press("Enter on the name", "Enter"));
  s.push_back(Click("a click on Play Game", kPlay.Mid()));
  s.push_back(Click("a click on Quit", deal::MenuButton(deal::kQuit)));
  return s;
}

// A game on a disk that refuses every write: the "Sorry" windows of the start, a save, a removal
// and Quit.
std::vector<Step> RefusedWritesSteps() {
  using namespace deal::options_panel;
  std::vector<Step> s;
  s.push_back(Press("Space closing the start's \"Sorry\" window (no save will work)", "Space"));
  s.push_back(Press("H on the welcome screen (help off)", "H"));
  s.push_back(Press("P on the welcome screen (Play Game)", "P"));
  s.push_back(Click("a click on Options", deal::MenuButton(deal::kOptions)));
  s.push_back(Click("a click on Save Color", kSave.Mid()));
  Type(s, "typing a name:", "Mine");
  s.push_back(Press("Enter on the name (the save refused)", "Enter"));
  s.push_back(Press("Space closing the \"Sorry\" window of the save", "Space"));
  s.push_back(Click("a click on Color Editor", kEditor.Mid()));
  s.push_back(Press("R in the colour editor (the question)", "R"));
  s.push_back(Press("Y to the colour editor's question (the removal refused)", "Y"));
  s.push_back(Press("Space closing the \"Sorry\" window of the removal", "Space"));
  s.push_back(Press("Esc leaving the colour editor", "Esc"));
  s.push_back(Click("a click on Play Game", kPlay.Mid()));
  s.push_back(Click("a click on Quit (the save refused)", deal::MenuButton(deal::kQuit)));
  s.push_back(Press("Space closing the \"Sorry\" window of Quit", "Space"));
  return s;
}

// A deal's results for 1 to 5 tickets, each won and lost: the banner is clicked away.
struct Deal {
  int tickets;
  bool won;
};
std::vector<Deal> ResultDeals() {
  std::vector<Deal> deals;
  for (int tickets = 1; tickets <= 5; ++tickets) {
    deals.push_back({tickets, true});
    deals.push_back({tickets, false});
  }
  return deals;
}
std::string Describe(const Deal& d) {
  return std::string(d.won ? "results of a win with " : "results of a loss with ") +
         std::to_string(d.tickets) + (d.tickets == 1 ? " ticket" : " tickets");
}

// What one scheme's play-through wrote and drew, and whether every step was taken.
struct PlayThrough {
  std::vector<Written> texts;
  std::vector<EdgeSeen> edges;
  std::vector<std::string> problems;
};

// The whole program on the game folder, as `talvo` runs it.
void PlayWholeGame(const fs::path& dir, std::vector<Step> steps, const std::string& what,
                   PlayThrough& out) {
  TextLog log;
  EdgeLog edges(log);
  Player player(std::move(steps), log, edges);
  {
    Screen screen(player);
    log.Watch(screen);
    Runtime runtime(screen, dir);
    auto game = std::make_unique<Game>(runtime);
    try {
      StartUp(*game);
    } catch (const ScriptEnded&) {
      out.problems.push_back(what + ": the game waited for input the steps do not give, after " +
                             std::to_string(player.StepsTaken()) + " of " +
                             std::to_string(player.StepCount()) + " steps");
    }
  }
  if (player.StepsTaken() != player.StepCount()) {
    out.problems.push_back(what + ": " + std::to_string(player.StepsTaken()) + " of " +
                           std::to_string(player.StepCount()) + " steps taken");
  }
  out.texts.insert(out.texts.end(), log.Texts().begin(), log.Texts().end());
  out.edges.insert(out.edges.end(), edges.Edges().begin(), edges.Edges().end());
}

// The draw and the results of deals set up to be won or lost, on the card table.
void PlayResults(const fs::path& dir, const ShippedScheme& scheme, PlayThrough& out) {
  const std::vector<Deal> deals = ResultDeals();
  std::vector<Step> steps;
  for (const Deal& d : deals) {
    steps.push_back(Click("a click on the banner of the " + Describe(d), deal::Banner(d.tickets)));
  }
  TextLog log;
  EdgeLog edges(log);
  Player player(std::move(steps), log, edges);
  Screen screen(player);
  log.Watch(screen);
  Runtime rt(screen, dir);
  Game g(rt);
  GameState& s = g.s;
  deal::SetUpLikeStartUp(s);
  ASSERT_EQ(rt.OpenRecordFile(s.core.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
  ASSERT_EQ(rt.OpenRecordFile(s.core.DatFile, "TALVO.DAT", SettingsLayout()), kRecordDone);
  s.core.SongRecordNo = rt.MoveToRecord(s.core.SongFile, RecordMove::First);
  s.core.DatRecordNo = rt.MoveToRecord(s.core.DatFile, RecordMove::First);
  rt.ReloadRecord(s.core.DatFile);
  s.core.Bankroll = 100;
  s.core.HelpOff = 1;
  ResetTips(g);
  deal::SetScheme(s, scheme.colors);
  ApplySchemePalette(g);
  SetTextColor(g.screen, 0);
  g.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  try {
    for (const Deal& d : deals) {
      log.At("in the " + Describe(d));
      DrawGameFrame(g);
      s.menu.Wager = 1;
      s.menu.Tickets = static_cast<int16_t>(d.tickets);
      DrawFourCards(g);
      for (int t = 1; t <= d.tickets; ++t) {
        List<int16_t>& picks = TicketPicks(s, t);
        for (int suit = 1; suit <= 4; ++suit) {
          const int16_t drawn = s.draw.DrawnCards.Get(suit);
          // In a win ticket t matches the draw in its first t suits (all four from ticket 4 on);
          // in a loss no ticket matches any.
          const bool match = d.won && suit <= t;
          picks.Put(suit,
                    match ? drawn : static_cast<int16_t>(drawn % 13 == 0 ? drawn - 1 : drawn + 1));
        }
      }
      ShowResults(g);
    }
  } catch (const ScriptEnded&) {
    out.problems.push_back("results: the game waited for input the steps do not give");
  }
  if (player.StepsTaken() != player.StepCount()) {
    out.problems.push_back("results: " + std::to_string(player.StepsTaken()) + " of " +
                           std::to_string(player.StepCount()) + " steps taken");
  }
  out.texts.insert(out.texts.end(), log.Texts().begin(), log.Texts().end());
  out.edges.insert(out.edges.end(), edges.Edges().begin(), edges.Edges().end());
}

PlayThrough PlayEveryScreen(const ShippedScheme& scheme, const fs::path& folder) {
  PlayThrough out;
  const fs::path whole = folder / "whole", refused = folder / "refused",
                 results = folder / "results";
  MakeGameFolder(whole, scheme);
  MakeGameFolder(refused, scheme);
  MakeGameFolder(results, scheme);
  PlayWholeGame(whole, WholeGameSteps(), "a whole game", out);
  BlockWrites(refused / "TALVO.DAT");  // every write refused, even root's
  PlayWholeGame(refused, RefusedWritesSteps(), "a disk that refuses", out);
  PlayResults(results, scheme, out);
  return out;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      out += " / ";
    } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      out += '?';
    } else {
      out += c;
    }
    if (out.size() > 48) return out + "...";
  }
  return out;
}

std::string ColorName(const EgaPalette& palette, int color) {
  char buf[48];
  const Rgb c = EgaToRgb(palette[color]);
  std::snprintf(buf, sizeof buf, "colour %d (EGA %d, #%02X%02X%02X)", color, palette[color], c.r,
                c.g, c.b);
  return buf;
}

// Every shipped scheme played through once, for all the tests below.
class ShippedSchemes : public ::testing::Test {
 protected:
  struct Play {
    ShippedScheme scheme;
    PlayThrough play;
  };
  static void SetUpTestSuite() {
    const std::vector<ShippedScheme> schemes = ReadShippedSchemes();
    TempDir folder("contrast");
    plays_ = new std::vector<Play>;
    for (size_t n = 0; n < schemes.size(); ++n) {
      plays_->push_back({schemes[n], PlayEveryScreen(schemes[n], folder / std::to_string(n))});
    }
  }
  static void TearDownTestSuite() {
    delete plays_;
    plays_ = nullptr;
  }
  static const std::vector<Play>& Plays() { return *plays_; }

  // The scheme the game starts with while no scheme has been saved is the game's own look, not
  // ours to choose.
  static bool GamesOwn(const ShippedScheme& scheme) {
    return scheme.colors == deal::kDefaultScheme;
  }

 private:
  static inline std::vector<Play>* plays_ = nullptr;
};

TEST_F(ShippedSchemes, EveryScreenIsPlayedThrough) {
  ASSERT_GE(Plays().size(), 5u);
  for (const auto& [scheme, play] : Plays()) {
    SCOPED_TRACE("scheme \"" + scheme.name + "\"");
    for (const std::string& problem : play.problems) ADD_FAILURE() << problem;
  }
}

TEST_F(ShippedSchemes, EveryTextStandsOutFromItsBackground) {
  // Texts every play-through must have met (the start of each, or for one that starts with a
  // quote, its end): so that a way through the screens that no longer works cannot pass for a
  // readable one.
  const std::vector<std::string> must_see = {
      "W E L C O M E",
      "Sound Off",
      "Help On",
      "H E L P",
      "PRESS [ESC] OR YOUR RETURN KEY TO STOP",
      "KVL Software",
      "S E L E C T  W A G E R  A N D  T I C K E T S",
      "You Have $",
      "G O O D  L U C K ! ! !",
      ". . . A N D  T H E  R E S U L T S  A R E . . .",
      "Matched",
      "You Won $",
      "\xE6 \xE6 \xE6      You Lost",
      "HELP IS NOW SET TO OFF!",
      "SELECT FROM THE OPTIONS LISTED BELOW",
      "C O L O R   E D I T O R",
      "Page 1 of 2",
      "Remove \"",
      "\" has been removed.",
      "Please enter a name:",
      "Text too big!  Please limit\r     to 20 characters!",
      "Mine",
      "Sorry",
      "Talvo cannot save in the folder",
      "Nothing was removed.",
  };
  for (const auto& [scheme, play] : Plays()) {
    SCOPED_TRACE("scheme \"" + scheme.name + "\"");

    std::set<std::string> seen;
    for (const Written& w : play.texts) seen.insert(w.text);
    for (const std::string& text : must_see) {
      const bool met = std::any_of(seen.begin(), seen.end(), [&](const std::string& t) {
        return text.front() == '"' ? t.ends_with(text) : t.starts_with(text);
      });
      EXPECT_TRUE(met) << "never written: \"" << Shown(text) << "\"";
    }

    // The scheme the game starts with while no scheme has been saved is the game's own look, not
    // ours to choose: its titles in relief are cyan on khaki. They are shown, not held to the
    // level.
    const bool games_own = GamesOwn(scheme);

    // The texts below their level, by the two colours, each text once, with when it was first
    // drawn.
    struct Pair {
      double ratio = 0;
      bool relief = false;
      std::string colors;
      std::vector<std::string> texts;
    };
    std::map<std::tuple<bool, int, int>, Pair> low;
    double worst_text = 1e9, worst_relief = 1e9;
    for (const Written& w : play.texts) {
      const double ratio = w.Ratio();
      const bool relief = w.layers > 1;
      double& worst = relief ? worst_relief : worst_text;
      worst = std::min(worst, ratio);
      if (ratio >= Required(w) || (relief && games_own)) continue;
      Pair& p = low[{relief, w.palette[w.face], w.palette[w.background]}];
      p.ratio = ratio;
      p.relief = relief;
      p.colors = ColorName(w.palette, w.face) + " on " + ColorName(w.palette, w.background);
      const std::string line = "\"" + Shown(w.text) + "\", " + w.when;
      const bool known = std::any_of(p.texts.begin(), p.texts.end(), [&](const std::string& t) {
        return t.starts_with("\"" + Shown(w.text) + "\",");
      });
      if (!known) p.texts.push_back(line);
    }
    std::printf("%-16s worst %.2f:1 for texts, %.2f:1 for the faces in relief (%zu texts)\n",
                scheme.name.c_str(), worst_text, worst_relief, play.texts.size());
    std::string failures;
    for (const auto& [key, p] : low) {
      char head[200];
      std::snprintf(head, sizeof head, "  %s%s: %.2f:1, below %.1f:1\n",
                    p.relief ? "in relief, " : "", p.colors.c_str(), p.ratio,
                    p.relief ? kReliefContrast : kTextContrast);
      failures += head;
      for (const std::string& t : p.texts) failures += "    " + t + "\n";
    }
    EXPECT_TRUE(failures.empty()) << "texts that do not stand out in \"" << scheme.name << "\":\n"
                                  << failures;
  }
}

TEST_F(ShippedSchemes, EveryBevelEdgeStandsOutFromWhatItBorders) {
  for (const auto& [scheme, play] : Plays()) {
    SCOPED_TRACE("scheme \"" + scheme.name + "\"");
    EXPECT_FALSE(play.edges.empty()) << "no bevel measured";
    struct Pair {
      double ratio = 0;
      std::string colors;
      std::vector<std::string> edges;
    };
    std::map<std::pair<int, int>, Pair> low;
    double worst = 1e9;
    for (const EdgeSeen& e : play.edges) {
      const double ratio = e.Ratio();
      worst = std::min(worst, ratio);
      if (ratio >= kEdgeContrast) continue;
      Pair& p = low[{e.palette[e.edge], e.palette[e.neighbour]}];
      p.ratio = ratio;
      p.colors = ColorName(e.palette, e.edge) + " against " + ColorName(e.palette, e.neighbour);
      char line[200];
      std::snprintf(line, sizeof line, "the %s edge of (%d,%d)-(%d,%d) against %s, ",
                    e.side.c_str(), e.box.left, e.box.top, e.box.right, e.box.bottom,
                    e.outwards ? "what lies outside" : "its inside");
      const std::string where = line;
      const bool known = std::any_of(p.edges.begin(), p.edges.end(),
                                     [&](const std::string& t) { return t.starts_with(where); });
      if (!known) p.edges.push_back(where + e.when);
    }
    std::printf("%-16s worst %.2f:1 for the bevels' edges (%zu measured)\n", scheme.name.c_str(),
                worst, play.edges.size());
    std::string failures;
    for (const auto& [key, p] : low) {
      char head[200];
      std::snprintf(head, sizeof head, "  %s: %.2f:1, below %.2f:1\n", p.colors.c_str(), p.ratio,
                    kEdgeContrast);
      failures += head;
      for (const std::string& t : p.edges) failures += "    " + t + "\n";
    }
    EXPECT_TRUE(failures.empty()) << "edges that do not stand out in \"" << scheme.name << "\":\n"
                                  << failures;
  }
}

}  // namespace
}  // namespace talvo
