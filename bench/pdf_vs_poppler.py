#!/usr/bin/python3
"""Importing a PDF file, ours against poppler's conversion to SVG, on one file.

Runs bench_pdf's whole-import benchmark with DRAWLUME_PDF_BENCH_FILE set, so
it writes the file it imports (100 pages of text, made by the benchmark).
pdftocairo -svg then converts the same file: the closest outside counterpart
of reading every page's content into vector objects. Both sides count their
best run, so a burst of other work on the machine does not weigh on one
side only.

    /usr/bin/python3 bench/pdf_vs_poppler.py build/release/bench/bench_pdf
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def ours(binary, path):
    env = dict(os.environ, DRAWLUME_PDF_BENCH_FILE=path)
    out = subprocess.run(
        [binary, "--benchmark_filter=BM_PDFImportHundredTextPages", "--benchmark_repetitions=3",
         "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    best = None
    counters = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        seconds = b["real_time"] / 1000.0  # reported in milliseconds
        if best is None or seconds < best:
            best = seconds
        counters = {k: v for k, v in b.items() if k.startswith("rss_")}
    return best, counters


def theirs(path, folder, repeats=3):
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(["pdftocairo", "-svg", path, os.path.join(folder, "out.svg")], check=True)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    if shutil.which("pdftocairo") is None:
        sys.exit("pdftocairo is missing (Debian package poppler-utils)")
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_pdf"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.pdf")
        mine, counters = ours(binary, path)
        other = theirs(path, folder)
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("load average:", " ".join(f.read().split()[:3]))
    print("100 text pages: ours %.3f s (import into a document), pdftocairo -svg %.3f s (ratio %.2f)"
          % (mine, other, mine / other))
    for name, value in sorted(counters.items()):
        print("  %s: %.2f" % (name, value))


if __name__ == "__main__":
    main()
