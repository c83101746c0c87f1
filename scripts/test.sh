#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite. Tests that need a
# display use Qt's offscreen platform; the run happens under Xvfb for the few
# that take real-window screenshots. Skipped tests show as skipped; with
# CI=true a test whose oracle tool is missing fails instead. Then each fuzz
# target runs briefly (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# Phase markers for scripts/ci-time.sh: the time (s since the epoch) and the
# CPU time (user + system, s) of every finished child process so far.
phase() {
  # cutime and cstime of this shell (fields 16 and 17), in clock ticks
  local cpu
  cpu=$(awk -v tck="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($14 + $15) / tck }' /proc/$$/stat)
  echo "##phase $1 $(date +%s.%N) $cpu"
}
phase install
bash scripts/install-deps.sh
phase configure
# One clang build serves the tests and the fuzz targets: clang compiles this
# code about a third faster than GCC, and the libraries, instrumented once for
# the fuzzer, are not built a second time for it. Line tables only: sanitizer
# reports still name file and line, and full debug information would cost
# about a quarter of the build's time. The address ranges section lets
# addr2line find a crashing address's file without reading every unit's lines
# (ten times faster on a test program; the crash report tests wait for it).
# Unoptimised: with the sanitizers' instrumentation, clang's optimiser and
# code generation took two thirds of a library file's compile at -O1, while
# the tests spend their time starting programs and running the real
# compilers, parsers and browser of the generated-code check far more than
# in our own code.
# Nobody edits against this build, so the libraries compile one batch per
# source folder (as the program built for memcheck does) instead of the
# eight-file batches that keep an edit's recompile short: the shared headers'
# inline functions and templates are then compiled and instrumented once
# per folder (a folder's compile a quarter to a third less CPU). Likewise a
# test program's files compile in batches of up to 64 instead of eight.
cmake -S . -B build/test -G Ninja -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -gdwarf-aranges -O0" \
  -DDRAWLUME_SANITIZE=ON -DDRAWLUME_BUILD_TESTS=ON -DDRAWLUME_BUILD_FUZZ=ON \
  -DDRAWLUME_UNITY_BATCH_SIZE=64 -DDRAWLUME_UNITY_TEST_BATCH_SIZE=64
phase build
cmake --build build/test
phase tests
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc)
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/test --output-on-failure --no-label-summary -j "$jobs" "$@"
else
  ctest --test-dir build/test --output-on-failure --no-label-summary -j "$jobs" "$@"
fi
# A short run of every fuzz target, built above: 1,000 inputs each, or 30
# seconds for a target whose inputs are slow in this unoptimised build (the
# document readers'); longer runs use scripts/fuzz.sh's own optimised build.
# The inputs are chosen by libFuzzer's plain schedule: its default (entropic)
# one updates a frequency per coverage feature after every input, and each
# target links the whole core, so that bookkeeping took three quarters or
# more of a short run (a document reader ran 34 inputs in its 30 seconds
# instead of 1,000 in the same time without it). Every input still runs
# under the same sanitizers; the slow targets now reach many more of them.
phase fuzz
DRAWLUME_FUZZ_BUILD=build/test bash scripts/fuzz.sh 1000 -max_total_time=30 -entropic=0
# Skipped test cases, by name. CTest runs a program suite by suite and counts
# a suite as skipped only when all its cases skipped, so a case that skipped
# (an oracle tool missing, no display) inside a passing suite is hidden in
# CTest's summary; GoogleTest names each one in the output CTest keeps in its
# log. Under CI=true a missing oracle tool fails its case instead.
log=build/test/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  skipped=$(sed -n 's/^\[  SKIPPED \] \([^ ]*\.[^ ]*\).*/\1/p' "$log" | sort -u)
  count=$(printf '%s' "$skipped" | grep -c . || true)
  echo "Skipped test cases: $count"
  if [ -n "$skipped" ]; then
    printf '  %s\n' $skipped
  fi
fi
phase end
