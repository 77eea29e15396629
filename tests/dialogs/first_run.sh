#!/usr/bin/env bash
# The real program's first run, headless, with an empty registry: "Choose
# Font" is open before the lesson shows. A script picks a Culmus face by
# typing its first letter, Tab, size 20 by typing "2", and Return (OK). The
# lesson is then laid out in that font: its picture equals that of a second
# run that starts with the stored font, and differs from one in DejaVu Sans
# at the same size. The registry holds the face, FontSize 20 and
# FontAsciiBase 1488.
#   first_run.sh EXE [SANITIZED]
set -euo pipefail
exe=$1
sanitized=${2:-0}
command -v faketime >/dev/null || { echo "first_run: skipped: faketime is not installed"; exit 77; }
if [ "$sanitized" = 1 ]; then
  echo "first_run: skipped in the sanitizer build (libfaketime and the sanitizer runtime do not mix)"
  exit 77
fi
face=$(fc-list :lang=he family 2>/dev/null | tr ',' '\n' | grep -x 'David CLM' | head -n 1 || true)
[ -n "$face" ] || { echo "first_run: skipped: the Culmus fonts (package culmus) are not installed"; exit 77; }
fc-list : family | tr ',' '\n' | grep -qx 'DejaVu Sans' ||
  { echo "first_run: skipped: DejaVu Sans (package fonts-dejavu-core) is not installed"; exit 77; }

dir=$(mktemp -d)
keep=${KEEP_SCREENSHOTS:-}
cleanup() { if [ -n "$keep" ]; then cp "$dir"/*.png "$keep"/ 2>/dev/null || true; fi; rm -rf "$dir"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY BROWSER
export XDG_RUNTIME_DIR=$dir/run CORVELLA_REGISTRY=$dir/registry.reg
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "first_run: $*" >&2; exit 1; }
value() { grep "^\"$1\"=" "$CORVELLA_REGISTRY" | cut -d= -f2-; }
# The same moment for every run: the same lesson and the same clock on the
# task bar, so that pictures of the same thing compare equal.
run() { faketime '2026-01-04 10:00:00' timeout 30 "$exe" --script "$1" 2>"$dir/stderr.txt" ||
  fail "the program failed: $(cat "$dir/stderr.txt")"; }

# The first run. Nothing is typed into the lesson: the keys go to the dialog
# open before it (the face list has the focus; Tab goes on to the sizes).
cat >"$dir/first.txt" <<SCRIPT
screenshot $dir/dialog.png
type D
key Tab
type 2
screenshot $dir/chosen.png
key Return
screenshot $dir/lesson.png
quit
SCRIPT
run "$dir/first.txt"
[ -f "$CORVELLA_REGISTRY" ] || fail "no settings were written"
# Typing D selects the first face beginning with it: David CLM, unless the
# machine has another Hebrew face that sorts before it.
chosen=$(value FontName | sed 's/^"\(.*\)"$/\1/')
case "$chosen" in D*) ;; *) fail "FontName is \"$chosen\", not a face beginning with D" ;; esac
fc-list :lang=he family | tr ',' '\n' | grep -qxF "$chosen" || fail "FontName \"$chosen\" is not a Hebrew face"
[ "$chosen" = "$face" ] || echo "first_run: note: the face chosen is $chosen"
[ "$(value FontSize)" = "dword:00000014" ] || fail "FontSize is $(value FontSize), not 20"
[ "$(value FontAsciiBase)" = "dword:000005d0" ] || fail "FontAsciiBase is $(value FontAsciiBase), not 1488"
cmp -s "$dir/dialog.png" "$dir/lesson.png" && fail "the lesson looks like the dialog"

# A second run starts in the stored font: the same picture.
printf 'screenshot %s/again.png\nquit\n' "$dir" >"$dir/again.txt"
run "$dir/again.txt"
cmp -s "$dir/lesson.png" "$dir/again.png" || fail "after OK the lesson was not laid out in the chosen font"

# The same size in DejaVu Sans looks different.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Tarnwick\Corvella]' '"FontName"="DejaVu Sans"' '"FontSize"=dword:00000014' \
  >"$CORVELLA_REGISTRY"
printf 'screenshot %s/dejavu.png\nquit\n' "$dir" >"$dir/dejavu.txt"
run "$dir/dejavu.txt"
cmp -s "$dir/lesson.png" "$dir/dejavu.png" && fail "the chosen face made no difference"
echo "first_run: ok"
