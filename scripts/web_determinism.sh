#!/usr/bin/env bash
# The same seeded run in the desktop program and in the browser build (its
# node form) must print the same log and summary, byte for byte, for ten
# minutes of game time: a flown battle, and one where the player is shot down
# and the match ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web_build.sh >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-determinism.XXXXXX")
trap 'rm -rf "$work"' EXIT
export VELMORA_ASSETS="$PWD/build/assets"

runs=(
  "--scene 2 --seed 7 --autopilot"
  "--scene 2 --seed 31 --autopilot --end-after 240"
)
failed=0
for i in "${!runs[@]}"; do
  read -r -a args <<<"${runs[$i]}"
  build/velmora --headless "${args[@]}" --seconds 600 >"$work/desktop-$i.log" 2>&1
  node build-web/velmora_node.js --headless "${args[@]}" --seconds 600 >"$work/web-$i.log" 2>&1
  if cmp -s "$work/desktop-$i.log" "$work/web-$i.log"; then
    echo "determinism: same ($(wc -l <"$work/desktop-$i.log") lines) for ${runs[$i]}: $(tail -1 "$work/desktop-$i.log")"
  else
    echo "determinism: DIFFERENT for ${runs[$i]}:"
    diff "$work/desktop-$i.log" "$work/web-$i.log" | head -20 || true
    failed=1
  fi
done
exit $failed
