#!/usr/bin/env bash
# Builds the browser version, serves it on a free local port and drives it in
# headless Chromium (Debian's) with Playwright: the start screen, a tap, the
# menu; fails on a blank canvas. Screenshots are kept in SHOT_FOLDER when
# given, else in a temporary folder that is removed.
#   scripts/web_smoke.sh [SHOT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web_build.sh >/dev/null
npm ci --prefix web/smoke --no-audit --no-fund --silent

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-smoke.XXXXXX")
shots=${1:-$work}
mkdir -p "$shots"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done
node web/smoke/smoke.js "http://127.0.0.1:$port/" "$shots"
