#include "platform/sdl/sdl_scaler.h"

#include <algorithm>
#include <cstring>

// SSE2 is there on every x86-64; elsewhere (or built with TALVO_SCALER_PLAIN, as one test is) the
// same sums are done a byte at a time.
#if defined(__SSE2__) && !defined(TALVO_SCALER_PLAIN)
#define TALVO_SCALER_SSE2 1
#include <emmintrin.h>
// Where the compiler can build for AVX2 (GCC and clang), a copy of both passes eight pixels at a
// time, used where the processor has it.
#if defined(__GNUC__) && defined(__x86_64__)
#define TALVO_SCALER_AVX2 1
#include <immintrin.h>
#endif
#endif

#include "platform/sdl/sdl_layout.h"

namespace talvo {

namespace {

// One channel blended: q's share is take/256, p's the rest, rounded to nearest, as the picture has
// always been blended (two channels at a time in 32-bit words, once). In full,
// p * (256 - take) + q * take + 128 is at most 255 * 256 + 128, so 16-bit arithmetic, which
// wraps, gives it exactly however it is grouped.
inline uint8_t Mix(uint8_t p, uint8_t q, uint16_t take) {
  return static_cast<uint8_t>(static_cast<uint16_t>((p << 8) + (q - p) * take + 128) >> 8);
}

// The blends go 16 bytes (four pixels) at a time; a scaled line is padded to whole blocks.
constexpr size_t kBlock = 16;

#if defined(TALVO_SCALER_SSE2)
// The same sum in eight 16-bit lanes at once.
inline __m128i MixLanes(__m128i p, __m128i q, __m128i take) {
  const __m128i half = _mm_set1_epi16(128);
  __m128i sum = _mm_add_epi16(_mm_slli_epi16(p, 8), _mm_mullo_epi16(_mm_sub_epi16(q, p), take));
  return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
}

// 16 bytes of a and b, the low and high eight bytes' shares in take_low and take_high.
inline __m128i MixBlock(__m128i a, __m128i b, __m128i take_low, __m128i take_high) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = MixLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), take_low);
  __m128i high = MixLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), take_high);
  return _mm_packus_epi16(low, high);  // every lane is 0..255 already
}

inline __m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
#endif

#if defined(TALVO_SCALER_AVX2)
#define TALVO_AVX2 __attribute__((target("avx2")))

TALVO_AVX2 inline __m256i MixLanes256(__m256i p, __m256i q, __m256i take) {
  const __m256i half = _mm256_set1_epi16(128);
  __m256i sum =
      _mm256_add_epi16(_mm256_slli_epi16(p, 8), _mm256_mullo_epi16(_mm256_sub_epi16(q, p), take));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
}

TALVO_AVX2 inline __m256i Load256(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// The first bytes of MixBytes 32 at a time; returns how many it did.
TALVO_AVX2 size_t MixBytes256(const uint8_t* p, const uint8_t* q, uint16_t take, uint8_t* out,
                              size_t n) {
  const __m256i t = _mm256_set1_epi16(static_cast<short>(take));
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = Load256(p + i), b = Load256(q + i);
    // Within each 128-bit half, as MixBlock: the halves' bytes stay in their places.
    __m256i low = MixLanes256(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), t);
    __m256i high = MixLanes256(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), t);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  return i;
}

// A screen row's colours from column from to column to (both multiples of 16), 16 pixels at a
// time: each of a colour's four bytes looked up by the pixel's colour number (its low four bits) in
// a table of that byte of the 16 colours.
TALVO_AVX2 void RowColours256(const uint8_t* src, const uint8_t (&planes)[4][16], int from, int to,
                              uint32_t* row) {
  static_assert(kScreenWidth % 16 == 0);
  const __m128i low_bits = _mm_set1_epi8(15);
  const __m128i p0 = Load(planes[0]), p1 = Load(planes[1]), p2 = Load(planes[2]),
                p3 = Load(planes[3]);
  for (int x = from; x < to; x += 16) {
    const __m128i n = _mm_and_si128(Load(src + x), low_bits);
    const __m128i b0 = _mm_shuffle_epi8(p0, n), b1 = _mm_shuffle_epi8(p1, n),
                  b2 = _mm_shuffle_epi8(p2, n), b3 = _mm_shuffle_epi8(p3, n);
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
    auto* out = reinterpret_cast<__m128i*>(row + x);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high01, high23));
  }
}

// The first pixels of ScaleRow 8 at a time (pixels is a multiple of 4); returns how many it did.
TALVO_AVX2 size_t ScaleRow256(const uint32_t* row, const uint16_t* first, const uint16_t* take,
                              size_t pixels, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  // Four columns' sample pairs, a0 b0 a1 b1 | a2 b2 a3 b3, to a0 a1 b0 b1 | a2 a3 b2 b3 and
  // blended: the four columns' colours in 16-bit channels, two to each half.
  auto four = [&](size_t x) TALVO_AVX2 {
    auto pair = [&](size_t c) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[c]));
    };
    __m256i pairs = _mm256_set_m128i(_mm_unpacklo_epi64(pair(x + 2), pair(x + 3)),
                                     _mm_unpacklo_epi64(pair(x), pair(x + 1)));
    pairs = _mm256_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
    return MixLanes256(_mm256_unpacklo_epi8(pairs, zero), _mm256_unpackhi_epi8(pairs, zero),
                       Load256(take + 4 * x));
  };
  size_t x = 0;
  for (; x + 8 <= pixels; x += 8) {
    // c0 c1 c4 c5 | c2 c3 c6 c7 packed, then the middle quarters swapped into column order.
    const __m256i packed = _mm256_packus_epi16(four(x), four(x + 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  return x;
}
#endif

// n bytes, any number, with one share for them all: a whole output row between two lines.
void MixBytes(const uint8_t* p, const uint8_t* q, uint16_t take, uint8_t* out, size_t n,
              [[maybe_unused]] bool wide) {
  size_t i = 0;
#if defined(TALVO_SCALER_AVX2)
  if (wide) i = MixBytes256(p, q, take, out, n);
#endif
#if defined(TALVO_SCALER_SSE2)
  const __m128i t = _mm_set1_epi16(static_cast<short>(take));
  for (; i + kBlock <= n; i += kBlock)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixBlock(Load(p + i), Load(q + i), t, t));
#endif
  for (; i < n; ++i) out[i] = Mix(p[i], q[i], take);
}

}  // namespace

bool Has256BitLanes() {
#if defined(TALVO_SCALER_AVX2)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

void ComposeRow(const Framebuffer& fb, PointerView pointer, int y, uint8_t* out) {
  const uint8_t* src = fb.data() + static_cast<ptrdiff_t>(y) * kScreenWidth;
  for (int x = 0; x < kScreenWidth; ++x) out[x] = src[x] & 15;
  if (!pointer.visible) return;
  int row = y - pointer.y;
  if (row < 0 || row >= kArrowHeight) return;
  for (int col = 0; col < kArrowWidth; ++col) {
    int x = pointer.x + col;
    if (x < 0 || x >= kScreenWidth) continue;
    char c = kArrow[row][col];
    if (c == '#') out[x] = kPointerBlack;
    if (c == '.') out[x] = kPointerWhite;
  }
}

std::vector<ScaleTap> ScaleTaps(int source, int size, int factor) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(0, size)));
  if (source <= 0 || size <= 0) return taps;
  factor = std::max(1, factor);
  const int64_t enlarged = int64_t{source} * factor;
  // Output pixel o's centre, in enlarged pixels whose centres are at whole numbers, is
  // (o + 0.5) * enlarged / size - 0.5 = n / d.
  const int64_t d = 2 * int64_t{size};
  for (int o = 0; o < size; ++o) {
    int64_t n = (2 * int64_t{o} + 1) * enlarged - size;
    int64_t first = 0, weight = 0;
    if (n > 0) {
      first = n / d;
      weight = ((n % d) * 512 + d) / (2 * d);  // the fraction in 256ths, rounded
    }
    if (first >= enlarged - 1) {
      first = enlarged - 1;
      weight = 0;
    }
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    ScaleTap& t = taps[static_cast<size_t>(o)];
    t.a = static_cast<uint16_t>(first / factor);
    t.b = static_cast<uint16_t>((first + 1) / factor);
    // Both samples inside one screen pixel: that pixel's colour as it is.
    if (weight == 0 || t.b == t.a) {
      t.b = t.a;
      weight = 0;
    }
    t.weight = static_cast<uint16_t>(weight);
  }
  return taps;
}

void PictureScaler::Resize(int w, int h) {
  Prescale k = PrescaleFor(OutputRect{0, 0, w, h});
  std::vector<ScaleTap> columns = ScaleTaps(kScreenWidth, w, k.x);
  rows_ = ScaleTaps(kScreenHeight, h, k.y);
  const size_t pixels = (static_cast<size_t>(w) * 4 + kBlock - 1) / kBlock * kBlock / 4;
  bytes_ = pixels * 4;
  // The padding columns show the last column's screen pixel as it is, so that scaling them looks
  // at no screen column the real ones do not; nothing of them reaches the output.
  first_.assign(pixels, columns.back().a);
  take_.assign(bytes_, 0);
  for (size_t x = 0; x < columns.size(); ++x) {
    const ScaleTap& t = columns[x];
    first_[x] = t.a;
    for (size_t c = 0; c < 4; ++c) take_[4 * x + c] = t.weight;
  }
  for (std::vector<uint8_t>& line : lines_) line.assign(bytes_, 0);
  w_ = w;
  h_ = h;
}

void PictureScaler::ScaleRow(const Framebuffer& fb, const PictureColours& colours,
                             PointerView pointer, int y, size_t from, size_t to, uint8_t* out) {
  // The row's colours, only over the screen columns that output columns from to to - 1 show (whole
  // blocks of 16), and one more at the end: a column's two samples are row[a] and row[a + 1] (the
  // second with share 0 where the column shows one screen pixel).
  const int left = first_[from] / 16 * 16;
  const int right = std::min(kScreenWidth, (first_[to - 1] + 2 + 15) / 16 * 16);
  uint32_t row[kScreenWidth + 1];
  const uint8_t* src = fb.data() + static_cast<ptrdiff_t>(y) * kScreenWidth;
#if defined(TALVO_SCALER_AVX2)
  if (wide_) {
    RowColours256(src, planes_, left, right, row);
  } else
#endif
    for (int x = left; x < right; ++x) row[x] = by_byte_[src[x]];
  // Our pointer over the screen's pixels, as ComposeRow puts it there.
  if (UnderPointer(pointer, y)) {
    const char* arrow = kArrow[y - pointer.y];
    for (int col = 0; col < kArrowWidth; ++col) {
      const int x = pointer.x + col;
      if (x < left || x >= right) continue;
      if (arrow[col] == '#') row[x] = colours[kPointerBlack];
      if (arrow[col] == '.') row[x] = colours[kPointerWhite];
    }
  }
  if (right == kScreenWidth) row[kScreenWidth] = row[kScreenWidth - 1];
  const uint16_t* first = first_.data() + from;
  const uint16_t* take = take_.data() + 4 * from;
  const size_t pixels = to - from;
  out += 4 * from;
#if defined(TALVO_SCALER_SSE2)
  const __m128i zero = _mm_setzero_si128();
  // Two columns' sample pairs, a0 b0 a1 b1, to a0 a1 | b0 b1 and blended.
  auto two = [&](size_t x) {
    __m128i pairs =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[x])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[x + 1])));
    pairs = _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
    return MixLanes(_mm_unpacklo_epi8(pairs, zero), _mm_unpackhi_epi8(pairs, zero),
                    Load(take + 4 * x));
  };
  size_t x = 0;
#if defined(TALVO_SCALER_AVX2)
  if (wide_) x = ScaleRow256(row, first, take, pixels, out);
#endif
  for (; x < pixels; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(two(x), two(x + 2)));
#else
  for (size_t x = 0; x < pixels; ++x) {
    const uint32_t a = row[first[x]], b = row[first[x] + 1];
    for (int c = 0; c < 4; ++c)
      out[4 * x + c] = Mix(static_cast<uint8_t>(a >> (8 * c)), static_cast<uint8_t>(b >> (8 * c)),
                           take[4 * x + c]);
  }
#endif
}

bool PictureScaler::UnderPointer(PointerView pointer, int y) {
  return pointer.visible && y >= pointer.y && y < pointer.y + kArrowHeight;
}

const uint8_t* PictureScaler::Line(const Framebuffer& fb, const PictureColours& colours,
                                   PointerView pointer, int y, int keep, size_t from, size_t to) {
  if (row_[0] == y) return lines_[0].data();
  if (row_[1] == y) return lines_[1].data();
  // The line not holding the row still wanted, else the older one: the other then holds the row
  // just above, most of the time.
  const size_t slot = keep >= 0 && row_[0] == keep   ? 1
                      : keep >= 0 && row_[1] == keep ? 0
                      : row_[0] < row_[1]            ? 0
                                                     : 1;
  uint8_t* line = lines_[slot].data();
  const int above = row_[1 - slot];
  const uint8_t* src = fb.data() + static_cast<ptrdiff_t>(y) * kScreenWidth;
  // A row like the one above it, as in every plain area of a screen, is that row's line again:
  // compared over the screen columns these output columns show.
  const size_t left = first_[from], right = std::min<size_t>(kScreenWidth, first_[to - 1] + 2u);
  if (above == y - 1 && above >= 0 && !UnderPointer(pointer, y) && !UnderPointer(pointer, above) &&
      std::memcmp(src + left, src - kScreenWidth + left, right - left) == 0) {
    std::memcpy(line + 4 * from, lines_[1 - slot].data() + 4 * from, 4 * (to - from));
  } else {
    ScaleRow(fb, colours, pointer, y, from, to, line);
  }
  row_[slot] = y;
  return line;
}

void PictureScaler::Draw(const Framebuffer& fb, const PictureColours& colours, PointerView pointer,
                         int w, int h, uint32_t* out, int pitch, int first_row, int last_row,
                         int first_col, int last_col) {
  if (w <= 0 || h <= 0) return;
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, h - 1);
  first_col = std::max(first_col, 0);
  last_col = std::min(last_col, w - 1);
  if (first_col > last_col) return;
  if (w != w_ || h != h_) Resize(w, h);
  if (colours != colours_) {
    colours_ = colours;
    for (size_t b = 0; b < by_byte_.size(); ++b) by_byte_[b] = colours[b & 15];
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 16; ++i) planes_[c][i] = static_cast<uint8_t>(colours[i] >> (8 * c));
  }
  // The lines are scaled over whole blocks of four output columns round the ones asked for.
  const size_t from = static_cast<size_t>(first_col) / 4 * 4;
  const size_t to = std::min(bytes_ / 4, (static_cast<size_t>(last_col) + 1 + 3) / 4 * 4);
  row_[0] = row_[1] = -1;
  const size_t skip = static_cast<size_t>(first_col) * sizeof(uint32_t);
  const size_t bytes = static_cast<size_t>(last_col - first_col + 1) * sizeof(uint32_t);
  for (int oy = first_row; oy <= last_row; ++oy) {
    const ScaleTap& t = rows_[static_cast<size_t>(oy)];
    auto* dst = reinterpret_cast<uint8_t*>(out + static_cast<ptrdiff_t>(oy) * pitch) + skip;
    const uint8_t* a = Line(fb, colours, pointer, t.a, -1, from, to) + skip;
    if (t.weight == 0) {
      std::memcpy(dst, a, bytes);
      continue;
    }
    const uint8_t* b = Line(fb, colours, pointer, t.b, t.a, from, to) + skip;
    MixBytes(a, b, t.weight, dst, bytes, wide_);
  }
}

}  // namespace talvo
