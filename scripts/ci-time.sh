#!/usr/bin/env bash
# Times a clean CI run as the smallest CI machine would do it: a fresh clone
# of this checkout's HEAD, `.ci/run` pinned to two cores (taskset -c 0,1),
# ccache off, CI=true. Prints the total and each phase of scripts/test.sh
# (install, configure, build, tests, fuzz) with its wall and CPU time (user +
# system of the phase's finished processes), and the generated-code check's
# share of the tests.
#   scripts/ci-time.sh [--keep] [clone dir]
# The clone (some GB once built) is removed afterwards unless --keep is
# given; the whole log stays in <clone dir>.log.
set -euo pipefail
keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$(mktemp -d /tmp/drawlume-ci-time.XXXXXX)}"
log="$dir.log"
rm -rf "$dir"
git clone --quiet --no-local --no-hardlinks "$repo" "$dir"
git -C "$dir" checkout --quiet "$(git -C "$repo" rev-parse HEAD)"
echo "clean .ci/run of $(git -C "$dir" rev-parse --short HEAD) in $dir, cores 0 and 1; log: $log"
echo "load before: $(uptime)"
start=$(date +%s.%N)
status=0
(cd "$dir" && CCACHE_DISABLE=1 CI=true taskset -c 0,1 bash .ci/run) >"$log" 2>&1 || status=$?
end=$(date +%s.%N)
echo "load after: $(uptime)"
awk -v start="$start" -v end="$end" -v status="$status" '
  BEGIN { n = 0 }
  /^##phase / { name[n] = $2; at[n] = $3; cpu[n] = $4; n++ }
  /Test +#[0-9]+: codegen_check\./ {
    if (match($0, /[0-9.]+ sec/)) check += substr($0, RSTART, RLENGTH - 4)
  }
  END {
    printf "%-12s %9s %9s\n", "phase", "wall s", "CPU s"
    for (i = 0; i + 1 < n; i++)
      printf "%-12s %9.1f %9.1f\n", name[i], at[i + 1] - at[i], cpu[i + 1] - cpu[i]
    if (n > 0 && name[n - 1] != "end")
      printf "%-12s %9.1f %9s  (stopped here)\n", name[n - 1], end - at[n - 1], "?"
    printf "%-12s %9.1f  (wall, of the tests phase; suites summed)\n", "codegen check", check
    printf "%-12s %9.1f s = %.1f min, exit status %d\n", "total", end - start, (end - start) / 60, status
  }' "$log"
if [ "$keep" -eq 0 ]; then rm -rf "$dir"; fi
exit "$status"
