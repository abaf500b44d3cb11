#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (no tests, no
# benchmarks) and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --game
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build --target velmora
exec ./build/velmora "$@"
