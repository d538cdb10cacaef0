#!/usr/bin/env python3
"""The memory of a long run: talvo-headless playing many deals, its peak RSS at two lengths.

    bench/soak_memory.py [DEALS] [BUILD_BIN_DIR ...]      (default: 100000 deals, build/bin)

Each build given (the old one and the new one, say, to compare them side by side) plays a script
of DEALS / 10 deals and one of DEALS deals, each in a game folder of its own with the data files of
its own bin folder, its log to /dev/null: the soak a long test run makes. The runs take turns, the
builds alternating at each length (--repeat N for more turns), so that a noisy machine weighs on
all alike. For each run: the peak RSS the system counted for the process (ru_maxrss, through
talvo-peak-rss, a small program of bench/ that starts it, so that the benchmark's own memory is not
counted), the seconds it took and the deals a second. Memory that stays flat shows the same peak at both lengths; one
that grows with the run shows it ten times over. A run that does not end with exit code 0 (a script
that ran out before its Quit: the deals did not go as scripted) fails the benchmark.

Each deal is as bench/deal_throughput.cpp's: "$.25", "1 Ticket", a card of each suit (another
rank each deal), Ctrl+T, the results and the fanfare, Enter on the banner. A benchmark to run by
hand: it is not one of the tests.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time


def deals_script(deals):
    lines = ["clock 1234", "wait 1000", "click 322 229", "click 322 253", "key Esc"]
    for d in range(deals):
        lines += ["wait 1000", "click 203 62", "click 305 62", "wait 1000"]
        lines += [f"click {x + 5} {25 + 14 * (d % 13)}" for x in (75, 156, 237, 318)]
        lines += ["key Ctrl+T", "wait 20000", "key Enter"]
    lines += ["wait 1000", "click 305 182"]
    return "\n".join(lines) + "\n"


def run(measurer, bin_dir, script, work):
    """One run: (peak RSS in KiB, seconds); exits the benchmark when the run went wrong."""
    game = tempfile.mkdtemp(dir=work)
    for name in ("TALVO.DAT", "TALVO.SNG"):
        shutil.copy(os.path.join(bin_dir, name), game)
    program = os.path.join(bin_dir, "talvo-headless")
    start = time.monotonic()
    done = subprocess.run([measurer, program, "--log", os.devnull, game, script],
                          stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    shutil.rmtree(game)
    peak = [line.split()[1] for line in done.stderr.splitlines()
            if line.startswith("peak_rss_kib ")]
    if done.returncode != 0 or not peak:
        sys.exit(f"soak_memory: {program} {script} ended with {done.returncode}, not 0:\n"
                 f"{done.stderr}")
    return int(peak[-1]), seconds


def main():
    args = sys.argv[1:]
    repeat = 1
    if "--repeat" in args:
        i = args.index("--repeat")
        repeat = int(args[i + 1])
        del args[i:i + 2]
    deals = 100000
    if args and args[0].isdigit():
        deals = int(args.pop(0))
    builds = args or ["build/bin"]
    lengths = [max(deals // 10, 1), deals]
    # The measurer of the first build that has one (an old build may predate it).
    measurers = [os.path.join(b, "talvo-peak-rss") for b in builds]
    measurers = [m for m in measurers if os.access(m, os.X_OK)]
    if not measurers:
        sys.exit("soak_memory: no talvo-peak-rss in " + ", ".join(builds) + " (build bench/)")
    with tempfile.TemporaryDirectory(prefix="talvo-soak-") as work:
        scripts = {}
        for n in lengths:
            scripts[n] = os.path.join(work, f"deals-{n}.script")
            with open(scripts[n], "w") as f:
                f.write(deals_script(n))
        results = {(b, n): [] for b in builds for n in lengths}
        for _ in range(repeat):
            for n in lengths:
                for b in builds:
                    results[(b, n)].append(run(measurers[0], b, scripts[n], work))
                    rss, seconds = results[(b, n)][-1]
                    print(f"  {b}: {n} deals, {rss} KiB, {seconds:.1f} s", file=sys.stderr)
    width = max(len(b) for b in builds)
    print(f"{'build':<{width}}  {'deals':>7}  {'peak RSS KiB':>12}  {'seconds':>8}  {'deals/s':>8}")
    for b in builds:
        for n in lengths:
            rss = max(r for r, _ in results[(b, n)])
            seconds = sorted(s for _, s in results[(b, n)])[len(results[(b, n)]) // 2]
            print(f"{b:<{width}}  {n:>7}  {rss:>12}  {seconds:>8.1f}  {n / seconds:>8.0f}")
    for b in builds:
        short = max(r for r, _ in results[(b, lengths[0])])
        long = max(r for r, _ in results[(b, lengths[1])])
        print(f"{b}: peak RSS x{long / short:.2f} from {lengths[0]} to {lengths[1]} deals "
              f"({(long - short) / 1024:+.1f} MiB)")


if __name__ == "__main__":
    main()
