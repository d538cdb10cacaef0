#include "platform/screen/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/keys.h"
#include "platform/screen_observer.h"

// Where the compiler can build for AVX2 (GCC and clang on x86-64), a copy of the fills and copies
// of long rows that goes 32 pixels at a time, used where the processor has it.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define TALVO_SCREEN_AVX2 1
#include <immintrin.h>
#define TALVO_AVX2 __attribute__((target("avx2")))
#endif

namespace talvo {

namespace {
constexpr Rect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
constexpr int kCell = 8;

// For each byte of a glyph row, eight bytes of 0xFF where its bits are set (leftmost pixel in the
// top bit, first in memory): eight pixels of a glyph are put down with one masked word.
constexpr std::array<uint64_t, 256> MakeGlyphMasks() {
  std::array<uint64_t, 256> masks{};
  for (unsigned b = 0; b < 256; ++b) {
    uint64_t m = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if (b & (0x80u >> k)) m |= uint64_t{0xFF} << (8 * k);
    }
    masks[b] = m;
  }
  return masks;
}
constexpr std::array<uint64_t, 256> kGlyphMasks = MakeGlyphMasks();
static_assert(std::endian::native == std::endian::little, "glyph words assume little-endian");
}  // namespace

// A picture's runs of opaque pixels, row by row, worked out once.
struct OpaqueRuns {
  struct Run {
    uint16_t first, last;  // columns, inclusive
  };
  std::vector<Run> runs;
  std::vector<uint32_t>
      row_start;  // row r's runs are runs[row_start[r]] up to runs[row_start[r + 1]]
  // The runs that show of the part of the picture a drawing takes (its box, in the picture's own
  // columns and rows), each as where it starts in the picture and on the screen (from the
  // picture's top-left corner there) and its length; the last few parts drawn are kept, since the
  // game puts its pictures down the same way again and again.
  // A piece is that run on `rows` rows one under the other (the same columns, the same length):
  // most of a card's rows are one such piece, so that its length is looked at once, not per row.
  struct Piece {
    uint32_t src;
    int32_t dst;
    uint32_t length;
    uint32_t rows;
  };
  struct Part {
    Rect part;
    std::vector<Piece> pieces;
  };
  mutable std::vector<Part> parts;
  mutable size_t next_part = 0;  // the one to give way next, once there are kParts
  static constexpr size_t kParts = 4;
  int width = 0;

  const std::vector<Piece>& PiecesOf(const Rect& part) const {
    for (const Part& p : parts) {
      if (p.part == part) return p.pieces;
    }
    Part made{part, {}};
    for (int y = part.top; y <= part.bottom; ++y) {
      for (const Run& run : Row(y)) {
        const int from = std::max<int>(run.first, part.left),
                  to = std::min<int>(run.last, part.right);
        if (from > to) continue;
        const Piece piece{static_cast<uint32_t>(y * width + from), y * kScreenWidth + from,
                          static_cast<uint32_t>(to - from + 1), 1};
        if (!made.pieces.empty()) {
          Piece& last = made.pieces.back();
          if (last.length == piece.length && last.src + last.rows * width == piece.src &&
              last.dst + static_cast<int32_t>(last.rows) * kScreenWidth == piece.dst) {
            ++last.rows;
            continue;
          }
        }
        made.pieces.push_back(piece);
      }
    }
    if (parts.size() < kParts) return parts.emplace_back(std::move(made)).pieces;
    Part& old = parts[next_part];
    next_part = (next_part + 1) % kParts;
    old = std::move(made);
    return old.pieces;
  }

  explicit OpaqueRuns(const Picture& p) : width(p.width) {
    row_start.reserve(static_cast<size_t>(p.height) + 1);
    for (int y = 0; y < p.height; ++y) {
      row_start.push_back(static_cast<uint32_t>(runs.size()));
      const uint8_t* row = p.pixels + static_cast<size_t>(y) * p.width;
      for (int x = 0; x < p.width;) {
        if (row[x] == Picture::kTransparent) {
          ++x;
          continue;
        }
        // Most rows are one run from edge to edge: its end is looked for at once.
        const int from = x;
        const void* gap =
            std::memchr(row + x, Picture::kTransparent, static_cast<size_t>(p.width - x));
        x = gap ? static_cast<int>(static_cast<const uint8_t*>(gap) - row) : p.width;
        runs.push_back({static_cast<uint16_t>(from), static_cast<uint16_t>(x - 1)});
      }
    }
    row_start.push_back(static_cast<uint32_t>(runs.size()));
  }
  std::span<const Run> Row(int y) const {
    return {runs.data() + row_start[y], runs.data() + row_start[y + 1]};
  }
};

namespace {

// The runs of a picture compiled into the game, worked out at its first drawing; nullptr for any
// other picture (one a test made, whose pixels may change under the same address).
const OpaqueRuns* OpaqueRunsOf(const Picture& picture) {
  static const std::unordered_set<const Picture*> compiled_in = [] {
    const std::span<const Picture* const> all = AllPictures();
    return std::unordered_set<const Picture*>(all.begin(), all.end());
  }();
  static std::unordered_map<const Picture*, std::unique_ptr<const OpaqueRuns>> known;
  if (auto it = known.find(&picture); it != known.end()) return it->second.get();
  if (!compiled_in.contains(&picture)) return nullptr;
  return known.emplace(&picture, std::make_unique<const OpaqueRuns>(picture)).first->second.get();
}

}  // namespace

// A text laid out once in a font, as what its glyphs cover: row by row over the box they cover, one
// word for every eight columns, each byte 0xFF where a glyph pixel goes down (as kGlyphMasks). The
// glyphs of a text share its one colour, so where they overlap it matters not which came first.
struct TextStamp {
  Rect box;  // relative to the text's (x, y); empty when no glyph has a pixel
  int words_per_row = 0;
  // The words that hold a glyph pixel, row by row: where each lies from the box's top-left corner
  // on the screen, its row and its place in the row, and its mask.
  struct Inked {
    uint32_t at;
    uint16_t row, word;
    uint64_t mask;
  };
  std::vector<Inked> inked;
  // What the text tells the changed area, relative to (x, y) (see DrawText); no glyph when
  // last_pen is INT_MIN.
  int first_pen = INT_MAX, last_pen = INT_MIN, last_line_top = 0;
};

struct Screen::TextStamps {
  // The fonts whose glyphs never change under their address: those compiled into the game.
  std::unordered_set<const Font*> fonts;
  // Looked up by the text itself, without making a string of it.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using ByText = std::unordered_map<std::string, TextStamp, TextHash, std::equal_to<>>;
  std::unordered_map<const Font*, ByText> by_font;
  // A long game writes ever new amounts: past this many texts of a font its stamps start again.
  static constexpr size_t kMost = 512;
};

Screen::~Screen() {
  SpoilPrepared();
  backend_.ScreenClosed(fb_, palette_);
}

Screen::Screen(Backend& backend)
    : backend_(backend), font_(&SystemFont()), has_mouse_(backend.HasMouse()) {
  stamps_ = std::make_unique<TextStamps>();
  for (const Font* f : AllFonts()) stamps_->fonts.insert(f);
  stamps_->fonts.insert(&SystemFont());
  changed_.AddAll();
  ptr_x_ = kScreenWidth / 2;
  ptr_y_ = kScreenHeight / 2;
  if (!has_mouse_) ptr_x_ = ptr_y_ = 0;
}

// --- Pixels --------------------------------------------------------------------------------------

void Screen::ClipChanged() {
  clip_abs_ = kWholeScreen.Intersect(frame_);
  if (clip_) clip_abs_ = clip_abs_.Intersect(*clip_);
}

namespace {

// Rows of `width` pixels in colour c, from `row` on down. Most fills are the one-pixel lines of
// bevels and frames and the insides of small buttons: the rows are written with a few plain stores
// each (a string store costs more to start than such a row takes), and rows across the whole
// screen, one after another in memory, at once.
#if defined(TALVO_SCREEN_AVX2)
bool ProcessorHasAvx2() {
  __builtin_cpu_init();  // this may run before main, with the other statics
  return __builtin_cpu_supports("avx2");
}
bool g_wide_lanes = ProcessorHasAvx2();

TALVO_AVX2 inline void Store32(uint8_t* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
TALVO_AVX2 inline void Copy32(uint8_t* dst, const uint8_t* src) {
  Store32(dst, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
}

// Rows of 64 pixels and more (and less than the screen's width) in colour c: 32 pixels a store,
// four stores a turn, what is left under 128 by up to three more and the last 32 ending at the
// row's end (overlapping the one before it). A call to memset costs as much again per row to
// find its way to the same stores.
TALVO_AVX2 void FillWideRows(uint8_t* row, uint8_t c, size_t width, int rows) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(c));
  for (int y = 0; y < rows; ++y, row += kScreenWidth) {
    size_t x = 0;
    for (; x + 128 <= width; x += 128) {
      Store32(row + x, v);
      Store32(row + x + 32, v);
      Store32(row + x + 64, v);
      Store32(row + x + 96, v);
    }
    if (x + 32 < width) {
      Store32(row + x, v);
      if (x + 64 < width) {
        Store32(row + x + 32, v);
        if (x + 96 < width) Store32(row + x + 64, v);
      }
    }
    Store32(row + width - 32, v);
  }
}
#else
constexpr bool g_wide_lanes = false;
#endif

}  // namespace

bool UseWideLanes(bool wanted) {
#if defined(TALVO_SCREEN_AVX2)
  g_wide_lanes = wanted && ProcessorHasAvx2();
#else
  (void)wanted;
#endif
  return g_wide_lanes;
}

namespace {

inline void FillRows(uint8_t* row, uint8_t c, size_t width, int rows) {
  if (width == static_cast<size_t>(kScreenWidth)) {
    std::memset(row, c, width * rows);
  } else if (width == 1) {
    for (int y = 0; y < rows; ++y, row += kScreenWidth) *row = c;
  } else if (width < 4) {
    // Two stores, overlapping in the middle when they must.
    const auto pair = static_cast<uint16_t>(c * 0x0101u);
    for (int y = 0; y < rows; ++y, row += kScreenWidth) {
      std::memcpy(row, &pair, 2);
      std::memcpy(row + width - 2, &pair, 2);
    }
  } else if (width < 8) {
    const uint32_t quad = c * 0x01010101u;
    for (int y = 0; y < rows; ++y, row += kScreenWidth) {
      std::memcpy(row, &quad, 4);
      std::memcpy(row + width - 4, &quad, 4);
    }
  } else if (width < 64) {
    const uint64_t word = c * 0x0101010101010101ull;
    for (int y = 0; y < rows; ++y, row += kScreenWidth) {
      for (size_t x = 0; x + 8 < width; x += 8) std::memcpy(row + x, &word, 8);
      std::memcpy(row + width - 8, &word, 8);
    }
  } else {
#if defined(TALVO_SCREEN_AVX2)
    if (g_wide_lanes) {
      FillWideRows(row, c, width, rows);
      return;
    }
#endif
    for (int y = 0; y < rows; ++y, row += kScreenWidth) std::memset(row, c, width);
  }
}

}  // namespace

void Screen::FillAbs(int color, const Rect& area) {
  const Rect r = area.Intersect(Clip());
  if (r.Empty()) return;
  FillRows(&fb_[r.top * kScreenWidth + r.left], static_cast<uint8_t>(color & 15),
           static_cast<size_t>(r.right - r.left + 1), r.bottom - r.top + 1);
  Drew(r);
}

void Screen::DrawEdges(const Rect& box, int top_left_color, int bottom_right_color) {
  if (box.Empty()) return;
  const Rect a{box.left + frame_.left, box.top + frame_.top, box.right + frame_.left,
               box.bottom + frame_.top};
  if (a.Intersect(Clip()) != a) {
    // Cut somewhere: edge by edge, each clipped.
    FillBox(top_left_color, Rect{box.left, box.top, box.right, box.top});
    FillBox(top_left_color, Rect{box.left, box.top, box.left, box.bottom});
    FillBox(bottom_right_color, Rect{box.left, box.bottom, box.right, box.bottom});
    FillBox(bottom_right_color, Rect{box.right, box.top, box.right, box.bottom});
    return;
  }
  drawings_ += 4;
  // The same four lines in the same order, so that each corner takes the colour it always did:
  // the top-left one the top's, the other three the bottom's or the right's.
  const auto light = static_cast<uint8_t>(top_left_color & 15);
  const auto dark = static_cast<uint8_t>(bottom_right_color & 15);
  const auto width = static_cast<size_t>(a.right - a.left + 1);
  const int rows = a.bottom - a.top + 1;
  uint8_t* corner = &fb_[a.top * kScreenWidth + a.left];
  FillRows(corner, light, width, 1);
  FillRows(corner, light, 1, rows);
  FillRows(corner + (rows - 1) * kScreenWidth, dark, width, 1);
  FillRows(corner + (width - 1), dark, 1, rows);
  Drew(a);
}

void Screen::ClearScreen(int first_row) {
  ++drawings_;
  const std::optional<Rect> saved_clip = clip_;
  const Rect saved_frame = frame_;
  clip_.reset();
  frame_ = kWholeScreen;
  ClipChanged();
  FillAbs(0, Rect{0, first_row * kCell, kScreenWidth - 1, kScreenHeight - 1});
  frame_ = saved_frame;
  clip_ = saved_clip;
  ClipChanged();
}

void Screen::FillRect(int color, int left, int top, int width, int height) {
  ++drawings_;
  if (width <= 0 || height <= 0) return;
  const int l = left + frame_.left;
  const int t = top + frame_.top;
  FillAbs(color, Rect{l, t, l + width - 1, t + height - 1});
}

void Screen::DrawRect(int left, int top, int right, int bottom) {
  FillRect(0, left, top, right - left + 1, 1);
  FillRect(0, left, bottom, right - left + 1, 1);
  FillRect(0, left, top, 1, bottom - top + 1);
  FillRect(0, right, top, 1, bottom - top + 1);
}

void Screen::InvertRect(int left, int top, int right, int bottom) {
  SpoilPrepared();
  ++drawings_;
  const Rect r =
      Rect{left + frame_.left, top + frame_.top, right + frame_.left, bottom + frame_.top}
          .Intersect(Clip());
  if (r.Empty()) return;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) fb_[y * kScreenWidth + x] ^= 15;
  }
  Drew(r);
}

void Screen::SetClipRect(int left, int top, int right, int bottom) {
  // The driver takes unsigned edges: 65535 reaches past any screen, which is how "no clipping"
  // reads.
  clip_ = Rect{left + frame_.left, top + frame_.top, right + frame_.left, bottom + frame_.top};
  ClipChanged();
}

void Screen::ClearClipRect() {
  clip_.reset();
  ClipChanged();
}

void Screen::PutPixel(int color, int x, int y) {
  ++drawings_;
  const int ax = x + frame_.left;
  const int ay = y + frame_.top;
  if (!Clip().Contains(ax, ay)) return;
  fb_[ay * kScreenWidth + ax] = static_cast<uint8_t>(color & 15);
  Drew(Rect{ax, ay, ax, ay});
}

void Screen::DrawPicture(const Picture& picture, int left, int top, int right, int bottom) {
  ++drawings_;
  const int ox = left + frame_.left;
  const int oy = top + frame_.top;
  const Rect box = Rect{ox, oy, right + frame_.left, bottom + frame_.top}
                       .Intersect(Rect{ox, oy, ox + picture.width - 1, oy + picture.height - 1})
                       .Intersect(Clip());
  if (box.Empty()) return;
  // Picture pixels are colour numbers 0..15 or transparent (the asset compiler sees to that).
  // A row goes down as its runs of opaque pixels, each copied whole: most rows of a card are one
  // run from edge to edge, and only their rounded corners let the table show through.
  const int first = box.left - ox, last = box.right - ox;  // the picture's columns that show
  if (const OpaqueRuns* runs = OpaqueRunsOf(picture)) {
    PutRuns(picture.pixels, *runs, ox, oy, box);
  } else {
    for (int y = box.top; y <= box.bottom; ++y) {
      const uint8_t* src = picture.pixels + (y - oy) * picture.width;
      uint8_t* dst = &fb_[y * kScreenWidth + box.left];  // the picture's column `first`
      int x = first;
      while (x <= last) {
        const void* gap =
            std::memchr(src + x, Picture::kTransparent, static_cast<size_t>(last - x + 1));
        const int run_end =
            gap ? static_cast<int>(static_cast<const uint8_t*>(gap) - src) : last + 1;
        std::memcpy(dst + (x - first), src + x, static_cast<size_t>(run_end - x));
        x = run_end;
        while (x <= last && src[x] == Picture::kTransparent) ++x;
      }
    }
  }
  Drew(box);
}

namespace {

// A run of 1 to 32 pixels: true once it is copied, by two copies of a fixed size (the first from its
// start, the last ending at its end, overlapping in between); false for a longer one.
inline bool CopyShortRun(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n < 4) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
    return true;
  }
  if (n < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
    return true;
  }
  if (n <= 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
    return true;
  }
  if (n <= 32) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
    return true;
  }
  return false;
}

// Copies a run of n pixels (n >= 1) from a picture to the screen with a few wide loads and stores,
// overlapping at the end (the two never overlap each other): a card's rows are some seventy pixels,
// which a call to memcpy takes longer to start on than this takes to copy.
inline void CopyRun(uint8_t* dst, const uint8_t* src, size_t n) {
  // Each length by a few copies of a fixed size, the first from the run's start and the last
  // ending at its end (overlapping in between): no loop for the runs the game's pictures have.
  if (CopyShortRun(dst, src, n)) return;
  if (n <= 64) {
    std::memcpy(dst, src, 32);
    std::memcpy(dst + n - 32, src + n - 32, 32);
    return;
  }
  for (; n > 128; n -= 64, dst += 64, src += 64) std::memcpy(dst, src, 64);
  // From 65 to 128 left: sixty-four, then the rest as the last 16, 32 or 64.
  std::memcpy(dst, src, 64);
  if (n <= 80) {
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n <= 96) {
    std::memcpy(dst + n - 32, src + n - 32, 32);
  } else {
    std::memcpy(dst + n - 64, src + n - 64, 64);
  }
}

// CopyRun on `rows` rows, `stride` apart in the picture, the copies its length takes chosen once.
inline void CopyRows(uint8_t* dst, const uint8_t* src, size_t n, uint32_t rows, size_t stride) {
  if (rows == 1 || n < 8 || n > 96) {  // as CopyRowsWide
    for (uint32_t r = 0; r < rows; ++r, dst += kScreenWidth, src += stride) CopyRun(dst, src, n);
    return;
  }
  // The first copy from the start, the last to the end, as CopyRun makes them.
  auto each_row = [&](size_t first, size_t last, auto copy) {
    for (uint32_t r = 0; r < rows; ++r, dst += kScreenWidth, src += stride) {
      copy(dst, src, first);
      copy(dst + n - last, src + n - last, last);
    }
  };
  auto plain = [](uint8_t* d, const uint8_t* s, size_t size) {
    switch (size) {
      case 8:
        std::memcpy(d, s, 8);
        break;
      case 16:
        std::memcpy(d, s, 16);
        break;
      case 32:
        std::memcpy(d, s, 32);
        break;
      default:
        std::memcpy(d, s, 64);
        break;
    }
  };
  if (n <= 16) {
    each_row(8, 8, plain);
  } else if (n <= 32) {
    each_row(16, 16, plain);
  } else if (n <= 64) {
    each_row(32, 32, plain);
  } else if (n <= 80) {
    each_row(64, 16, plain);
  } else {
    each_row(64, 32, plain);
  }
}

#if defined(TALVO_SCREEN_AVX2)
// CopyRun with the copies from 32 pixels on made 32 at a time.
TALVO_AVX2 inline void CopyRunWide(uint8_t* dst, const uint8_t* src, size_t n) {
  if (CopyShortRun(dst, src, n)) return;
  if (n <= 64) {
    Copy32(dst, src);
    Copy32(dst + n - 32, src + n - 32);
    return;
  }
  for (; n > 128; n -= 64, dst += 64, src += 64) {
    Copy32(dst, src);
    Copy32(dst + 32, src + 32);
  }
  // From 65 to 128 left: sixty-four, then the last 32 or 64.
  Copy32(dst, src);
  Copy32(dst + 32, src + 32);
  if (n > 96) Copy32(dst + n - 64, src + n - 64);
  Copy32(dst + n - 32, src + n - 32);
}

// The same run on `rows` rows, `stride` apart in the picture: the copies its length takes, chosen
// once, on every row (runs of more than 96 pixels, which no picture of the game has on rows one
// under the other, row by row).
TALVO_AVX2 void CopyRowsWide(uint8_t* dst, const uint8_t* src, size_t n, uint32_t rows,
                             size_t stride) {
  if (rows == 1 || n <= 32 || n > 96) {
    for (uint32_t r = 0; r < rows; ++r, dst += kScreenWidth, src += stride)
      CopyRunWide(dst, src, n);
  } else if (n <= 64) {
    for (uint32_t r = 0; r < rows; ++r, dst += kScreenWidth, src += stride) {
      Copy32(dst, src);
      Copy32(dst + n - 32, src + n - 32);
    }
  } else {
    for (uint32_t r = 0; r < rows; ++r, dst += kScreenWidth, src += stride) {
      Copy32(dst, src);
      Copy32(dst + 32, src + 32);
      Copy32(dst + n - 32, src + n - 32);
    }
  }
}

TALVO_AVX2 void PutPiecesWide(uint8_t* fb, int corner, const uint8_t* pixels, size_t stride,
                              const std::vector<OpaqueRuns::Piece>& pieces) {
  for (const OpaqueRuns::Piece& piece : pieces) {
    CopyRowsWide(fb + (corner + piece.dst), pixels + piece.src, piece.length, piece.rows, stride);
  }
}

TALVO_AVX2 void PutSpansWide(uint8_t* fb, const PreparedPicture& picture) {
  const uint8_t* pixels = picture.pixels.data();
  for (const PreparedPicture::Span& span : picture.spans) {
    CopyRunWide(fb + span.at, pixels, span.length);
    pixels += span.length;
  }
}
#endif

}  // namespace

void Screen::PutRuns(const uint8_t* pixels, const OpaqueRuns& runs, int ox, int oy,
                     const Rect& box) {
  // Where the picture's top-left corner is on the screen, which may be off it: only the pieces'
  // places, which lie in the box, are reached from it.
  const int corner = oy * kScreenWidth + ox;
  const std::vector<OpaqueRuns::Piece>& pieces =
      runs.PiecesOf(Rect{box.left - ox, box.top - oy, box.right - ox, box.bottom - oy});
#if defined(TALVO_SCREEN_AVX2)
  const auto stride = static_cast<size_t>(runs.width);
  if (g_wide_lanes) {
    PutPiecesWide(fb_.data(), corner, pixels, stride, pieces);
    return;
  }
#else
  const auto stride = static_cast<size_t>(runs.width);
#endif
  for (const OpaqueRuns::Piece& piece : pieces) {
    CopyRows(fb_.data() + (corner + piece.dst), pixels + piece.src, piece.length, piece.rows,
             stride);
  }
}

// --- Prepared pictures ---------------------------------------------------------------------------

bool Screen::BeginPrepared(const Rect& area) {
  SpoilPrepared();
  if (text_observer_) return false;
  // The area in whole words, so that each word of the picture lies in it.
  static_assert(kScreenWidth % 8 == 0, "a word never reaches across two rows");
  const Rect words =
      Rect{area.left & ~7, area.top, area.right | 7, area.bottom}.Intersect(kWholeScreen);
  if (words.Empty()) return false;
  // Every pixel of the area reads kUndrawn until something is drawn on it: no colour is ever that
  // value, and nothing drawn looks at what it draws over but an inverted rectangle (which spoils
  // it).
  preparing_ = std::make_unique<Preparing>();
  preparing_->area = words;
  preparing_->frame = frame_;
  preparing_->clip = Clip();
  const auto w = static_cast<size_t>(words.right - words.left + 1);
  preparing_->under.resize(w * (words.bottom - words.top + 1));
  for (int y = words.top; y <= words.bottom; ++y) {
    uint8_t* row = &fb_[y * kScreenWidth + words.left];
    std::memcpy(&preparing_->under[(y - words.top) * w], row, w);
    std::memset(row, kUndrawn, w);
  }
  return true;
}

namespace {

// 0xFF in each byte of the word that holds kUndrawn, else 0.
uint64_t UndrawnBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (0x0101010101010101ull * 0xFE);  // zero where kUndrawn
  const uint64_t zero_top_bits = ~(((x & kLow7) + kLow7) | x | kLow7);
  return (zero_top_bits >> 7) * 0xFF;
}

}  // namespace

void Screen::SpoilPrepared() {
  if (!preparing_) return;
  static_assert(kUndrawn == 0xFE);
  const Rect& area = preparing_->area;
  const auto w = static_cast<size_t>(area.right - area.left + 1);
  for (int y = area.top; y <= area.bottom; ++y) {
    uint8_t* row = &fb_[y * kScreenWidth + area.left];
    const uint8_t* under = &preparing_->under[(y - area.top) * w];
    for (size_t x = 0; x < w; x += 8) {
      uint64_t now, before;
      std::memcpy(&now, row + x, 8);
      std::memcpy(&before, under + x, 8);
      const uint64_t undrawn = UndrawnBytes(now);
      now = (now & ~undrawn) | (before & undrawn);
      std::memcpy(row + x, &now, 8);
    }
  }
  preparing_.reset();
}

void Screen::Drew(const Rect& r) {
  changed_.Add(r);
  if (preparing_) preparing_->reach = preparing_->reach.Union(r.Intersect(kWholeScreen));
}

std::optional<PreparedPicture> Screen::EndPrepared() {
  if (!preparing_) return std::nullopt;
  const Rect area = preparing_->area;
  // Something drawn outside the area is not in the picture: there is none to make.
  const Rect& reach = preparing_->reach;
  if (!reach.Empty() && reach.Intersect(area) != reach) {
    SpoilPrepared();
    return std::nullopt;
  }
  PreparedPicture picture;
  picture.frame = preparing_->frame;
  picture.clip = preparing_->clip;
  // Runs of eight pixels and more become spans; the pixels of shorter ones are gathered into the
  // words they lie in, in the order of the words.
  constexpr int kShortest = 8;
  for (int y = area.top; y <= area.bottom; ++y) {
    const uint8_t* row = &fb_[y * kScreenWidth];
    int first = INT_MAX, last = INT_MIN;  // drawn on in this row
    // Eight pixels at a time where a word is not drawn on at all, or drawn on whole (the area is
    // in whole words).
    auto undrawn = [row](int x) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      return UndrawnBytes(word);
    };
    for (int x = area.left; x <= area.right;) {
      if ((x & 7) == 0 && undrawn(x) == ~uint64_t{0}) {
        x += 8;
        continue;
      }
      if (row[x] == kUndrawn) {
        ++x;
        continue;
      }
      const int from = x;
      while (x <= area.right) {
        if ((x & 7) == 0 && undrawn(x) == 0) {
          x += 8;
        } else if (row[x] != kUndrawn) {
          ++x;
        } else {
          break;
        }
      }
      first = std::min(first, from);
      last = x - 1;
      const auto at = static_cast<uint32_t>(y * kScreenWidth + from);
      const int length = x - from;
      if (length >= kShortest) {
        picture.spans.push_back({at, static_cast<uint32_t>(length)});
        picture.pixels.insert(picture.pixels.end(), row + from, row + x);
        continue;
      }
      for (int px = from; px < x; ++px) {
        const auto word_at = static_cast<uint32_t>(y * kScreenWidth + (px & ~7));
        const int byte = px & 7;
        std::vector<PreparedPicture::Masked>& masked = picture.masked;
        if (masked.empty() || masked.back().at != word_at) masked.push_back({word_at, 0, 0});
        masked.back().mask |= uint64_t{0xFF} << (8 * byte);
        masked.back().word |= uint64_t{row[px]} << (8 * byte);
      }
    }
    if (last >= first) picture.box = picture.box.Union(Rect{first, y, last, y});
  }
  SpoilPrepared();  // what was not drawn on comes back
  return picture;
}

bool Screen::DrawPrepared(const PreparedPicture& picture) {
  if (text_observer_ || picture.frame != frame_ || picture.clip != Clip()) return false;
  ++drawings_;
  uint8_t* fb = fb_.data();
#if defined(TALVO_SCREEN_AVX2)
  if (g_wide_lanes) {
    PutSpansWide(fb, picture);
  } else
#endif
  {
    const uint8_t* pixels = picture.pixels.data();
    for (const PreparedPicture::Span& span : picture.spans) {
      CopyRun(fb + span.at, pixels, span.length);
      pixels += span.length;
    }
  }
  for (const PreparedPicture::Masked& m : picture.masked) {
    uint64_t word;
    std::memcpy(&word, fb + m.at, 8);
    word = (word & ~m.mask) | m.word;
    std::memcpy(fb + m.at, &word, 8);
  }
  if (!picture.box.Empty()) Drew(picture.box);
  return true;
}

// --- Text ----------------------------------------------------------------------------------------

void Screen::SetFont(const Font* font) {
  font_ = font ? font : &SystemFont();
}

int Screen::CharWidth(uint8_t ch) const {
  const Glyph* g = font_->Find(ch);
  return g ? g->advance : 0;
}

int Screen::SetGlyphMode(int mode) {
  const int before = glyph_mode_;
  glyph_mode_ = mode;
  return before;
}

void Screen::DrawGlyph(const Glyph& g, int pen_x, int baseline, int color, const Rect& clip) {
  const int top = baseline - g.y_offset - g.height;
  const int left = pen_x + g.x_offset;
  // The part of the glyph's box that lies inside the clip, in glyph coordinates.
  const int row_first = std::max(0, clip.top - top);
  const int row_last = std::min(g.height - 1, clip.bottom - top);
  const int col_first = std::max(0, clip.left - left);
  const int col_last = std::min(g.width - 1, clip.right - left);
  if (row_first > row_last || col_first > col_last) return;
  const int bytes_per_row = (g.width + 7) / 8;
  const auto c = static_cast<uint8_t>(color & 15);
  const uint64_t colour_word = uint64_t{c} * 0x0101010101010101ull;
  // One masked word for eight columns (the byte order is little-endian).
  auto put_eight = [colour_word](uint8_t* at, unsigned b) {
    const uint64_t mask = kGlyphMasks[b];
    uint64_t word;
    std::memcpy(&word, at, 8);
    word = (word & ~mask) | (mask & colour_word);
    std::memcpy(at, &word, 8);
  };
  // The common case: the whole glyph inside the clip, its last word still on the screen's row (bits
  // past the glyph's width are zero, so whole words may be written).
  if (row_first == 0 && row_last == g.height - 1 && col_first == 0 && col_last == g.width - 1 &&
      left + bytes_per_row * 8 <= kScreenWidth) {
    uint8_t* at = fb_.data() + top * kScreenWidth + left;
    const uint8_t* bits = g.bits;
    if (bytes_per_row == 1) {
      for (int row = 0; row < g.height; ++row, at += kScreenWidth) {
        if (bits[row] != 0) put_eight(at, bits[row]);
      }
      return;
    }
    for (int row = 0; row < g.height; ++row, at += kScreenWidth, bits += bytes_per_row) {
      for (int byte = 0; byte < bytes_per_row; ++byte) {
        if (bits[byte] != 0) put_eight(at + byte * 8, bits[byte]);
      }
    }
    return;
  }
  for (int row = row_first; row <= row_last; ++row) {
    const uint8_t* bits = g.bits + row * bytes_per_row;
    // The glyph's column 0 may lie left of the screen: index from the row's start.
    uint8_t* row_start = fb_.data() + (top + row) * kScreenWidth;
    for (int byte = col_first >> 3; byte <= col_last >> 3; ++byte) {
      const unsigned b = bits[byte];
      if (b == 0) continue;
      // Bits past the glyph's width are zero, so when nothing of it is cut on the right, a whole
      // word may be written as long as it stays on the screen's row.
      const bool right_free = col_last == g.width - 1 && left + byte * 8 + 7 < kScreenWidth;
      if (byte * 8 >= col_first && (byte * 8 + 7 <= col_last || right_free)) {
        put_eight(row_start + left + byte * 8, b);
        continue;
      }
      const int from = std::max(col_first, byte * 8);
      const int to = std::min(col_last, byte * 8 + 7);
      for (int col = from; col <= to; ++col) {
        if (b & (0x80u >> (col & 7))) row_start[left + col] = c;
      }
    }
  }
}

// Goes through the text as the driver lays it out: `place(glyph, pen_x, line_top)` for every glyph,
// in absolute pixels. A carriage return starts a new line one font line lower at x, a line feed is
// ignored, a zero byte ends the text.
template <class Place>
void Screen::LayOutText(std::string_view text, int x, int y, Place place) const {
  const Font& font = *font_;
  int pen_x = x + frame_.left;
  int line_top = y + frame_.top;
  for (char raw : text) {
    const auto ch = static_cast<uint8_t>(raw);
    if (ch == 0) break;
    if (ch == '\r') {
      pen_x = x + frame_.left;
      line_top += font.line_height;
      continue;
    }
    if (ch == '\n') continue;
    const Glyph* g = font.Find(ch);
    if (!g) continue;
    place(*g, pen_x, line_top);
    pen_x += g->advance;
  }
}

void Screen::DrawText(std::string_view text, int x, int y) {
  const Font& font = *font_;
  const int color = TextColor();
  // The driver's own cell font puts its glyphs down inverted (dark on a light cell) in glyph mode
  // 0.
  const bool inverted_cells = font_ == &SystemFont() && glyph_mode_ == 0;
  const Rect clip = Clip();
  if (text_observer_) TellTextObserver(text, x, y, color, inverted_cells, clip);
  // What the text covers, told to the changed area once for the whole text, clipped: its lines,
  // from the pen's first place to its last, as far as the font's glyphs reach (the cells of
  // inverted text are filled, and so told, each by itself).
  if (!inverted_cells && stamps_->fonts.contains(font_)) {
    const TextStamp& stamp = StampOf(text);
    const int ax = x + frame_.left, ay = y + frame_.top;
    const Rect box{stamp.box.left + ax, stamp.box.top + ay, stamp.box.right + ax,
                   stamp.box.bottom + ay};
    // Whole words, cut to the clip, when all of the text's words lie on the screen's row; glyph
    // by glyph otherwise.
    if (box.Empty() || (box.left >= 0 && box.left + stamp.words_per_row * 8 <= kScreenWidth)) {
      if (!box.Empty()) PutStamp(stamp, box.left, box.top, color, clip);
      if (stamp.last_pen != INT_MIN && font.ink_left <= font.ink_right) {
        Drew(Rect{stamp.first_pen + ax + font.ink_left, ay, stamp.last_pen + ax + font.ink_right,
                  stamp.last_line_top + ay + font.line_height - 1}
                 .Intersect(clip));
      }
      return;
    }
  }
  int first_pen = INT_MAX, last_pen = INT_MIN, last_line_top = 0;
  LayOutText(text, x, y, [&](const Glyph& g, int pen_x, int line_top) {
    if (inverted_cells) {
      FillAbs(color, Rect{pen_x, line_top, pen_x + g.advance - 1, line_top + font.line_height - 1});
      DrawGlyph(g, pen_x, line_top + font.ascent, 0, clip);
    } else {
      DrawGlyph(g, pen_x, line_top + font.ascent, color, clip);
    }
    first_pen = std::min(first_pen, pen_x);
    last_pen = std::max(last_pen, pen_x);
    last_line_top = line_top;
  });
  if (last_pen != INT_MIN && font.ink_left <= font.ink_right) {
    Drew(Rect{first_pen + font.ink_left, y + frame_.top, last_pen + font.ink_right,
              last_line_top + font.line_height - 1}
             .Intersect(clip));
  }
}

const TextStamp& Screen::StampOf(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  auto& by_text = stamps_->by_font[font_];
  if (auto it = by_text.find(text); it != by_text.end()) return it->second;
  if (by_text.size() >= TextStamps::kMost) by_text.clear();

  const Font& font = *font_;
  TextStamp stamp;
  // Laid out with its (x, y) at the origin: LayOutText adds the frame's corner.
  const int x = -frame_.left, y = -frame_.top;
  auto glyph_box = [&](const Glyph& g, int pen_x, int line_top) {
    const int top = line_top + font.ascent - g.y_offset - g.height;
    const int left = pen_x + g.x_offset;
    return Rect{left, top, left + g.width - 1, top + g.height - 1};
  };
  LayOutText(text, x, y, [&](const Glyph& g, int pen_x, int line_top) {
    if (g.bits) stamp.box = stamp.box.Union(glyph_box(g, pen_x, line_top));
    stamp.first_pen = std::min(stamp.first_pen, pen_x);
    stamp.last_pen = std::max(stamp.last_pen, pen_x);
    stamp.last_line_top = line_top;
  });
  if (!stamp.box.Empty()) {
    stamp.words_per_row = (stamp.box.right - stamp.box.left + 1 + 7) / 8;
    const int rows = stamp.box.bottom - stamp.box.top + 1;
    std::vector<uint64_t> all_words(static_cast<size_t>(stamp.words_per_row) * rows, 0);
    LayOutText(text, x, y, [&](const Glyph& g, int pen_x, int line_top) {
      if (!g.bits) return;
      const Rect gb = glyph_box(g, pen_x, line_top);
      const int bytes_per_row = (g.width + 7) / 8;
      for (int row = 0; row < g.height; ++row) {
        uint64_t* words =
            &all_words[static_cast<size_t>(gb.top + row - stamp.box.top) * stamp.words_per_row];
        for (int byte = 0; byte < bytes_per_row; ++byte) {
          const unsigned b = g.bits[row * bytes_per_row + byte];
          if (b == 0) continue;
          // Eight columns of the glyph, wherever they fall across two of the stamp's words (the
          // glyph's bits past its width are zero, and its pixels lie inside the box).
          const int sx = gb.left + byte * 8 - stamp.box.left;
          const int shift = 8 * (sx % 8);
          words[sx / 8] |= kGlyphMasks[b] << shift;
          if (shift != 0 && (kGlyphMasks[b] >> (64 - shift)) != 0)
            words[sx / 8 + 1] |= kGlyphMasks[b] >> (64 - shift);
        }
      }
    });
    for (int row = 0; row < rows; ++row) {
      for (int w = 0; w < stamp.words_per_row; ++w) {
        const uint64_t mask = all_words[static_cast<size_t>(row) * stamp.words_per_row + w];
        if (mask == 0) continue;
        stamp.inked.push_back({static_cast<uint32_t>(row * kScreenWidth + w * 8),
                               static_cast<uint16_t>(row), static_cast<uint16_t>(w), mask});
      }
    }
  }
  return by_text.emplace(std::string(text), std::move(stamp)).first->second;
}

void Screen::PutStamp(const TextStamp& stamp, int left, int top, int color, const Rect& clip) {
  const uint64_t colour_word = uint64_t{static_cast<uint8_t>(color & 15)} * 0x0101010101010101ull;
  // The box's corner may lie above the screen: only the words inside the clip are reached from it.
  const int corner = top * kScreenWidth + left;
  auto put = [&](const TextStamp::Inked& e, uint64_t mask) {
    uint8_t* at = fb_.data() + (corner + static_cast<int>(e.at));
    uint64_t word;
    std::memcpy(&word, at, 8);
    word = (word & ~mask) | (mask & colour_word);
    std::memcpy(at, &word, 8);
  };
  const int rows = stamp.box.bottom - stamp.box.top + 1;
  const int words_per_row = stamp.words_per_row;
  const int right = left + words_per_row * 8 - 1;
  if (clip.left <= left && right <= clip.right && clip.top <= top &&
      top + rows - 1 <= clip.bottom) {
    for (const TextStamp::Inked& e : stamp.inked) put(e, e.mask);
    return;
  }
  // Cut: only the rows inside the clip, and of each word the columns inside it.
  const int row_first = std::max(top, clip.top) - top;
  const int row_last = std::min(top + rows - 1, clip.bottom) - top;
  if (row_first > row_last) return;
  std::array<uint64_t, kScreenWidth / 8> columns;  // the words' bytes inside the clip
  for (int w = 0; w < words_per_row; ++w) {
    const int from = std::max(clip.left - (left + 8 * w), 0);
    const int to = std::min(clip.right - (left + 8 * w), 7);
    columns[w] = from > to ? 0 : (~uint64_t{0} >> (8 * (7 - to))) & (~uint64_t{0} << (8 * from));
  }
  for (const TextStamp::Inked& e : stamp.inked) {
    if (e.row < row_first || e.row > row_last) continue;
    if (const uint64_t mask = e.mask & columns[e.word]) put(e, mask);
  }
}

// What DrawText is about to put down: the box its glyphs (or cells) cover and which of its pixels.
void Screen::TellTextObserver(std::string_view text, int x, int y, int color, bool inverted_cells,
                              const Rect& clip) const {
  const Font& font = *font_;
  auto inked = [](const Glyph& g, int row, int col) {
    return g.bits && (g.bits[row * ((g.width + 7) / 8) + col / 8] & (0x80u >> (col % 8)));
  };
  // Calls cover(px, py) for every pixel the text puts down, clipped.
  auto each_pixel = [&](auto cover) {
    LayOutText(text, x, y, [&](const Glyph& g, int pen_x, int line_top) {
      auto put = [&](int px, int py) {
        if (clip.Contains(px, py)) cover(px, py);
      };
      if (inverted_cells) {
        for (int py = line_top; py < line_top + font.line_height; ++py) {
          for (int px = pen_x; px < pen_x + g.advance; ++px) put(px, py);
        }
        return;
      }
      const int left = pen_x + g.x_offset, top = line_top + font.ascent - g.y_offset - g.height;
      for (int row = 0; row < g.height; ++row) {
        for (int col = 0; col < g.width; ++col) {
          if (inked(g, row, col)) put(left + col, top + row);
        }
      }
    });
  };
  Rect box;  // empty
  each_pixel([&box](int px, int py) {
    box = box.Empty() ? Rect{px, py, px, py}
                      : Rect{std::min(box.left, px), std::min(box.top, py), std::max(box.right, px),
                             std::max(box.bottom, py)};
  });
  std::vector<uint8_t> covered;
  if (!box.Empty()) {
    const int w = box.right - box.left + 1;
    covered.assign(static_cast<size_t>(w) * (box.bottom - box.top + 1), 0);
    each_pixel([&](int px, int py) { covered[(py - box.top) * w + (px - box.left)] = 1; });
  }
  TextDraw draw;
  draw.text = text.substr(0, text.find('\0'));
  draw.color = inverted_cells ? 0 : (color & 15);
  draw.cell_color = inverted_cells ? (color & 15) : -1;
  draw.x = x + frame_.left;
  draw.y = y + frame_.top;
  draw.box = box;
  draw.covered = &covered;
  draw.pixels = &fb_;
  draw.palette = &palette_;
  draw.drawings = drawings_;
  text_observer_(draw);
}

// --- Windows -------------------------------------------------------------------------------------

void Screen::PushSaveBuffer(int cols, int rows) {
  SaveBuffer b;
  b.cols = std::max(cols, 0);
  b.rows = std::max(rows, 0);
  save_buffers_.push_back(std::move(b));
}

void Screen::PopSaveBuffer() {
  if (!save_buffers_.empty()) save_buffers_.pop_back();
}

void Screen::OpenWindowArea(int top_row, int left_col, int cols, int rows) {
  SpoilPrepared();
  ++drawings_;
  const Rect area = Rect{left_col * kCell, top_row * kCell, (left_col + cols) * kCell - 1,
                         (top_row + rows) * kCell - 1}
                        .Intersect(kWholeScreen);
  if (area.Empty()) return;
  NewScreen(TypeAhead::Drop);
  if (!save_buffers_.empty()) {
    SaveBuffer& b = save_buffers_.back();
    b.area = area;
    const int w = area.right - area.left + 1;
    b.pixels.resize(static_cast<size_t>(w) * (area.bottom - area.top + 1));
    for (int y = area.top; y <= area.bottom; ++y) {
      std::copy_n(&fb_[y * kScreenWidth + area.left], w, &b.pixels[(y - area.top) * w]);
    }
  }
  // The frame: an outline, a band inside it (three pixels at the sides, one at the top and bottom,
  // as the driver's half-cell frame glyphs came out) and the window's background inside that.
  const std::optional<Rect> saved_clip = clip_;
  const Rect saved_frame = frame_;
  clip_.reset();
  frame_ = kWholeScreen;
  ClipChanged();
  FillAbs(window_colors_[kWinFrame], area);
  FillAbs(window_colors_[kWinBorder],
          Rect{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1});
  FillAbs(window_colors_[kWinBackground],
          Rect{area.left + 4, area.top + 2, area.right - 4, area.bottom - 2});
  frame_ = saved_frame;
  clip_ = saved_clip;
  ClipChanged();
}

void Screen::CloseWindowArea(int /*top_row*/, int /*left_col*/, int /*cols*/, int /*rows*/) {
  SpoilPrepared();
  ++drawings_;
  if (save_buffers_.empty()) return;
  SaveBuffer& b = save_buffers_.back();
  if (b.pixels.empty()) return;
  const Rect& area = b.area;
  const int w = area.right - area.left + 1;
  for (int y = area.top; y <= area.bottom; ++y) {
    std::copy_n(&b.pixels[(y - area.top) * w], w, &fb_[y * kScreenWidth + area.left]);
  }
  b.pixels.clear();
  changed_.Add(area);
  NewScreen(TypeAhead::Keep);
}

void Screen::SetFrame(const Rect& abs_frame) {
  frame_ = abs_frame;
  ClipChanged();
}

// --- Palette, sound, time ------------------------------------------------------------------------

void Screen::LoadPalette(const EgaPalette& palette) {
  for (size_t i = 0; i < palette.size(); ++i) palette_[i] = palette[i] & 63;
  if (ScreenObserver* observer = backend_.Observer()) observer->PaletteLoaded(palette_);
  changed_.AddAll();  // every pixel shows in other colours
}

// --- The keyboard's focus mark ------------------------------------------------------------------

namespace {

double Linear(uint8_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint8_t ega) {
  const Rgb c = EgaToRgb(ega);
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

constexpr int kRingWidth = 2;
constexpr double kFocusContrast = 3.0;

// Whether a pixel of the box lies on its ring.
bool OnRing(const Rect& box, int x, int y) {
  return x < box.left + kRingWidth || x > box.right - kRingWidth || y < box.top + kRingWidth ||
         y > box.bottom - kRingWidth;
}

}  // namespace

double Screen::Contrast(uint8_t ega_a, uint8_t ega_b) {
  const double a = Luminance(ega_a & 63), b = Luminance(ega_b & 63);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void Screen::ShowFocus(const Rect& box) {
  focus_ = Rect{box.left + frame_.left, box.top + frame_.top, box.right + frame_.left,
                box.bottom + frame_.top};
}

std::optional<Screen::FocusMark> Screen::FocusMarkNow() const {
  if (!focus_ || focus_->Empty()) return std::nullopt;
  const Rect& box = *focus_;
  std::array<double, 16> luminance{};
  for (size_t c = 0; c < 16; ++c) luminance[c] = Luminance(palette_[c]);
  auto contrast = [&](int a, int b) {
    const double la = luminance[static_cast<size_t>(a)], lb = luminance[static_cast<size_t>(b)];
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  std::array<bool, 16> around{};
  const Rect area = FocusMark{box, 0, 0}.Area();
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      const int inset = box.Contains(x, y)
                            ? std::min({x - box.left, box.right - x, y - box.top, box.bottom - y})
                            : -1;
      if (kScreenRect.Contains(x, y) && (inset < kRingWidth || inset == kRingWidth + 1))
        around[fb_[y * kScreenWidth + x] & 15] = true;
    }
  }
  // Each pair of colours that stand out from each other: the ring's, by how much it stands out
  // from the colours it meets least apart from, and the edges'. The lowest numbers on a tie.
  int ring = 0, edge = 0;
  double best = -1;
  for (int c = 0; c < 16; ++c) {
    double weakest = 21;
    for (int n = 0; n < 16; ++n) {
      if (around[static_cast<size_t>(n)]) weakest = std::min(weakest, contrast(c, n));
    }
    for (int e = 0; e < 16; ++e) {
      const double from_edge = contrast(c, e);
      // Those that stand out from their edges come first.
      const double score = from_edge >= kFocusContrast ? 100 + weakest : from_edge;
      if (score > best) {
        best = score;
        ring = c;
        edge = e;
      }
    }
  }
  return FocusMark{box, ring, edge};
}

void Screen::DrawFocusRing(Framebuffer& fb, const FocusMark& mark) {
  const Rect area = mark.Area();
  const Rect r = area.Intersect(kScreenRect);
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) {
      const bool outside = !mark.box.Contains(x, y);
      const bool ring = !outside && OnRing(mark.box, x, y);
      const Rect inner{mark.box.left + kRingWidth, mark.box.top + kRingWidth,
                       mark.box.right - kRingWidth, mark.box.bottom - kRingWidth};
      const bool inner_edge =
          !outside && !ring &&
          (x == inner.left || x == inner.right || y == inner.top || y == inner.bottom);
      if (ring) {
        fb[y * kScreenWidth + x] = static_cast<uint8_t>(mark.color);
      } else if (outside || inner_edge) {
        fb[y * kScreenWidth + x] = static_cast<uint8_t>(mark.edge_color);
      }
    }
  }
}

void Screen::NewScreen(TypeAhead keys) {
  new_screen_ = true;
  new_screen_keys_ = keys;
}

void Screen::Present() {
  SpoilPrepared();
  const PointerView view{PointerVisible(), ptr_x_, ptr_y_};
  const std::optional<FocusMark> mark = FocusMarkNow();
  if (!changed_.Empty() || view.visible != shown_pointer_.visible ||
      (view.visible && (view.x != shown_pointer_.x || view.y != shown_pointer_.y)) ||
      mark != shown_focus_) {
    if (!mark && !shown_focus_) {
      backend_.Present(fb_, palette_, view, changed_.Rects());
    } else {
      // The mark goes on a copy of the frame; where it was and where it is now count as changed.
      ChangedArea changed = changed_;
      if (shown_focus_) changed.Add(shown_focus_->Area().Intersect(kScreenRect));
      if (mark) changed.Add(mark->Area().Intersect(kScreenRect));
      if (mark) {
        if (!marked_) marked_ = std::make_unique<Framebuffer>();
        *marked_ = fb_;
        DrawFocusRing(*marked_, *mark);
      }
      backend_.Present(mark ? *marked_ : fb_, palette_, view, changed.Rects());
    }
    shown_pointer_ = view;
    shown_focus_ = mark;
    changed_.Clear();
  }
  if (new_screen_) {
    // It is on the screen from now on: whatever the player did until this moment was done without
    // seeing it.
    new_screen_ = false;
    shown_at_ = backend_.ShownNow();
    drop_keys_ = new_screen_keys_ == TypeAhead::Drop;
    ending_ = last_taken_;
  }
}

void Screen::SoundTone(int freq_hz, int ms) {
  Present();
  if (ms <= 0) return;
  backend_.Tone(freq_hz, ms);
}

void Screen::WaitMs(int ms) {
  Present();
  if (ms <= 0) return;
  backend_.Wait(ms);
}

// --- Keyboard and mouse --------------------------------------------------------------------------

std::optional<Input> Screen::NextInput(InputFilter filter, uint64_t deadline_ms) {
  for (;;) {
    Present();
    const std::optional<InputEvent> ev = backend_.NextInput(filter, deadline_ms);
    if (!ev) return std::nullopt;
    switch (ev->kind) {
      case InputEvent::Kind::Motion:
        if (has_mouse_) {
          const int was_x = ptr_x_, was_y = ptr_y_;
          SetPointerAbs(ev->x, ev->y);
          if (ptr_x_ != was_x || ptr_y_ != was_y) focus_.reset();  // the mouse leads again
        }
        continue;
      case InputEvent::Kind::Press:
        if (!has_mouse_) continue;
        SetPointerAbs(ev->x, ev->y);  // the pointer went there all the same
        if (Unaimed(*ev, true)) {
          if (ScreenObserver* observer = backend_.Observer()) observer->InputIgnored(*ev);
          continue;
        }
        last_taken_ = *ev;
        return Input{Input::Kind::Press, Key{}, ev->buttons, ptr_x_ - frame_.left,
                     ptr_y_ - frame_.top};
      case InputEvent::Kind::Key:
        if (Unaimed(*ev, filter == InputFilter::KeysAndPresses && ChoosingKey(ev->key))) {
          if (ScreenObserver* observer = backend_.Observer()) observer->InputIgnored(*ev);
          continue;
        }
        last_taken_ = *ev;
        return Input{Input::Kind::Key, ev->key, 0, 0, 0};
    }
  }
}

bool Screen::ChoosingKey(const Key& key) {
  if (key.ch == kCharTab || key.ch == kCharBackspace) return false;
  if (key.ch != 0) return true;
  switch (key.scan) {
    case kScanTab:  // Shift+Tab
    case kScanUp:
    case kScanDown:
    case kScanLeft:
    case kScanRight:
    case kScanHome:
    case kScanEnd:
    case kScanPgUp:
    case kScanPgDn:
      return false;
    default:
      return true;
  }
}

bool Screen::Unaimed(const InputEvent& ev, bool press) {
  // Made before the screen was shown: a press, or in a message window any key.
  const bool early = shown_at_ && ev.at <= *shown_at_ && (press || drop_keys_);
  // The second press of a double press whose first ended the screen before. Anything else the
  // player does in between ends the double press.
  bool doubled = false;
  if (ending_) {
    const DoubleClick rule = backend_.DoubleClickRule();
    const InputEvent& first = *ending_;
    bool same = press && ev.kind == first.kind && ev.at >= first.at && ev.at - first.at < rule.ms;
    if (same && ev.kind == InputEvent::Kind::Key) same = ev.key == first.key;
    if (same && ev.kind == InputEvent::Kind::Press) {
      same = ev.buttons == first.buttons && std::abs(ev.x - first.x) <= rule.dx &&
             std::abs(ev.y - first.y) <= rule.dy;
    }
    doubled = same;
    if (!same) ending_.reset();
  }
  return early || doubled;
}

void Screen::SetPointerAbs(int x, int y) {
  ptr_x_ = std::clamp(x, limits_.left, limits_.right);
  ptr_y_ = std::clamp(y, limits_.top, limits_.bottom);
}

void Screen::HideMouse() {
  ptr_remembered_ = ptr_visible_;
  ptr_visible_ = false;
}

void Screen::ShowMouse() {
  ptr_visible_ = ptr_remembered_;
}

bool Screen::PointerVisible() const {
  return ptr_visible_ && (has_mouse_ || emulated_pointer_);
}

void Screen::SetMouseLimits(int x_min, int x_max, int y_min, int y_max) {
  Rect r{std::min(x_min, x_max) + frame_.left, std::min(y_min, y_max) + frame_.top,
         std::max(x_min, x_max) + frame_.left, std::max(y_min, y_max) + frame_.top};
  r = r.Intersect(kWholeScreen);
  if (r.Empty()) return;
  limits_ = r;
  SetPointerAbs(ptr_x_, ptr_y_);
}

void Screen::FreeMouse() {
  limits_ = kWholeScreen;
}

void Screen::MoveMouse(int x, int y) {
  if (!has_mouse_ && !emulated_pointer_) return;
  SetPointerAbs(x + frame_.left, y + frame_.top);
  if (has_mouse_) backend_.WarpPointer(ptr_x_, ptr_y_);
}

int Screen::MouseX() const {
  if (!has_mouse_ && !emulated_pointer_) return 0;
  return ptr_x_ - frame_.left;
}

int Screen::MouseY() const {
  if (!has_mouse_ && !emulated_pointer_) return 0;
  return ptr_y_ - frame_.top;
}

}  // namespace talvo
