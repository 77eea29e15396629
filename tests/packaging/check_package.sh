#!/usr/bin/env bash
# Builds the programs as a packager would (Release, GCC), makes the Debian
# package and checks it: its fields and files, the desktop entry, metadata and
# manual pages as installed, and the programs run from a staging prefix
# (DESTDIR). Then builds the programs with Clang in Release, only to see that
# they compile cleanly there too. Only the programs are built, never the tests.
#
#   tests/packaging/check_package.sh      (run by ./dev.sh test)
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)
rel=build-release
clang=build-clang

fail() { echo "check_package: $*" >&2; exit 1; }

echo "check_package: Release build (GCC)"
cmake -S . -B "$rel" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVELLA_WERROR=ON \
  -DCORVELLA_TESTS=OFF -DCORVELLA_BENCH=OFF >/dev/null
cmake --build "$rel" -j "$jobs"
version=$(sed -n 's/^#define CORVELLA_VERSION "\(.*\)"$/\1/p' "$rel/generated/corvella_version.h")
[ -n "$version" ] || fail "no version in $rel/generated/corvella_version.h"

echo "check_package: the Debian package"
rm -f "$rel"/corvella_*.deb
(cd "$rel" && cpack -G DEB >/dev/null)
debs=("$rel"/corvella_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "cpack wrote no corvella_${version}_*.deb"
deb=${debs[0]}

# Its dependencies come from the libraries the programs link.
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2 libfreetype6 libfontconfig1 libpng16 libfribidi0 culmus; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# Exactly the files a user needs, owned by root.
expected=(
  ./usr/bin/corvella
  ./usr/bin/corvella-course
  ./usr/share/applications/com.tarnwick.corvella.desktop
  ./usr/share/metainfo/com.tarnwick.corvella.metainfo.xml
  ./usr/share/man/man1/corvella.1.gz
  ./usr/share/man/man1/corvella-course.1.gz
  ./usr/share/doc/corvella/README.md
  ./usr/share/doc/corvella/copyright
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/corvella.png")
done
contents=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$files" = "$want" ] || fail "the package's files differ from the expected:
$(diff <(echo "$want") <(echo "$files") || true)"
owners=$(awk '{print $2}' <<<"$contents" | sort -u)
[ "$owners" = "root/root" ] || fail "files not owned by root: $owners"

echo "check_package: install into a staging prefix"
stage=$PWD/$rel/stage
rm -rf "$stage"
DESTDIR=$stage cmake --install "$rel" --prefix /usr >/dev/null
for f in "${expected[@]}"; do
  f=${f#./}
  [ -e "$stage/$f" ] || fail "not installed: /$f"
done
desktop-file-validate "$stage/usr/share/applications/com.tarnwick.corvella.desktop"
appstreamcli validate --no-net --pedantic --strict "$stage/usr/share/metainfo/com.tarnwick.corvella.metainfo.xml" >/dev/null
for page in "$stage"/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

out=$("$stage/usr/bin/corvella" --version)
[ "$out" = "corvella $version" ] || fail "corvella --version said '$out'"
out=$("$stage/usr/bin/corvella-course" --version)
[ "$out" = "corvella-course $version" ] || fail "corvella-course --version said '$out'"

# The installed reader runs headless from a script and leaves its picture.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
printf 'key Next\nscreenshot %s\nquit\n' "$tmp/screen.png" > "$tmp/script.txt"
(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY CORVELLA_REGISTRY="$tmp/registry.reg" \
  XDG_RUNTIME_DIR="$tmp/run" timeout 60 "$stage/usr/bin/corvella" --headless --script script.txt) \
  || fail "the installed corvella failed its script"
[ "$(head -c 8 "$tmp/screen.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "the installed corvella wrote no PNG"
grep -q '"Lesson"' "$tmp/registry.reg" || fail "the installed corvella wrote no settings"

echo "check_package: Release build of the programs (Clang)"
CC=clang CXX=clang++ cmake -S . -B "$clang" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVELLA_WERROR=ON \
  -DCORVELLA_TESTS=OFF -DCORVELLA_BENCH=OFF >/dev/null
cmake --build "$clang" -j "$jobs"

echo "check_package: $(basename "$deb") is good; the Clang build is clean"
