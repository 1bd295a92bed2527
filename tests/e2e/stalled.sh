# On a disk whose reads stall after each file's first bytes, and here never end: the window
# still takes every command, Clear empties the gallery, and Exit ends the program, at once.
source "$(dirname "$0")/lib.sh"
fixture=$(mktemp -d)
# Removed without the stand-in below, which would hold the listing of its stalled folder.
trap 'stop_vistaro; LD_PRELOAD= rm -rf "$fixture"' EXIT
for i in $(seq -w 1 16); do make_bmp "$fixture/p$i.bmp"; done
# Five of the first screen's files hold their pixels: their headers come, the rest never.
for i in 02 05 08 11 14; do mv "$fixture/p$i.bmp" "$fixture/p$i-stall.bmp"; done
export LD_PRELOAD=$STALL_READS VISTARO_STALL=-stall
# The sanitizers' runtime need not come first for this test's stand-in.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
start_vistaro "$VISTARO" "$fixture"
win=$(wait_window Vistaro)

# Within a few tenths of a second each time, though no read of those five ever ends.
for round in 1 2 3; do
  xdotool windowfocus --sync "$win" key alt+h
  sleep 0.3 # the menu opens before its item's letter
  xdotool key a
  about=$(poll 30 window_id "About  Vistaro") || fail "round $round: no about box"
  xdotool windowfocus --sync "$about" key Return
  wait_gone "About  Vistaro"
done

# A picture that is read takes its click; so does one whose pixels never come.
path=$(click_and_read "$win" 30 45)
[ "$path" = "$fixture/p01.bmp" ] || fail "the first picture gave '$path'"
path=$(click_and_read "$win" 80 45)
[ "$path" = "$fixture/p02-stall.bmp" ] || fail "the second picture gave '$path'"

# Clear empties the gallery: a click there copies nothing any more.
xdotool windowfocus --sync "$win" key Delete
echo marker | xclip -selection clipboard
xdotool mousemove --window "$win" 31 "$(($(gallery_top "$win") + 46))" click 1
sleep 0.5
[ "$(clipboard)" = marker ] || fail "a click after Clear copied '$(clipboard)'"

# Loaded again, then Exit ends the program though its reads still hang.
stop_vistaro
poll 20 app_ended || fail "the program did not end when told to"
start_vistaro "$VISTARO" "$fixture"
win=$(wait_window Vistaro)
xdotool windowfocus --sync "$win" key alt+x
poll 20 app_ended || fail "the program did not end within two seconds of Exit"

# Given at start, a folder whose listing never ends: Exit still ends the program.
mkdir "$fixture/listing-stall"
start_vistaro "$VISTARO" "$fixture/listing-stall"
win=$(wait_window Vistaro)
xdotool windowfocus --sync "$win" key alt+x
poll 20 app_ended || fail "the program did not end within two seconds of Exit while listing"
echo "stalled: passed"
