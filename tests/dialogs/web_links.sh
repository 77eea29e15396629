#!/usr/bin/env bash
# The real program, headless, with $BROWSER set to a small program that
# records each address it is given: F1 opens the about box, a tap on its link
# opens the web site and leaves the box open, OK closes it, and Go > Check For
# Updates opens the update address.
#   web_links.sh EXE WEB_SITE UPDATE_SERVER
set -euo pipefail
exe=$1
site=$2
server=$3
dir=$(mktemp -d)
cleanup() { rm -rf "$dir"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$dir/run CORVELLA_REGISTRY=$dir/registry.reg
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "web_links: $*" >&2; exit 1; }

# A font is stored, so that no font dialog comes first.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Tarnwick\Corvella]' '"FontName"="DejaVu Sans"' >"$CORVELLA_REGISTRY"
cat >"$dir/browser" <<SCRIPT
#!/bin/sh
printf '%s|%s\n' "\$#" "\$1" >>"$dir/opened.txt"
SCRIPT
chmod +x "$dir/browser"
export BROWSER=$dir/browser

# The link lies at (7, 58) dialog units in the box centred on the screen;
# "Check For Updates" is the second item of the Go menu. The link is tapped
# twice: the box stays open after the first (else the second tap would land
# on the lesson and open nothing).
cat >"$dir/script.txt" <<SCRIPT
key F1
screenshot $dir/about.png
tap 60 217
tap 60 217
tap 224 103
tap 19 42
tap 60 81
quit
SCRIPT
timeout 30 "$exe" --script "$dir/script.txt" || fail "the program failed"
for _ in $(seq 100); do
  [ "$(wc -l <"$dir/opened.txt" 2>/dev/null || echo 0)" -ge 3 ] && break
  sleep 0.05
done
[ -f "$dir/opened.txt" ] || fail "the browser was never started"
# Each opener runs on its own and may finish in any order: compared sorted.
expected=$(printf '%s\n' "1|$site" "1|$site" "1|$server/cgi-bin/upgrade?p=arm/Tarnwick/Corvella&v=1.84b" | sort)
[ "$(sort "$dir/opened.txt")" = "$expected" ] || fail "opened: $(cat "$dir/opened.txt"); expected: $expected"
echo "web_links: ok"
