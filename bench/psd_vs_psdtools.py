#!/usr/bin/python3
"""Reading a layered Photoshop document, ours against psd-tools, on one file.

Runs bench_psd's whole-document benchmarks once with DRAWLUME_PSD_BENCH_FILE
set, so it writes the document it reads (4000 x 3000 pixels, 20 run-length
layers of 1000 x 1000 with transparency, made by the test-side writer).
psd-tools then reads the same file: PSDImage.open plus every layer's
numpy(), the closest counterpart of our read with every layer's image made.
Both sides count their best run, so a burst of other work on the machine
does not weigh on one side only.

    /usr/bin/python3 bench/psd_vs_psdtools.py build/release/bench/bench_psd
"""

import json
import os
import subprocess
import sys
import tempfile
import timeit

try:
    from psd_tools import PSDImage
except ImportError:
    sys.exit("psd-tools is missing (Debian package python3-psd-tools)")


def ours(binary, path):
    env = dict(os.environ, DRAWLUME_PSD_BENCH_FILE=path)
    out = subprocess.run(
        [binary, "--benchmark_filter=BM_PSDReadDocument", "--benchmark_repetitions=5",
         "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        seconds = b["real_time"] / 1000.0  # reported in milliseconds
        name = b["run_name"]
        best[name] = min(best.get(name, seconds), seconds)
    return best


def theirs(path, repeats=3):
    def read():
        psd = PSDImage.open(path)
        for layer in psd:
            layer.numpy()
    return min(timeit.repeat(read, number=1, repeat=repeats))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_psd"
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.psd")
        mine = ours(binary, path)
        other = theirs(path)
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("load average:", " ".join(f.read().split()[:3]))
    for name, seconds in sorted(mine.items()):
        print(f"{name:32s} {seconds * 1000:9.1f} ms")
    print(f"{'psd-tools open + numpy()':32s} {other * 1000:9.1f} ms")
    images = mine.get("BM_PSDReadDocumentWithImages")
    if images:
        print(f"psd-tools / ours (with images): {other / images:.1f}x")


if __name__ == "__main__":
    main()
