#!/usr/bin/python3
"""Animated GIF from PNG frames, ours against ImageMagick, on the same frames.

Runs bench_export's animated-GIF benchmarks once with DRAWLUME_GIF_BENCH_FRAMES
set, so it writes the 30 PNG frames (256 x 256 pixels) of the frame sequence
it measures. ImageMagick then encodes the same files with
"convert -delay 5 -loop 0" (0.05 s a frame, looping forever), the settings of
our animated GIF sequence. Both sides count their best run, so a burst of
other work on the machine does not weigh on one side only. Our figures:
BM_AnimatedGIFFromPNGFrames (decode the PNG files, quantize, write) is the
counterpart of convert; BM_AnimatedGIFSequence/30 draws the frames as well.

    /usr/bin/python3 bench/gif_vs_imagemagick.py build/bench/bench/bench_export
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import timeit


def ours(binary, folder):
    env = dict(os.environ, DRAWLUME_GIF_BENCH_FRAMES=folder)
    out = subprocess.run(
        [binary, "--benchmark_filter=BM_AnimatedGIF", "--benchmark_repetitions=5",
         "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    best, size = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        seconds = b["real_time"] / 1000.0  # reported in milliseconds
        name = b["run_name"]
        best[name] = min(best.get(name, seconds), seconds)
        size[name] = int(b.get("bytes", 0))
    return best, size


def theirs(convert, folder, threads=None, repeats=3):
    frames = sorted(glob.glob(os.path.join(folder, "frame*.png")))
    if len(frames) != 30:
        sys.exit(f"expected 30 PNG frames in {folder}, found {len(frames)}")
    out = os.path.join(folder, "imagemagick.gif")
    env = dict(os.environ)
    if threads:
        env["MAGICK_THREAD_LIMIT"] = str(threads)

    def encode():
        subprocess.run([convert, "-delay", "5", "-loop", "0", *frames, out], check=True, env=env)

    seconds = min(timeit.repeat(encode, number=1, repeat=repeats))
    return seconds, os.path.getsize(out), out


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bench/bench_export"
    convert = shutil.which("convert") or shutil.which("magick")
    if not convert:
        sys.exit("ImageMagick's convert is missing (Debian package imagemagick)")
    with tempfile.TemporaryDirectory() as folder:
        mine, sizes = ours(binary, folder)
        other, other_bytes, gif = theirs(convert, folder)
        # ImageMagick runs an OpenMP team too; on a busy machine one thread
        # may be the fairer comparison, as ours quantizes on one.
        single, _, _ = theirs(convert, folder, threads=1)
        info = ""
        if shutil.which("gifsicle"):
            info = subprocess.run(["gifsicle", "--info", gif], capture_output=True, text=True).stdout
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("load average:", " ".join(f.read().split()[:3]))
    for name, seconds in sorted(mine.items()):
        print(f"{name:36s} {seconds * 1000:9.1f} ms {sizes.get(name, 0):9d} bytes")
    print(f"{'ImageMagick convert -delay 5 -loop 0':36s} {other * 1000:9.1f} ms {other_bytes:9d} bytes")
    print(f"{'  the same, MAGICK_THREAD_LIMIT=1':36s} {single * 1000:9.1f} ms")
    if info:
        print("ImageMagick's file:", info.splitlines()[0])
    from_png = mine.get("BM_AnimatedGIFFromPNGFrames")
    if from_png:
        print(f"ImageMagick / ours (same PNG frames): {other / from_png:.1f}x, "
              f"on one thread {single / from_png:.1f}x")


if __name__ == "__main__":
    main()
