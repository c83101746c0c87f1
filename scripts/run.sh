#!/usr/bin/env bash
# Installs what is needed, builds the Release program and runs it.
# Without a display it creates an untitled document headlessly and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAWLUME_BUILD_TESTS=OFF
cmake --build build/release --target drawlume
exec build/release/drawlume "$@"
