#!/usr/bin/env bash
# Hostile things at the settings path, with the real program: a symbolic link
# to a file of ours, and a FIFO. The program starts and ends promptly, says
# once what it does, and the link's target stays byte for byte and in place.
set -euo pipefail
exe=$1
dir=$(mktemp -d)
cleanup() { rm -rf "$dir"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$dir/run CORVELLA_REGISTRY=$dir/settings/registry.reg
mkdir -m 700 "$XDG_RUNTIME_DIR" "$dir/settings" "$dir/elsewhere"
fail() { echo "hostile_settings_path: $*" >&2; exit 1; }
printf 'quit\n' >"$dir/quit.txt"

# A link to a file of ours (standing in for /etc/passwd): read, never written.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Tarnwick\Corvella]' '"FontName"="DejaVu Sans"' \
  '"Lesson"=dword:00000011' '"Flags"=dword:d1140044' >"$dir/elsewhere/target"
cp "$dir/elsewhere/target" "$dir/target.copy"
ln -s "$dir/elsewhere/target" "$CORVELLA_REGISTRY"
timeout 10 "$exe" --script "$dir/quit.txt" 2>"$dir/link.err" || fail "the program failed with a link at the path"
cmp -s "$dir/elsewhere/target" "$dir/target.copy" || fail "the link's target changed"
[ -L "$CORVELLA_REGISTRY" ] || fail "the link was replaced"
[ "$(ls "$dir/elsewhere")" = target ] || fail "something was made beside the target: $(ls "$dir/elsewhere")"
[ "$(grep -c 'symbolic link' "$dir/link.err")" -eq 1 ] || fail "not said exactly once: $(cat "$dir/link.err")"

# A FIFO: never waited on, neither read nor replaced.
rm "$CORVELLA_REGISTRY"
mkfifo "$CORVELLA_REGISTRY"
timeout 10 "$exe" --script "$dir/quit.txt" 2>"$dir/fifo.err" || fail "the program hung or failed on a FIFO"
[ -p "$CORVELLA_REGISTRY" ] || fail "the FIFO was replaced"
[ "$(grep -c 'not a regular file' "$dir/fifo.err")" -eq 1 ] || fail "not said exactly once: $(cat "$dir/fifo.err")"
echo "hostile_settings_path: ok"
