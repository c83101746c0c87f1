#!/usr/bin/env bash
# Installs what is needed, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite. Tests that need a
# display use Qt's offscreen platform; the run happens under Xvfb for the few
# that take real-window screenshots. Skipped tests show as skipped; with
# CI=true a test whose oracle tool is missing fails instead. Then each fuzz
# target runs briefly (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Line tables only (-g1): sanitizer reports still name file and line, and the
# full debug information would cost about a quarter of the build's time.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DDRAWLUME_SANITIZE=ON -DDRAWLUME_BUILD_TESTS=ON
cmake --build build/test
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc)
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
else
  ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
fi
# A short fixed run of every fuzz target (1,000 inputs each).
bash scripts/fuzz.sh 1000
