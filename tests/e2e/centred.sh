# Under a window manager, which frames the windows, the main window and the load dialog are
# each centred on the screen with their frames.
source "$(dirname "$0")/lib.sh"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trap 'stop_vistaro; kill "$wm_pid" 2>/dev/null || true' EXIT
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 100 wm_ready || fail "no window manager"

framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

# Twice the centre of window $1 with its frame, as "X Y": whole numbers for odd sizes too.
framed_centre2() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4}
    /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((2 * (x - l) + w + l + r)) $((2 * (y - t) + h + t + b))"
}

# Twice the screen's centre.
screen_centre2() { xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}'; }

# Centred to within a pixel: an odd difference of sizes cannot be halved.
is_centred() {
  local cx cy sx sy
  read -r cx cy < <(framed_centre2 "$1")
  read -r sx sy < <(screen_centre2)
  (((cx - sx) ** 2 <= 4 && (cy - sy) ** 2 <= 4))
}

centred() {
  poll 100 framed "$1" || fail "$2 has no frame"
  poll 30 is_centred "$1" ||
    fail "$2: twice its centre with its frame is $(framed_centre2 "$1"), twice the screen's $(screen_centre2)"
}

start_vistaro
win=$(wait_window Vistaro)
centred "$win" "the main window"

xdotool windowfocus --sync "$win" key F3
dialog=$(wait_window "Select Load Path")
centred "$dialog" "the load dialog"
xdotool windowfocus --sync "$dialog" key Escape
wait_gone "Select Load Path"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "centred: passed"
