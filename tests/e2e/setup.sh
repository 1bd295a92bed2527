# Setup then Enter writes the settings file beside the program, also with nothing changed, and
# keeps the file's other content byte for byte; Escape writes nothing. A new editor typed in
# the box is what the next run reads.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$tmp"' EXIT

# Opens the setup box from the menu bar and prints its id.
open_setup() {
  xdotool windowfocus --sync "$win" key alt+s
  wait_window "Vistaro Setup"
}

ini="$tmp/my apps/vistaro.Ini"
mkdir -p "$tmp/my apps"
cp "$VISTARO" "$tmp/my apps/vistaro"
printf '; editor for Vistaro\r\n[Other]\r\nName=keep me\r\n\r\n[Editor]\r\nName=first -x\r\nSize=3\r\n' >"$ini"
cp "$ini" "$tmp/before"
inode() { stat -c %i "$ini"; }
inode_changed() { [ "$(inode)" != "$1" ]; }

cd "$tmp"
start_vistaro "$tmp/my apps/vistaro"
win=$(wait_window Vistaro)

# OK with nothing changed: written again, the same bytes.
old=$(inode)
xdotool windowfocus --sync "$(open_setup)" key Return
wait_gone "Vistaro Setup"
poll 50 inode_changed "$old" || fail "OK did not write the settings file"
cmp -s "$ini" "$tmp/before" || fail "an unchanged editor changed the file: $(od -c "$ini")"

# Escape: not written.
old=$(inode)
xdotool windowfocus --sync "$(open_setup)" key Escape
wait_gone "Vistaro Setup"
sleep 0.3
[ "$(inode)" = "$old" ] || fail "Escape wrote the settings file"

# A new editor: from OK the tab order leads through Cancel and Help to the edit.
setup=$(open_setup)
xdotool windowfocus --sync "$setup" key Tab Tab Tab ctrl+a
xdotool type --delay 20 'gimp -n'
xdotool key Return
wait_gone "Vistaro Setup"
printf '; editor for Vistaro\r\n[Other]\r\nName=keep me\r\n\r\n[Editor]\r\nName=gimp -n\r\nSize=3\r\n' >"$tmp/expected"
poll 50 cmp -s "$ini" "$tmp/expected" || fail "the settings file holds: $(od -c "$ini")"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0

# The next run shows it in the edit: copied from there and read back by another process.
start_vistaro "$tmp/my apps/vistaro"
win=$(wait_window Vistaro)
setup=$(open_setup)
xdotool windowfocus --sync "$setup" key Tab Tab Tab ctrl+a ctrl+c
poll 50 clipboard_is "gimp -n" || fail "the next run's edit shows '$(clipboard)'"
xdotool key Escape
wait_gone "Vistaro Setup"
xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "setup: passed"
