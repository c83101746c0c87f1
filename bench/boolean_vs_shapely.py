#!/usr/bin/python3
"""Boolean path operations against shapely (GEOS) on the same polygons.

Runs bench_boolean once: it measures union, intersection and difference of
each pair of inputs (curves restored) and writes the polygons it flattens them
to. The same polygons are then clipped by shapely in this run, and each of our
times is printed next to shapely's with their ratio. Both sides count their
best run (ours: the best of five repetitions, each the mean of many runs), so
a burst of other work on the machine does not weigh on one side only.

    /usr/bin/python3 bench/boolean_vs_shapely.py build/rel/bench/bench_boolean

Contours are read even-odd, as our clipper reads them: a polygon is the
symmetric difference of its contours (built once, outside the timing).
"""

import json
import os
import subprocess
import sys
import tempfile
import timeit
from functools import reduce

try:
    from shapely.geometry import Polygon
    from shapely.validation import make_valid
except ImportError:
    sys.exit("shapely is missing (Debian package python3-shapely)")

OPERATIONS = ["union", "intersection", "difference"]


def read_polygon(path):
    shapes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            values = [float(v) for v in line.split()]
            points = list(zip(values[0::2], values[1::2]))
            if len(points) >= 3:
                shapes.append(make_valid(Polygon(points)))
    return reduce(lambda a, b: a.symmetric_difference(b), shapes)


def shapely_ms(a, b, operation):
    run = {
        "union": lambda: a.union(b),
        "intersection": lambda: a.intersection(b),
        "difference": lambda: a.difference(b),
    }[operation]
    repeats = max(3, min(50, int(0.3 / max(timeit.timeit(run, number=1), 1e-6))))
    return min(timeit.repeat(run, number=1, repeat=repeats)) * 1000


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/rel/bench/bench_boolean"
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, DRAWLUME_BOOLEAN_POLYGONS=folder)
        output = subprocess.run(
            [program, "--benchmark_filter=BM_BooleanOperation", "--benchmark_format=json",
             "--benchmark_repetitions=5", "--benchmark_min_warmup_time=0.2"],
            env=env, check=True, capture_output=True, text=True).stdout
        # The best of the repetitions (each the mean of many runs), as
        # shapely's best of its repeats: the same statistic on both sides.
        ours = {}
        for b in json.loads(output)["benchmarks"]:
            if b.get("run_type") == "iteration":
                key = (b["label"], b["run_name"].split("curves:")[1].split("/")[0])
                ours[key] = min(ours.get(key, float("inf")), b["cpu_time"])
        print(f"{'inputs':<14}{'curves':>7}  {'operation':<13}{'ours ms':>9}{'shapely ms':>12}{'ratio':>7}")
        worst = 0
        for (label, curves), ms in sorted(ours.items(), key=lambda kv: (kv[0][0].split()[0], int(kv[0][1]))):
            inputs, operation = label.rsplit(" ", 1)
            a = read_polygon(os.path.join(folder, f"{inputs}-{curves}-a.txt"))
            b = read_polygon(os.path.join(folder, f"{inputs}-{curves}-b.txt"))
            theirs = shapely_ms(a, b, operation)
            ratio = ms / theirs if theirs > 0 else float("inf")
            worst = max(worst, ratio)
            print(f"{inputs:<14}{curves:>7}  {operation:<13}{ms:>9.2f}{theirs:>12.2f}{ratio:>7.2f}")
        print(f"largest ratio: {worst:.2f}")


if __name__ == "__main__":
    main()
