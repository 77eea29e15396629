#!/usr/bin/env bash
# Kills the program (SIGKILL) at random moments near its write-back of the
# settings: every time, the settings file must hold either all of the old
# values or all of the new ones (it is compared byte for byte with the file a
# complete run leaves), and the next writer clears away temporary files.
#   writeback_kills.sh EXE [KILLS]    (CI runs a few; 1000 for a thorough run)
set -euo pipefail
exe=$1
kills=${2:-10}
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$dir/run CORVELLA_REGISTRY=$dir/registry.reg
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "writeback_kills: $*" >&2; exit 1; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Lesson 17, chosen by hand (Flags bit 2), at its top; a font chosen.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Tarnwick\Corvella]' \
  '"FontName"="DejaVu Sans"' '"Flags"=dword:d1140044' '"Lesson"=dword:00000011' \
  '"LastPosition"=dword:00000000' >"$CORVELLA_REGISTRY"
printf 'quit\n' >"$dir/quit.txt"
# The run: the next lesson, a page down, quit. Lesson and position change.
printf 'key Right\nkey Next\nquit\n' >"$dir/change.txt"

"$exe" --script "$dir/quit.txt" 2>/dev/null || fail "the settling run failed"
cp "$CORVELLA_REGISTRY" "$dir/old.reg"
start=$(ms)
"$exe" --script "$dir/change.txt" 2>/dev/null || fail "the changing run failed"
span=$(( $(ms) - start ))
cp "$CORVELLA_REGISTRY" "$dir/new.reg"
cmp -s "$dir/old.reg" "$dir/new.reg" && fail "the run changed nothing"
grep -q '^"Lesson"=dword:00000012' "$dir/new.reg" || fail "the run did not move to lesson 18"
grep -q '^"LastPosition"=dword:00000000' "$dir/new.reg" && fail "the run did not page down"

old=0
new=0
for i in $(seq "$kills"); do
  cp "$dir/old.reg" "$dir/incoming" && mv "$dir/incoming" "$CORVELLA_REGISTRY"
  # Mostly near the end of the run, where the write-back happens.
  at=$(( span * 3 / 10 + RANDOM % (span * 7 / 10 + 1) ))
  "$exe" --script "$dir/change.txt" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  if cmp -s "$CORVELLA_REGISTRY" "$dir/old.reg"; then
    old=$((old + 1))
  elif cmp -s "$CORVELLA_REGISTRY" "$dir/new.reg"; then
    new=$((new + 1))
  else
    cp "$CORVELLA_REGISTRY" "/tmp/writeback_kills-mixed.reg"
    fail "kill $i at $at ms left a file that is neither the old nor the new one (kept as /tmp/writeback_kills-mixed.reg)"
  fi
done

# The next complete run clears away what killed writers left behind.
"$exe" --script "$dir/quit.txt" 2>/dev/null || fail "the run after the kills failed"
leftover=$(find "$dir" -maxdepth 1 -name 'registry.reg.tmp-*' | wc -l)
[ "$leftover" -eq 0 ] || fail "$leftover temporary files left"
echo "writeback_kills: $kills kills within a run of $span ms: $old left the old file, $new the new one"
