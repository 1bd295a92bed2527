# The program starts with its window, keeps it at 200 x 200 at least, and Alt+X ends it.
source "$(dirname "$0")/lib.sh"

start_vistaro
win=$(wait_window Vistaro)

xdotool windowsize "$win" 120 90
size_is() { [ "$(window_size "$1")" = "$2" ]; }
poll 50 size_is "$win" "200 200" || fail "window is $(window_size "$win"), expected 200 200"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "startup: passed"
