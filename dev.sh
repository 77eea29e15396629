#!/usr/bin/env bash
# Developer entry point: installs what a fresh Debian machine lacks, builds, and
# either runs the reader or runs every test.
#
#   ./dev.sh run [reader options]   set up, build, start the reader (with no
#                                   display: a picture of its screen instead)
#   ./dev.sh test                   set up, build, run all tests (plain and
#                                   sanitizer builds, bounded fuzzing, the
#                                   Debian package, a Clang build)
#   ./dev.sh screenshot             refresh the README's picture of the reader
#   ./dev.sh icons                  redraw the desktop icons (resources/icons/)
#   ./dev.sh setup [test]           only install the Debian packages
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the reader need.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libfribidi-dev
  fonts-dejavu-core culmus xdg-utils
)
# What the tests add: GoogleTest and Benchmark, clang (fuzzing and the Clang
# build), a virtual display and its test extension (real clicks and keys), a
# fake clock, and the tools that build and check the Debian package, the
# desktop entry, the metadata and the manual pages.
TEST_PACKAGES=(
  clang libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth faketime libxtst-dev
  dpkg-dev file desktop-file-utils appstream man-db groff-base
)
# What redrawing the icons needs.
ICON_PACKAGES=(python3 python3-pil)

setup() { # setup PACKAGE...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "dev.sh: installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

build() { # build DIR [cmake options...]; warnings are errors in our builds
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

# The reader, for running it. A new build folder leaves the tests out (their
# packages may be missing); one that has them keeps them, as the landing
# build reuses the folder and must find its tests there.
build_programs() {
  local options=()
  [ -f build/CMakeCache.txt ] || options=(-DCORVELLA_TESTS=OFF -DCORVELLA_BENCH=OFF)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_WERROR=ON "${options[@]}" >/dev/null
  cmake --build build -j "$(jobs)" --target corvella
}

cmd=${1:-}
shift || true
case "$cmd" in
  setup)
    if [ "${1:-}" = test ]; then setup "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"; else setup "${RUN_PACKAGES[@]}"; fi ;;
  run)
    setup "${RUN_PACKAGES[@]}"
    build_programs
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
      # No desktop to show a window on: take a picture of the screen instead.
      shot=$PWD/build/corvella-screen.png
      printf 'screenshot %s\nquit\n' "$shot" > build/run-script.txt
      ./build/corvella --script build/run-script.txt
      echo "dev.sh: there is no display; the reader's screen is in $shot"
    else
      exec ./build/corvella "$@"
    fi ;;
  screenshot)
    # The reader's first screen on lesson 1, as a new user sees it (own
    # settings file and runtime folder, so that a running copy is not found).
    setup "${RUN_PACKAGES[@]}"
    build_programs
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    printf 'screenshot %s\nquit\n' "$PWD/doc/screenshot.png" > "$tmp/script.txt"
    mkdir -m 700 "$tmp/run"
    CORVELLA_REGISTRY=$tmp/registry.reg XDG_RUNTIME_DIR=$tmp/run ./build/corvella --script "$tmp/script.txt"
    echo "dev.sh: doc/screenshot.png refreshed" ;;
  icons)
    setup "${ICON_PACKAGES[@]}"
    /usr/bin/python3 resources/icons/make_icons.py
    echo "dev.sh: resources/icons/hicolor/ redrawn" ;;
  test)
    setup "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build -DCORVELLA_TESTS=ON -DCORVELLA_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$(jobs)"
    build build-asan -DCORVELLA_SANITIZE=ON -DCORVELLA_TESTS=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$(jobs)"
    if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh; fi
    tests/packaging/check_package.sh
    echo "dev.sh: all tests passed" ;;
  *)
    echo "usage: ./dev.sh run [reader options] | test | screenshot | icons | setup [test]" >&2
    exit 2 ;;
esac
