#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each one from its seed
# corpus for a fixed number of inputs. With DRAWLUME_FUZZ_BUILD set, the
# targets of that already configured build are used (the test command's
# build/test, configured with the fuzz targets).
#   scripts/fuzz.sh            1000 runs per target (the short run CI does)
#   scripts/fuzz.sh 1000000    a longer local run
# Extra arguments go to every fuzzer (e.g. -jobs=4 -workers=4). A crash stops
# the script with a non-zero status; its input is kept in <build>/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000}"
shift || true

build="${DRAWLUME_FUZZ_BUILD:-build/fuzz}"
if [ -z "${DRAWLUME_FUZZ_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DDRAWLUME_SANITIZE=ON -DDRAWLUME_BUILD_TESTS=OFF -DDRAWLUME_BUILD_FUZZ=ON >/dev/null
fi
targets=()
for source in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" --target drawlume_fuzz

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  rm -rf "$build/seeds/$target"
  DRAWLUME_FUZZ_SEEDS="$build/seeds/$target" "$build/fuzz/$target"
  mkdir -p "$corpus"
  echo "== $target: $runs runs"
  log="$build/$target.log"
  status=0
  "$build/fuzz/$target" -runs="$runs" -max_len=65536 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$@" "$corpus" "$build/seeds/$target" >"$log" 2>&1 || status=$?
  grep -E '^(INFO: seed corpus|#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target failed (status $status); the input is in $build/artifacts" >&2
    exit 1
  fi
done
echo "fuzzing done: no crash"
