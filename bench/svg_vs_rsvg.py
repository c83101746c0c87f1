#!/usr/bin/python3
"""Importing a large SVG file, ours against rsvg-convert, on one file.

Runs bench_svg's whole-import benchmark with DRAWLUME_SVG_BENCH_FILE set, so
it writes the file it imports (about 5 MB, 20,000 elements: groups of
rectangles, circles, polygons and long paths under transforms, with a style
sheet). rsvg-convert then reads and renders the same file to a PNG, the
closest counterpart of our read plus building every graphic. Both sides
count their best run, so a burst of other work on the machine does not weigh
on one side only.

    /usr/bin/python3 bench/svg_vs_rsvg.py build/release/bench/bench_svg
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def ours(binary, path):
    env = dict(os.environ, DRAWLUME_SVG_BENCH_FILE=path)
    out = subprocess.run(
        [binary, "--benchmark_filter=BM_SVGImportFiveMegabyteFileIntoADocument|BM_SVGImporterFiveMegabyteFile$",
         "--benchmark_repetitions=3", "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        seconds = b["real_time"] / 1000.0  # reported in milliseconds
        name = b["run_name"]
        best[name] = min(best.get(name, seconds), seconds)
    return best


def theirs(path, folder, repeats=3):
    png = os.path.join(folder, "out.png")
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(["rsvg-convert", "-o", png, path], check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (Debian package librsvg2-bin)")
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_svg"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.svg")
        mine = ours(binary, path)
        other = theirs(path, folder)
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("load average:", " ".join(f.read().split()[:3]))
    for name, seconds in sorted(mine.items()):
        print(f"{name:48s} {seconds * 1000:9.1f} ms")
    print(f"{'rsvg-convert read + render to PNG':48s} {other * 1000:9.1f} ms")
    whole = mine.get("BM_SVGImportFiveMegabyteFileIntoADocument/iterations:3")
    if whole:
        print(f"ours / rsvg-convert (whole import): {whole / other:.2f}x")


if __name__ == "__main__":
    main()
