// The window's scaler. Whole pictures with every row of the screen new in each (ns per output
// pixel), the fast scaler beside the reference copy of the old one, at three window sizes; and what
// the window draws when only the pointer moves: the output boxes of its old and new places, at four
// sizes up to 3840x2880 (µs per move; a move should cost the same at every size). Run them in
// turns, for medians:
//   bin/talvo-scaler-bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_scaler.h"
#include "sdl/sdl_scaler_reference.h"

namespace {

using talvo::Framebuffer;
using talvo::PictureColours;
using talvo::PointerView;

// Random colour numbers: every column and row edge blends.
Framebuffer RandomScreen(unsigned seed) {
  Framebuffer f{};
  std::mt19937 random(seed);
  for (uint8_t& p : f) p = static_cast<uint8_t>(random() % 16);
  return f;
}

PictureColours Colours() {
  PictureColours c{};
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) c[i] = ega[i];
  c[talvo::kPointerBlack] = 0x000000;
  c[talvo::kPointerWhite] = 0xFFFFFF;
  return c;
}

// A window surface: the picture's rows inside a wider pitch, as when bars are beside it.
struct Surface {
  Surface(int w, int h) : w(w), h(h), pitch(w + 16), pixels(static_cast<size_t>(pitch) * h) {}
  int w, h, pitch;
  std::vector<uint32_t> pixels;
};

// A new screen every picture, drawn whole.
template <typename Scaler>
void BM_EveryRow(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const PictureColours colours = Colours();
  const Framebuffer screens[2] = {RandomScreen(2024), RandomScreen(2025)};
  const PointerView pointer{true, 300, 170};
  Scaler scaler;
  scaler.Draw(screens[0], colours, pointer, s.w, s.h, s.pixels.data(), s.pitch);  // the tables
  int n = 0;
  for (auto _ : state) {
    ++n;
    scaler.Draw(screens[n % 2], colours, pointer, s.w, s.h, s.pixels.data(), s.pitch);
    benchmark::DoNotOptimize(s.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_px"] = benchmark::Counter(
      static_cast<double>(s.w) * s.h / 1e9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same screen, the pointer moving a pixel or two across and down each time; drawn as the
// window draws it then: the output boxes of the pointer's old and new places (the rows that show
// the screen rectangle each covered), one after the other.
template <typename Scaler>
void BM_PointerBoxes(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const PictureColours colours = Colours();
  const Framebuffer screen = RandomScreen(2024);
  const talvo::OutputRect picture{0, 0, s.w, s.h};
  auto draw_box = [&](Scaler& scaler, PointerView now, PointerView place) {
    const talvo::OutputRect o = talvo::ScreenToOutputRect(
        picture, talvo::Rect{place.x, place.y, place.x + talvo::kArrowWidth - 1,
                             place.y + talvo::kArrowHeight - 1});
    scaler.Draw(screen, colours, now, s.w, s.h, s.pixels.data(), s.pitch, o.y, o.y + o.h - 1, o.x,
                o.x + o.w - 1);
  };
  PointerView pointer{true, 100, 50};
  Scaler scaler;
  scaler.Draw(screen, colours, pointer, s.w, s.h, s.pixels.data(), s.pitch);
  int n = 0;
  for (auto _ : state) {
    ++n;
    const PointerView was = pointer;
    pointer = PointerView{true, 100 + (2 * n) % 400, 50 + n % 250};
    draw_box(scaler, pointer, was);
    draw_box(scaler, pointer, pointer);
    benchmark::DoNotOptimize(s.pixels.data());
    benchmark::ClobberMemory();
  }
}

void EveryRowSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1120, 840}, std::pair{1920, 1440}})
    b->Args({w, h});
  b->Unit(benchmark::kMicrosecond);
}

void PointerSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (auto [w, h] :
       {std::pair{1120, 840}, std::pair{1920, 1440}, std::pair{2560, 1920}, std::pair{3840, 2880}})
    b->Args({w, h});
  b->Unit(benchmark::kMicrosecond);
}

// The scaler as the window has it (256-bit lanes where the processor has them), and held to 128-bit
// lanes. The reference scaler draws only whole pictures.
struct Scaler128 : talvo::PictureScaler {
  Scaler128() : PictureScaler(talvo::Lanes::k128) {}
};
BENCHMARK(BM_EveryRow<talvo::reference::ReferenceScaler>)
    ->Name("Old/every_row")
    ->Apply(EveryRowSizes);
BENCHMARK(BM_EveryRow<Scaler128>)->Name("New128/every_row")->Apply(EveryRowSizes);
BENCHMARK(BM_EveryRow<talvo::PictureScaler>)->Name("New/every_row")->Apply(EveryRowSizes);
BENCHMARK(BM_PointerBoxes<Scaler128>)->Name("New128/pointer_boxes")->Apply(PointerSizes);
BENCHMARK(BM_PointerBoxes<talvo::PictureScaler>)->Name("New/pointer_boxes")->Apply(PointerSizes);

}  // namespace

BENCHMARK_MAIN();
