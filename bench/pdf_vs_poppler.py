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
once and ending), on the wall clock and by its CPU time (user and system,
less swayed by other work on a loaded machine), and ours also by the import
alone (the benchmark's own clock, without the program's start).

    /usr/bin/python3 bench/pdf_vs_poppler.py build/bench/bench/bench_pdf \\
        --file /usr/share/doc/libtasn1-doc/libtasn1.pdf --rounds 7
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, env=None):
    """Runs command: (wall s, CPU s of the process, its output)."""
    cpu = children_cpu()
    start = time.perf_counter()
    out = subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, children_cpu() - cpu, out


def ours(binary, path, generated):
    """One process of the benchmark: (wall s, CPU s, import wall s, counters)."""
    if generated:
        env = dict(os.environ, DRAWLUME_PDF_BENCH_FILE=path)
        name = "BM_PDFImportHundredTextPages"
    else:
        env = dict(os.environ, DRAWLUME_PDF_IMPORT_FILE=path)
        name = "BM_PDFImportFile"
    whole, cpu, out = timed([binary, "--benchmark_filter=^%s/" % name, "--benchmark_format=json"], env)
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            sys.exit("bench_pdf: %s" % b.get("error_message"))
        counters = {k: v for k, v in b.items() if k.startswith("rss_") or k == "canvases"}
        return whole, cpu, b["real_time"] / 1000.0, counters  # real_time in milliseconds
    sys.exit("bench_pdf reported nothing")


def theirs(path, folder):
    """(wall s, CPU s) of pdftocairo -svg."""
    whole, cpu, _ = timed(["pdftocairo", "-svg", path, os.path.join(folder, "out.svg")])
    return whole, cpu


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
        wholes, cpus, imports, other_wholes, other_cpus = [], [], [], [], []
        counters = {}
        for _ in range(args.rounds):
            whole, cpu, alone, counters = ours(args.binary, path, generated)
            wholes.append(whole)
            cpus.append(cpu)
            imports.append(alone)
            whole, cpu = theirs(path, folder)
            other_wholes.append(whole)
            other_cpus.append(cpu)
        print("load average after:", load())
    median = statistics.median
    name = "100 text pages" if generated else os.path.basename(path)
    print("%s, medians of %d rounds in turn:" % (name, args.rounds))
    print("  ours: whole process %.3f s wall, %.3f s CPU; the import alone %.3f s wall"
          % (median(wholes), median(cpus), median(imports)))
    print("  pdftocairo -svg: %.3f s wall, %.3f s CPU" % (median(other_wholes), median(other_cpus)))
    print("ratio %.2f (whole processes, wall), %.2f (CPU), %.2f (import alone against pdftocairo's process, wall)"
          % (median(wholes) / median(other_wholes), median(cpus) / median(other_cpus),
             median(imports) / median(other_wholes)))
    for label, values in (("ours wall", wholes), ("ours CPU", cpus), ("import", imports),
                          ("pdftocairo wall", other_wholes), ("pdftocairo CPU", other_cpus)):
        print("  %s: %s" % (label, " ".join("%.3f" % v for v in values)))
    for key, value in sorted(counters.items()):
        print("  %s: %.2f" % (key, value))


if __name__ == "__main__":
    main()
