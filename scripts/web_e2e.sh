#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium (Debian's) with
# Playwright, served by web/serve.py on a free local port: start screen, menu,
# settings, a battle with the guns fired, the credits paid and kept across a
# reload, an offline start from the service worker, and a new build taken on
# the next load (web/e2e/e2e.js, on a copy of the site). Screenshots are kept
# in SHOT_FOLDER when given, else in a temporary folder that is removed.
#   scripts/web_e2e.sh [SHOT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web_build.sh >/dev/null
npm ci --prefix web/e2e --no-audit --no-fund --silent

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
shots=${1:-$work/shots}
mkdir -p "$shots"
cp -r build-web/site "$work/site"
node web/e2e/e2e.js "$work/site" "$shots"
