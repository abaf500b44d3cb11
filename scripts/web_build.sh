#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the page, game.js,
# game.wasm, game.data (the assets the start screen and the menu need, packed)
# and late.data with its list late.json (the music and the voices, which the
# page fetches after the first frame). The content comes from the
# desktop build (build/), whose tools make it; emscripten builds the rest.
# Also builds build-web/velmora_node.js, the same program for node, which the
# determinism check runs beside the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web

jobs=$(nproc)
# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

# Small over fast: the wasm is what a phone waits for. Float results do not
# depend on it (wasm arithmetic is IEEE to the bit at any optimisation).
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS=-flto \
  -DCMAKE_EXE_LINKER_FLAGS=-flto -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_WEB_ASSETS="$PWD/build/assets" >/dev/null
cmake --build build-web -j "$jobs" --target velmora velmora_node

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html build-web/game.js build-web/game.wasm build-web/game.data build-web/late.data build-web/late.json "$site"/
# Pages the game opens (the privacy policy) are served beside it.
cp -r build/assets/privacy "$site"/privacy
echo "web: built $site ($(du -sh "$site" | cut -f1); first package $(du -h "$site/game.data" | cut -f1), late $(du -h "$site/late.data" | cut -f1))"
scripts/web_finish_site.py build-web/site
