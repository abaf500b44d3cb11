#!/usr/bin/env bash
# Builds the browser version and serves it at http://localhost:PORT/ (8080
# unless given). A phone on the same network opens it through a forwarded port
# or over HTTPS; see the README's phone section.
#   scripts/web_serve.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "usage: scripts/web_serve.sh [PORT]" >&2; exit 2; }
scripts/web_build.sh
echo "web: serving http://localhost:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
