// The window's scaler: nanoseconds per output pixel for a whole picture, the fast scaler beside
// the reference copy of the old one, at three window sizes. Run the two in turns, for medians:
//   bin/talvo-scaler-bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/sdl/sdl_scaler.h"
#include "sdl/sdl_scaler_reference.h"

namespace {

using talvo::Framebuffer;
using talvo::PictureColours;
using talvo::PointerView;

// Random colour numbers with the pointer in the open: every column and row edge blends.
const Framebuffer& Screen() {
  static const Framebuffer fb = [] {
    Framebuffer f{};
    std::mt19937 random(2024);
    for (uint8_t& p : f) p = static_cast<uint8_t>(random() % 16);
    return f;
  }();
  return fb;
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

template <typename Scaler>
void BM_Draw(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // A window surface: the picture's rows inside a wider pitch, as when bars are beside it.
  const int pitch = w + 16;
  std::vector<uint32_t> surface(static_cast<size_t>(pitch) * h);
  const PictureColours colours = Colours();
  const PointerView pointer{true, 300, 170};
  Scaler scaler;
  scaler.Draw(Screen(), colours, pointer, w, h, surface.data(), pitch);  // the tables
  for (auto _ : state) {
    scaler.Draw(Screen(), colours, pointer, w, h, surface.data(), pitch);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_px"] = benchmark::Counter(
      static_cast<double>(w) * h / 1e9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({800, 600})->Args({1120, 840})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Draw<talvo::reference::ReferenceScaler>)->Name("Old")->Apply(Sizes);
BENCHMARK(BM_Draw<talvo::PictureScaler>)->Name("New")->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
