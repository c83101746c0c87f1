#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, printing medians.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAWLUME_BUILD_TESTS=OFF -DDRAWLUME_BUILD_BENCH=ON
cmake --build build/bench
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
