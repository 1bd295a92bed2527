# The View command opens the viewing parameters; About opens the about box, and its Contact
# button the contact form over it. All by keys, as there is no window manager to click on.
source "$(dirname "$0")/lib.sh"

start_vistaro
win=$(wait_window Vistaro)

xdotool windowfocus --sync "$win" key alt+v
view=$(wait_window "Viewing Parameters")
[ "$(window_size "$view")" = "478 394" ] || fail "viewing parameters are $(window_size "$view")"
xdotool windowfocus --sync "$view" key Escape
wait_gone "Viewing Parameters"

xdotool windowfocus --sync "$win" key alt+h
sleep 0.3 # the menu opens before its item's letter
xdotool key a
about=$(wait_window "About  Vistaro")
[ "$(window_size "$about")" = "463 297" ] || fail "about box is $(window_size "$about")"

xdotool windowfocus --sync "$about" key alt+c
contact=$(wait_window "Contact Information")
xdotool search --onlyvisible --name "^About  Vistaro\$" >/dev/null || fail "about box closed"
xdotool windowfocus --sync "$contact" key Return
wait_gone "Contact Information"
wait_window "About  Vistaro" >/dev/null

xdotool windowfocus --sync "$about" key Return
wait_gone "About  Vistaro"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "view_about: passed"
