#!/usr/bin/env bash
# The index in the real program on 2009-03-20 (lesson 118, under Adar), each
# run headless with the built-in test font at size 12, so that every picture
# is exact and the whole list of months fits the screen:
# - the toolbar's list button opens "Choose Section" on the twelve closed
#   months, with the day's lesson and the one after it shown under Adar;
# - a tap on a closed month opens it; a tap on a lesson line in it shows that
#   lesson, and on exit the registry holds it as "Lesson", chosen by hand;
# - two lessons bookmarked from the Go menu show, after the program is
#   started again, in the bookmarks section on top, open, in the order added.
# A script cannot read the screen while it runs, so each step is a run of
# its own from the same registry: where to tap is found in the screenshot of
# the run before (the program is the same on the same day).
set -euo pipefail
exe=$(realpath "$1")
check=$(realpath "$2")
# The day comes from the program's own date override (CORVELLA_TODAY), so the
# same checks run in the sanitizer build too.
fail() { echo "choose_section_on_a_fixed_day: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
dir=$(mktemp -d)
trap '[ -n "${KEEP_SHOTS:-}" ] && cp "$dir"/*.png "$KEEP_SHOTS"/; rm -rf "$dir"' EXIT
export XDG_RUNTIME_DIR=$dir CORVELLA_REGISTRY=$dir/registry.reg
value() { grep "^\"$1\"=" "$CORVELLA_REGISTRY" | cut -d= -f2-; }
fresh() {
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"FontName"="Corvella Test"\n"FontSize"=dword:0000000c\n' \
    > "$CORVELLA_REGISTRY"
}
run() {  # script lines...
  printf '%s\n' "$@" quit > "$dir/script.txt"
  (cd "$dir" && CORVELLA_TODAY=2009-03-20 "$exe" --headless --script "$dir/script.txt") \
    || fail "run of: $*"
}
icons() { "$check" icons "$dir/$1"; }
find_icon() { "$check" find "$dir/$1" "${@:2}" || fail "no $2 number $3 in $1"; }

list_button='tap 185 41'  # the toolbar's "Choose Article", right of the binoculars

# Opened: twelve closed months, the day's lesson and the next one.
fresh
run "$list_button" 'screenshot open.png'
[ "$(icons open.png)" = "plus 12 minus 0 page 2" ] || fail "opened: $(icons open.png)"
[ "$(value Lesson)" = "dword:00000076" ] || fail "the day's lesson: $(value Lesson)"
month=$(find_icon open.png plus 1)  # the first month

# A tap on the closed month opens it: its lessons under a minus box.
fresh
run "$list_button" "tap $month" 'screenshot month.png'
counts=$(icons month.png)
[[ $counts == *" minus 1 page "* ]] || fail "month opened: $counts"
(( ${counts##* } > 2 )) || fail "the month's lessons are not shown: $counts"
[ "$(find_icon month.png minus 1)" = "$month" ] || fail "the month's box is not a minus box"
read -r _ minus_y <<< "$month"
lesson=$(find_icon month.png page 1 "$minus_y")  # the month's first lesson

# A tap on the lesson line shows the lesson, chosen by hand.
fresh
run "$list_button" "tap $month" "tap $lesson" 'screenshot shown.png'
[ "$(value Lesson)" = "dword:00000001" ] || fail "chosen: Lesson $(value Lesson)"
flags=$(value Flags)
(( (16#${flags#dword:} & 4) != 0 )) || fail "chosen: Flags $flags without the hand-chosen bit"
# The same screen as a start on that lesson (the clock's row left out).
run 'screenshot again.png'
"$check" same "$dir/shown.png" "$dir/again.png" 26 || fail "the chosen lesson is not what the program shows"

# Bookmarks from the Go menu (F10, Down, B): the day's lesson, then the one before.
fresh
run 'key F10' 'key Down' 'key B' 'key Left' 'key F10' 'key Down' 'key B'
[ "$(value Bookmarks)" = "hex:76,00,75,00,00,00" ] || fail "bookmarks stored: $(value Bookmarks)"
cp "$CORVELLA_REGISTRY" "$dir/bookmarked.reg"
run "$list_button" 'screenshot marks.png'
counts=$(icons marks.png)
[[ $counts == "plus 12 minus 1 page "* ]] || fail "bookmarks: $counts"
read -r _ minus_y <<< "$(find_icon marks.png minus 1)"
read -r _ first_month_y <<< "$(find_icon marks.png plus 1)"
(( minus_y < first_month_y )) || fail "the bookmarks section is not on top"
for n in 1 2; do
  read -r x y <<< "$(find_icon marks.png page "$n" "$minus_y")"
  (( y < first_month_y )) || fail "bookmark $n is not in the section"
  cp "$dir/bookmarked.reg" "$CORVELLA_REGISTRY"
  run "$list_button" "tap $x $y"
  want=$([ "$n" = 1 ] && echo 00000076 || echo 00000075)
  [ "$(value Lesson)" = "dword:$want" ] || fail "bookmark $n chose $(value Lesson)"
done
echo "choose_section_on_a_fixed_day: ok"
