#!/usr/bin/env bash
# Runs the generated-document check over N seeds (from FIRST, default 1)
# for every target whose runner and tools are here, and prints each failing
# seed with its target, canvas and first difference, then each target's
# counts. Uses the test build (scripts/test.sh, or build/test configured as
# it does); builds test_codegen_check first. Extra arguments go to the test
# program (e.g. --gtest_filter=GeneratedDocumentCheck.SVG for one family).
#   scripts/sweep-seeds.sh 1000
#   scripts/sweep-seeds.sh 200 5000 --gtest_filter=GeneratedDocumentCheck.Web
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:?usage: scripts/sweep-seeds.sh N [first] [test arguments…]}
first=${2:-1}
shift $(( $# < 2 ? $# : 2 ))
build=${DRAWLUME_BUILD:-build/test}
ninja -C "$build" test_codegen_check >/dev/null
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export DRAWLUME_CULPRITS=${DRAWLUME_CULPRITS:-1}
filter=--gtest_filter='GeneratedDocumentCheck.SVG:GeneratedDocumentCheck.Android:GeneratedDocumentCheck.Web:GeneratedDocumentCheck.Apple'
for argument in "$@"; do
  case "$argument" in --gtest_filter=*) filter=$argument ;; esac
done
log=$(mktemp)
status=0
DRAWLUME_SEEDS="$first:$count" "$build/tests/test_codegen_check" "$filter" "$@" >"$log" 2>&1 || status=$?
grep -E "^(FAIL|KNOWN|SKIPPED|TARGET|CULPRIT|COVERAGE) " "$log" || true
grep -E '^code of .* kept in ' "$log" || true
echo "seeds $first…$((first + count - 1)); full output in $log"
exit $status
