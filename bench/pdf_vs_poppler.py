#!/usr/bin/python3
"""Importing a PDF file, ours against poppler's conversion to SVG, on one file.

Without --file, runs bench_pdf's whole-import benchmark with
DRAWLUME_PDF_BENCH_FILE set, so it writes the file it imports (100 pages of
text, made by the benchmark). With --file, bench_pdf's BM_PDFImportFile
imports that file (a real document, say a Debian package's manual:
/usr/share/doc/libtasn1-doc/libtasn1.pdf has 36 pages of text).
pdftocairo -svg converts the same file: the closest outside counterpart of
reading every page's content into vector objects.

The two sides run in turn, --rounds times, so a change of the machine's load
weighs on both alike; the figures are medians over the rounds. Each side is
timed as a whole process (ours: the benchmark program, started, importing
once and ending) and ours also by the import alone (the benchmark's own
clock, without the program's start).

    /usr/bin/python3 bench/pdf_vs_poppler.py build/bench/bench/bench_pdf \\
        --file /usr/share/doc/libtasn1-doc/libtasn1.pdf --rounds 7
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def ours(binary, path, generated):
    """One process of the benchmark: (whole process s, import s, counters)."""
    if generated:
        env = dict(os.environ, DRAWLUME_PDF_BENCH_FILE=path)
        name = "BM_PDFImportHundredTextPages"
    else:
        env = dict(os.environ, DRAWLUME_PDF_IMPORT_FILE=path)
        name = "BM_PDFImportFile"
    start = time.perf_counter()
    out = subprocess.run(
        [binary, "--benchmark_filter=^%s$" % name, "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    whole = time.perf_counter() - start
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            sys.exit("bench_pdf: %s" % b.get("error_message"))
        counters = {k: v for k, v in b.items() if k.startswith("rss_") or k == "canvases"}
        return whole, b["real_time"] / 1000.0, counters  # real_time in milliseconds
    sys.exit("bench_pdf reported nothing")


def theirs(path, folder):
    start = time.perf_counter()
    subprocess.run(["pdftocairo", "-svg", path, os.path.join(folder, "out.svg")], check=True)
    return time.perf_counter() - start


def load():
    with open("/proc/loadavg", encoding="utf-8") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="build/bench/bench/bench_pdf")
    parser.add_argument("--file", help="a PDF file to import (default: the benchmark's 100 text pages)")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    if shutil.which("pdftocairo") is None:
        sys.exit("pdftocairo is missing (Debian package poppler-utils)")
    with tempfile.TemporaryDirectory() as folder:
        generated = args.file is None
        path = os.path.join(folder, "bench.pdf") if generated else os.path.abspath(args.file)
        if generated:
            ours(args.binary, path, True)  # writes the file
        print("load average before:", load())
        wholes, imports, others = [], [], []
        counters = {}
        for _ in range(args.rounds):
            whole, alone, counters = ours(args.binary, path, generated)
            wholes.append(whole)
            imports.append(alone)
            others.append(theirs(path, folder))
        print("load average after:", load())
    mine, alone, other = statistics.median(wholes), statistics.median(imports), statistics.median(others)
    name = "100 text pages" if generated else os.path.basename(path)
    print("%s, medians of %d rounds in turn: ours %.3f s whole process (import alone %.3f s), "
          "pdftocairo -svg %.3f s" % (name, args.rounds, mine, alone, other))
    print("ratio %.2f (whole processes), %.2f (import alone against pdftocairo's process)"
          % (mine / other, alone / other))
    print("rounds: ours %s; import %s; pdftocairo %s" % (
        " ".join("%.3f" % v for v in wholes), " ".join("%.3f" % v for v in imports),
        " ".join("%.3f" % v for v in others)))
    for key, value in sorted(counters.items()):
        print("  %s: %.2f" % (key, value))


if __name__ == "__main__":
    main()
