# F3 and Enter load the current directory into the real window's gallery: a click on a
# picture puts that file's path on the clipboard, in natural name order. F1 shows the help.
source "$(dirname "$0")/lib.sh"

fixture=$(mktemp -d)
trap 'kill "${APP_PID:-0}" 2>/dev/null || true; rm -rf "$fixture"' EXIT

for name in pic10.bmp pic9.bmp Pic2.bmp; do make_bmp "$fixture/$name"; done

# Clicks at gallery position ($2, $3) of window $1 and prints the clipboard once it changes.
click_and_read() {
  local win=$1 x=$2 y=$3 before
  before=$(clipboard)
  xdotool mousemove --window "$win" "$((x + 1))" "$((gallery_top + 1 + y))" click 1
  changed() { [ -n "$(clipboard)" ] && [ "$(clipboard)" != "$before" ]; }
  poll 50 changed || true
  clipboard
}

cd "$fixture"
start_vistaro
win=$(wait_window Vistaro)
# Below the menu bar: the 25-pixel tool bar, then the gallery (288 high together).
read -r _ height < <(window_size "$win")
gallery_top=$((height - 288 + 25))

xdotool windowfocus --sync "$win" key F3
dialog=$(wait_window "Select Load Path")
xdotool windowfocus --sync "$dialog" key Return
wait_gone "Select Load Path"

# The first picture sits at (10, 25), the second one cell pitch (50) to its right.
first=$(click_and_read "$win" 30 45)
[ "$first" = "$fixture/Pic2.bmp" ] || fail "first picture gave '$first', expected $fixture/Pic2.bmp"
second=$(click_and_read "$win" 80 45)
[ "$second" = "$fixture/pic9.bmp" ] || fail "second picture gave '$second', expected $fixture/pic9.bmp"

xdotool windowfocus --sync "$win" key F1
help=$(wait_window "Vistaro Help")
xdotool windowfocus --sync "$help" key Return
wait_gone "Vistaro Help"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "load: passed"
