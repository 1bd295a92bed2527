# On a full disk, Setup then Enter leaves the settings file byte for byte as it was and says so
# in an error box. Mounting the small disk needs root; without it the script is skipped (77).
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "setup_fulldisk: skipped, mounting a tmpfs needs root"; exit 77; }
tmp=$(mktemp -d)
disk=$tmp/disk
mkdir "$disk"
# Room for the program and its settings file, and little more.
size=$(($(stat -c %s "$VISTARO") / 1024 + 1024))k
mount -t tmpfs -o "size=$size" tmpfs "$disk" || { echo "setup_fulldisk: skipped, no tmpfs"; exit 77; }
trap 'stop_vistaro; umount -l "$disk"; rm -rf "$tmp"' EXIT

ini=$disk/vistaro.Ini
cp "$VISTARO" "$disk/vistaro"
printf '; editor for Vistaro\r\n[Other]\r\nName=keep me\r\n\r\n[Editor]\r\nName=first -x\r\n' >"$ini"
cp "$ini" "$tmp/before"
cat /dev/zero >"$disk/filler" 2>/dev/null || true
[ "$(stat -f -c %a "$disk")" -eq 0 ] || fail "the disk is not full"

cd "$tmp"
start_vistaro "$disk/vistaro"
win=$(wait_window Vistaro)

xdotool windowfocus --sync "$win" key alt+s
setup=$(wait_window "Vistaro Setup")
xdotool windowfocus --sync "$setup" key Tab Tab Tab ctrl+a
xdotool type --delay 20 'krita --nosplash'
xdotool key Return
wait_gone "Vistaro Setup"

# The error box has the program's name for its title, as the main window has. (Its text,
# "Unable to write to <file>", is the settings file's test's to check.)
dismiss_error_box "no error box"
cmp -s "$ini" "$tmp/before" || fail "the settings file holds: $(od -c "$ini")"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "setup_fulldisk: passed"
