#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then runs each fuzz target for a short fixed time from its seeds, and checks
# that the browser build plays the same seeded game as the desktop, to the bit.
# Window tests run on a virtual display (Xvfb); sound runs on OpenAL's null output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export ALSOFT_DRIVERS=null
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_suite() {  # build folder, extra cmake flags...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_TESTS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  xvfb-run -a -s "-screen 0 1280x720x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900
}

echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
echo "== fuzzing: each target 15 s from fuzz/corpus (clang, libFuzzer) =="
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_all
fuzz/run.sh build-fuzz 15
echo "== browser build: seeded runs print the same as the desktop's (node) =="
scripts/web_determinism.sh
echo "== browser build: headless Chromium plays it: menu, battle, credits kept, offline start =="
scripts/web_e2e.sh
