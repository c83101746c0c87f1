#!/usr/bin/env bash
# Compiler and linker launcher that records the CPU time of every build step:
# one line per step in $DRAWLUME_BUILD_COST_LOG ("user system wall output").
# scripts/build-cost.py sums the lines per source folder.
#   cmake ... -DCMAKE_CXX_COMPILER_LAUNCHER=$PWD/scripts/build-cost-launcher.sh \
#             -DCMAKE_CXX_LINKER_LAUNCHER=$PWD/scripts/build-cost-launcher.sh
output=
prev=
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then output=$arg; fi
  prev=$arg
done
log="${DRAWLUME_BUILD_COST_LOG:-/dev/null}"
exec /usr/bin/time -a -o "$log" -f "%U %S %e ${output:-?}" "$@"
