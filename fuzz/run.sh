#!/usr/bin/env bash
# Runs every fuzz target for a fixed time from its seeds in fuzz/corpus/<target>/
# and fails on the first finding (a crash, a sanitizer report, a broken
# round trip, a leak or a timeout).
#   fuzz/run.sh BUILD_FOLDER SECONDS [TARGET...]
# New inputs the fuzzer finds go to a scratch corpus, not into the repository;
# a finding is kept in BUILD_FOLDER/fuzz-findings/ with the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

findings="$build/fuzz-findings"
scratch=$(mktemp -d "/tmp/velmora-fuzz-$$-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$scratch/$target" "fuzz/corpus/$target" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a fault; the input is in $findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz: $target runs=$runs seconds=$seconds"
done
