#!/usr/bin/env bash
# Installs, non-interactively, the Debian packages the project needs; only
# those that are missing. Safe to run again.
#   scripts/setup.sh --game   what building and playing the game needs
#   scripts/setup.sh --web    that, plus the browser build's compiler
#   scripts/setup.sh          all of these, plus what the tests, benchmarks
#                             and developer tools need
set -euo pipefail

game_packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # engine: window, GL, sound, header-only stb
  libglfw3-dev libgl1-mesa-dev libgl1-mesa-dri libopenal-dev libstb-dev
  # the desktop opens web pages (the privacy policy) in the browser with xdg-open
  xdg-utils
  # content made by the build: voices, sound tools, music, fonts with kana and kanji
  espeak-ng sox libsox-fmt-all vorbis-tools abcmidi fluidsynth fluid-soundfont-gm
  fonts-dejavu-core fonts-ipafont-gothic
  # fonts cut to the characters the game shows (tools/fonts)
  python3-fonttools
  # content: the radio's English voice (Festival's HTS voice) and its tool
  festival festvox-us-slt-hts python3
)

test_packages=(
  git
  # tests and benchmarks (Bullet is for the physics benchmark only)
  googletest libgtest-dev libbenchmark-dev libbullet-dev
  # developer tool only (tools/voices/voice_wer.py): the speech recogniser that
  # scores how clear the voices are, and the other voices it compares
  pocketsphinx pocketsphinx-en-us festvox-kallpc16k festvox-kdlpc16k flite
  # screenshots and window tests without a display
  xvfb xauth
  # fuzzing: Debian's clang and its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)

web_packages=(
  # the browser build (scripts/web_build.sh): emscripten and its optimiser;
  # node runs the browser build's program in the determinism check, and the
  # browser test drives Debian's chromium (through npm's playwright-core)
  emscripten binaryen nodejs chromium
  # the site's icons are drawn by the game's renderer on a virtual display;
  # the local server makes its own certificate for HTTPS
  xvfb xauth openssl
)

packages=("${game_packages[@]}")
case "${1:-}" in
  --game) ;;
  --web) packages+=("${web_packages[@]}") ;;
  "") packages+=("${test_packages[@]}" "${web_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--game|--web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# npm comes with some builds of node; Debian's own node needs its npm package.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
