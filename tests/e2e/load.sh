# F3 and Enter load the current directory into the real window's gallery: a click on a
# picture puts that file's path on the clipboard, in natural name order. F1 shows the help.
source "$(dirname "$0")/lib.sh"

fixture=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$fixture"' EXIT

for name in pic10.bmp pic9.bmp Pic2.bmp; do make_bmp "$fixture/$name"; done

cd "$fixture"
start_vistaro
win=$(wait_window Vistaro)
load_current_folder "$win"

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
