#!/usr/bin/env bash
# Builds the browser version and serves it with web/serve.py (gzip, the right
# types): at http://localhost:PORT/ on this machine only, or with --https on
# the local network too, over TLS with a certificate made on first use and
# kept in build-web/cert/ (a phone opens the address it prints). PORT is 8080
# unless given. See the README's phone section.
#   scripts/web_serve.sh [--https] [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
https=()
if [[ "${1:-}" == "--https" ]]; then https=(--https build-web/cert); shift; fi
port=${1:-8080}
[[ "$port" =~ ^[0-9]+$ && $# -le 1 ]] || { echo "usage: scripts/web_serve.sh [--https] [PORT]" >&2; exit 2; }
scripts/web_build.sh
echo "web: serving build-web/site (Ctrl-C stops)"
exec python3 web/serve.py build-web/site --port "$port" "${https[@]}"
