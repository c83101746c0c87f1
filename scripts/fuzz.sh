#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each one from its seed
# corpus for a fixed number of inputs. With DRAWLUME_FUZZ_BUILD set, the
# targets of that already configured build are used (the test command's
# build/test, configured with the fuzz targets).
#   scripts/fuzz.sh            1000 runs per target (the short run CI does)
#   scripts/fuzz.sh 1000000    a longer local run
# Extra arguments go to every fuzzer (e.g. -jobs=4 -workers=4); a target's
# own options, in fuzz/<target>.options, come after them and win (the EPS
# target, whose every input starts Ghostscript, keeps its run short). The targets
# run side by side, as many at a time as there are cores (DRAWLUME_FUZZ_JOBS
# sets another number: 1 with -jobs above): each is one process on one core,
# and most stop at a time limit, so one at a time would leave all but one
# core idle. A crash makes the script end with a non-zero status once every
# target has run; its input is kept in <build>/artifacts.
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
# One target: its seeds, then its run; the exit status goes to a file, read
# in the targets' order below so the report does not depend on which
# finished first.
run_target() {
  local target="$1" corpus="$build/corpus/$1" status=0 own=()
  if [ -f "fuzz/$target.options" ]; then
    read -r -a own <"fuzz/$target.options"
  fi
  rm -rf "$build/seeds/$target"
  DRAWLUME_FUZZ_SEEDS="$build/seeds/$target" "$build/fuzz/$target" >"$build/$target.seeds.log" 2>&1 || status=$?
  mkdir -p "$corpus"
  if [ "$status" -eq 0 ]; then
    "$build/fuzz/$target" -runs="$runs" -max_len=65536 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "${extra[@]}" "${own[@]}" "$corpus" "$build/seeds/$target" \
      >"$build/$target.log" 2>&1 || status=$?
  else
    cp "$build/$target.seeds.log" "$build/$target.log"
  fi
  echo "$status" >"$build/$target.status"
}
extra=("$@")
jobs="${DRAWLUME_FUZZ_JOBS:-$(nproc)}"
for target in "${targets[@]}"; do
  rm -f "$build/$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  echo "== $target: $runs runs"
  log="$build/$target.log"
  status=$(cat "$build/$target.status" 2>/dev/null || echo 1)
  grep -E '^(INFO: seed corpus|#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "$target failed (status $status); the input is in $build/artifacts" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "fuzzing done: no crash"
