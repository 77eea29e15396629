#!/usr/bin/env bash
# The real program on fixed dates, each run with an empty registry of its own:
# - started and closed again, it leaves the date's lesson as "Lesson";
# - a script that presses Right three times and Page Down twice leaves the
#   lesson three on, chosen by hand, at a later row;
# - a second copy started while the first is in front makes the first show
#   today's lesson again.
# The date comes from the clock under faketime, or from the program's own
# CORVELLA_TODAY (which the sanitizer build can run: libfaketime's wrappers
# and the sanitizer runtime abort the program in their locks).
#   today_on_fixed_dates.sh EXE faketime|override [SANITIZED]
set -euo pipefail
exe=$1
mode=$2
sanitized=${3:-0}
case "$mode" in
  faketime)
    command -v faketime >/dev/null || { echo "skipped: faketime is not installed (Debian package faketime)"; exit 77; }
    if [ "$sanitized" = 1 ]; then
      echo "skipped in the sanitizer build (app_today_by_date_override runs these checks there)"
      exit 77
    fi
    on() { local date=$1; shift; faketime "$date 12:00" "$@"; } ;;
  override)
    on() { local date=$1; shift; CORVELLA_TODAY=$date "$@"; } ;;
  *) echo "usage: today_on_fixed_dates.sh EXE faketime|override [SANITIZED]" >&2; exit 2 ;;
esac
fail() { echo "today_on_fixed_dates ($mode): $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY CORVELLA_TODAY

dir=
fresh() {
  [ -z "$dir" ] || rm -rf "$dir"
  dir=$(mktemp -d)
  export XDG_RUNTIME_DIR=$dir CORVELLA_REGISTRY=$dir/registry.reg
  # A font chosen: the run does not begin with the first run's font dialog.
  printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Tarnwick\Corvella]' '"FontName"="DejaVu Sans"' >"$CORVELLA_REGISTRY"
}
trap '[ -z "$dir" ] || rm -rf "$dir"' EXIT
value() { grep "^\"$1\"=" "$CORVELLA_REGISTRY" | cut -d= -f2-; }
wait_listening() {
  for _ in $(seq 100); do [ -S "$dir/corvella/instance.sock" ] && return 0; sleep 0.1; done
  fail "the program never listened"
}

# Started and closed from outside: the date's lesson.
check_date() {  # date, expected lesson (8 hex digits)
  fresh
  on "$1" "$exe" --headless &
  local pid=$!
  wait_listening
  "$exe" --close-running || fail "close on $1"
  wait "$pid" || fail "exit code on $1"
  [ "$(value Lesson)" = "dword:$2" ] || fail "on $1: Lesson $(value Lesson)"
}
check_date 2008-09-30 00000001
check_date 2009-09-18 000000f5
check_date 2009-09-19 00000001

# Keys from a script: three lessons on (with wrap from 245), two pages down.
fresh
printf 'key Right\nkey Right\nkey Right\nkey Next\nkey Next\nquit\n' > "$dir/keys.txt"
on 2009-09-17 "$exe" --headless --script "$dir/keys.txt" || fail "script run"
[ "$(value Lesson)" = "dword:00000002" ] || fail "keys: Lesson $(value Lesson)"  # 244 + 3 wraps to 2
[ "$(value LastPosition)" != "dword:00000000" ] && [ -n "$(value LastPosition)" ] || fail "keys: no position"
flags=$(value Flags)
(( (16#${flags#dword:} & 4) != 0 )) || fail "keys: Flags $flags without the hand-chosen bit"

# A second start while the first copy is in front: today's lesson again.
fresh
# The script ends after the screenshot; the copy keeps running.
printf 'key Right\nscreenshot %s\n' "$dir/stepped.png" > "$dir/step.txt"
on 2008-09-30 "$exe" --headless --script "$dir/step.txt" &
pid=$!
for _ in $(seq 100); do [ -f "$dir/stepped.png" ] && break; sleep 0.1; done
[ -f "$dir/stepped.png" ] || fail "the first copy never stepped"
on 2008-09-30 "$exe" --headless || fail "second copy"
"$exe" --close-running || fail "close"
wait "$pid" || fail "first copy's exit code"
[ "$(value Lesson)" = "dword:00000001" ] || fail "second start: Lesson $(value Lesson)"
[ "$(value Flags)" = "dword:d1140040" ] || fail "second start: Flags $(value Flags)"

if [ "$mode" = override ]; then
  # Only a real date is taken: anything else stops the program at once.
  fresh
  rm -f "$CORVELLA_REGISTRY"
  for bad in 2009-02-29 2008-13-01 2008-9-30 20080930 '2008-09-30 ' 1899-12-31 2008-09-3x; do
    status=0
    CORVELLA_TODAY=$bad "$exe" --headless 2>"$dir/err.txt" || status=$?
    [ "$status" -eq 2 ] || fail "CORVELLA_TODAY=\"$bad\" exited $status, not 2"
    grep -q "^corvella: CORVELLA_TODAY wants a date like 2008-09-30" "$dir/err.txt" || fail "no message for \"$bad\""
    [ ! -e "$CORVELLA_REGISTRY" ] || fail "CORVELLA_TODAY=\"$bad\" wrote settings"
  done
  # A leap day is a date.
  check_date 2008-02-29 00000075  # as faketime gives it
fi
echo "today_on_fixed_dates ($mode): ok"
