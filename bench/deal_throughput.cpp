// Headless throughput: whole deals through the game's own code on the virtual clock, after the
// welcome screen and the opening. Each deal is bet ("$.25", "1 Ticket"), four picks and Ctrl+T,
// the draw and the results, Enter on the banner.
//   TMPDIR=/dev/shm bin/talvo-bench [--benchmark_min_time=2]
// Its game folder is made under TMPDIR: on tmpfs, as above, each deal's save (the temporary and the
// folder flushed with fsync) costs next to nothing, and what is measured is the game's own work; on
// a disk the flushes are most of it. deals/s is over CPU time, as Google Benchmark counts rates.
// The tests run it once (bench.deals_smoke) to see that it still plays its deals to the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless_backend.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;

bool g_failed = false;  // a run did not go as scripted: the program ends with exit code 1

std::string DealsScript(int deals) {
  // Help off and "Play Game" on the welcome screen, Esc at once on the first card back. Each input
  // comes a second after the screen it acts on, as a player's would (a screen takes no click made
  // before it was shown, or just after).
  std::string s = "clock 1234\nwait 1000\nclick 322 229\nclick 322 253\nkey Esc\n";
  for (int d = 0; d < deals; ++d) {
    s += "wait 1000\nclick 203 62\nclick 305 62\n";  // "$.25", "1 Ticket"
    // One card of each suit: a different rank every deal (columns 75, 156, 237, 318; rows 14
    // apart).
    const int row = d % 13;
    s += "wait 1000\n";
    for (int x : {75, 156, 237, 318}) {
      s += "click " + std::to_string(x + 5) + " " + std::to_string(20 + 14 * row + 5) + "\n";
    }
    // Complete the ticket; choose the banner once the results and the fanfare are over (an Enter
    // typed ahead would stop the fanfare instead).
    s += "key Ctrl+T\nwait 20000\nkey Enter\n";
  }
  s += "wait 1000\nclick 305 182\n";  // "Quit"
  return s;
}

void BM_Deals(benchmark::State& state) {
  const int deals = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("talvo-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script = DealsScript(deals);
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
      fs::copy_file(fs::path(TALVO_BIN_DIR) / name, dir / name,
                    fs::copy_options::overwrite_existing);
    }
    talvo::HeadlessBackend backend(talvo::ParseScript(script), {});
    state.ResumeTiming();
    int code = -1;
    try {
      code = talvo::RunTalvo(backend, dir);
    } catch (const talvo::ScriptEnded&) {
      state.SkipWithError("the script ran out before Quit: the deals did not go as scripted");
      g_failed = true;
      break;
    }
    benchmark::DoNotOptimize(code);
  }
  state.counters["deals/s"] = benchmark::Counter(static_cast<double>(deals) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_Deals)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// As Google Benchmark's own main, but a run that went wrong fails the program, so that the tests
// can run it once as a smoke check.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_failed ? 1 : 0;
}
