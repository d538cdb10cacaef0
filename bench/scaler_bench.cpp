// The window's scaler: nanoseconds per output pixel for a whole picture, the fast scaler beside
// the reference copy of the old one, at three window sizes, with every row of the screen new in
// each picture (pointer_only:0) and with only the pointer moving (pointer_only:1). Run the two
// in turns, for medians:
//   bin/talvo-scaler-bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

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

// What changes between pictures.
enum Scene {
  kEveryRow,  // a new screen every time: every row differs from the last picture's
  kPointer,   // the same screen, the pointer moving a pixel across and down each time
};

template <typename Scaler>
void BM_Draw(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Scene scene = static_cast<Scene>(state.range(2));
  // A window surface: the picture's rows inside a wider pitch, as when bars are beside it.
  const int pitch = w + 16;
  std::vector<uint32_t> surface(static_cast<size_t>(pitch) * h);
  const PictureColours colours = Colours();
  const Framebuffer screens[2] = {RandomScreen(2024), RandomScreen(2025)};
  PointerView pointer{true, 300, 170};
  Scaler scaler;
  scaler.Draw(screens[0], colours, pointer, w, h, surface.data(), pitch);  // the tables
  int n = 0;
  for (auto _ : state) {
    ++n;
    if (scene == kPointer) pointer = PointerView{true, 100 + n % 400, 50 + n % 250};
    const Framebuffer& fb = scene == kEveryRow ? screens[n % 2] : screens[0];
    scaler.Draw(fb, colours, pointer, w, h, surface.data(), pitch);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_px"] = benchmark::Counter(
      static_cast<double>(w) * h / 1e9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "pointer_only"});
  for (int scene : {kEveryRow, kPointer})
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1120, 840}, std::pair{1920, 1440}})
      b->Args({w, h, scene});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Draw<talvo::reference::ReferenceScaler>)->Name("Old")->Apply(Cases);
// The scaler as the window has it (256-bit lanes where the processor has them), and held to 128-bit
// lanes.
struct Scaler128 : talvo::PictureScaler {
  Scaler128() : PictureScaler(talvo::Lanes::k128) {}
};
BENCHMARK(BM_Draw<Scaler128>)->Name("New128")->Apply(Cases);
BENCHMARK(BM_Draw<talvo::PictureScaler>)->Name("New")->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
