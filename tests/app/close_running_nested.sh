#!/usr/bin/env bash
# --close-running while the running copy has a menu, a message box or a modal
# dialog open: the running copy ends with 0, nothing in the open loop is
# chosen, and the settings it writes are those of the same run ended by a
# plain quit.
set -euo pipefail
exe=$(realpath "$1")
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY  # no desktop window: the program runs headless
fail() { echo "close_running_nested: $*" >&2; exit 1; }

# During the run: the next article and a bookmark on it, both from the Go menu.
changes=$'tap 18 41\nkey N\ntap 18 41\nkey B\n'

# The value lines of the settings that the run changes.
values() { grep -E '^"(Lesson|Bookmarks|Flags|LastPosition|FontName)"=' "$1" | sort; }

# run NAME SCRIPT [close]: runs the program on a fresh registry; with
# "close", --close-running ends it once the script has shown what is open.
run() {
  local name=$1 script=$2 close=${3:-}
  local base=$dir/$name
  mkdir -p "$base"
  mkdir -m 700 "$base/run"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"FontName"="Corvella Test"\n' \
    >"$base/registry.reg"
  printf '%s' "$script" >"$base/s.txt"
  export XDG_RUNTIME_DIR=$base/run CORVELLA_REGISTRY=$base/registry.reg
  (cd "$base" && exec "$exe" --headless --script s.txt 2>"$base/stderr.txt") &
  pid=$!
  if [ -n "$close" ]; then
    for _ in $(seq 300); do [ -e "$base/open.png" ] || ! kill -0 "$pid" 2>/dev/null && break; sleep 0.1; done
    [ -e "$base/open.png" ] || fail "$name: nothing was opened: $(cat "$base/stderr.txt")"
    sleep 0.2
    timeout 20 "$exe" --close-running || fail "$name: --close-running failed"
  fi
  local status=0
  timeout 60 tail --pid="$pid" -f /dev/null || fail "$name: the program did not end"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$name: exited $status: $(cat "$base/stderr.txt")"
  values "$base/registry.reg" >"$base/values"
}

run plain "${changes}quit"$'\n'
grep -q '^"Bookmarks"=hex:' "$dir/plain/values" || fail "the plain run stored no bookmark"

while IFS='|' read -r name open; do
  run "$name" "${changes}${open//\\n/$'\n'}screenshot open.png"$'\n' close
  diff -u "$dir/plain/values" "$dir/$name/values" >&2 || fail "$name: the settings differ from a plain quit"
  # Only OK in the search dialog searches (and stores the pattern).
  searched=no
  grep -q '^"SearchString"=hex:[1-9a-f]' "$dir/$name/registry.reg" && searched=yes
  [ "$searched" = "$(case $name in not-found) echo yes ;; *) echo no ;; esac)" ] ||
    fail "$name: searched: $searched"
done <<'CASES'
menu|tap 18 41\n
prompt|tap 18 41\nkey B\n
about|tap 18 41\nkey A\n
search|tap 18 41\nkey S\ntype ab\n
not-found|tap 18 41\nkey S\ntype qqqqqqqq\nkey Return\n
index|tap 18 41\nkey I\nkey Next\n
font|tap 18 41\nkey O\nkey Down\n
CASES
echo "close_running_nested: ok"
