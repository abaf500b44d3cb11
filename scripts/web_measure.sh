#!/usr/bin/env bash
# Builds the browser version and measures it in headless Chromium at 1280x720
# (web/e2e/measure.js): the frame rate in a battle, the time to the first frame
# over a connection throttled to 20 Mbit/s and 40 ms, and the bundle's size.
# A measurement, not a test. Its last line:
#   web: fps=<n> first_frame_ms=<n> bundle_mb=<total> bundle_gz_mb=<compressed>
set -euo pipefail
cd "$(dirname "$0")/.."
# The build's own chatter stays out of the figures; shown only when it fails.
build_log=$(mktemp "${TMPDIR:-/tmp}/velmora-measure-build.XXXXXX")
trap 'rm -f "$build_log"' EXIT
scripts/web_build.sh >"$build_log" 2>&1 || { cat "$build_log"; exit 1; }
npm ci --prefix web/e2e --no-audit --no-fund --silent
node web/e2e/measure.js build-web/site
