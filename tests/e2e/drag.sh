# A picture dragged out of the window reaches a drop target in another process with the
# file's URI and path, as a copy; the drag copies nothing to the clipboard, and a picture
# dropped back on the gallery loads nothing.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'stop_vistaro; kill "${target_pid:-}" 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir "$tmp/My pics"
make_bmp "$tmp/My pics/car.bmp"
make_bmp "$tmp/My pics/dog.bmp"
cd "$tmp/My pics"
start_vistaro
win=$(wait_window Vistaro)
load_current_folder "$win"
top=$(gallery_top "$win")
"$VISTARO_BIN_DIR/drop-target" "$tmp/dropped" &
target_pid=$!
target=$(wait_window "Drop target")

# Presses the first picture and moves, a step at a time, to the screen position ($1, $2),
# where it lets go.
drag_car_to() {
  local x y
  read -r x y < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
  xdotool mousemove $((x + 30)) $((y + top + 45)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x + 30 + ($1 - x - 30) * step / 8)) $((y + top + 45 + ($2 - y - top - 45) * step / 8))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

# Dropped back on the gallery: nothing is loaded. A picture added since the load would show
# as the last one after a load.
printf before | xclip -selection clipboard
make_bmp "$tmp/My pics/emu.bmp"
read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
drag_car_to $((gx + 300)) $((gy + top + 150))
[ "$(clipboard)" = before ] || fail "the drag copied '$(clipboard)'"
xdotool windowfocus --sync "$win" key End space
poll 50 clipboard_is "$tmp/My pics/dog.bmp" ||
  fail "after a drop on the gallery the last picture is '$(clipboard)': it loaded again"

# Onto the other program's window.
printf before | xclip -selection clipboard
drag_car_to 750 250
poll 50 test -e "$tmp/dropped" || fail "the drop target got nothing"
expected=$(printf '%s\n%s\n%s' "file://$tmp/My%20pics/car.bmp" "$tmp/My pics/car.bmp" copy)
[ "$(cat "$tmp/dropped")" = "$expected" ] || fail "the drop target got '$(cat "$tmp/dropped")'"
[ "$(clipboard)" = before ] || fail "the drag copied '$(clipboard)'"
xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "drag: passed"
