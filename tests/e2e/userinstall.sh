# scripts/install as a new user meets it, on a desktop with no file manager: the settings file
# it writes names the picture editor found, which a double click then starts; an existing
# settings file is kept as it was; folders stay the file manager's, so Show in folder gives the
# error box rather than a second Vistaro; the manual page reads without a warning.
source "$(dirname "$0")/lib.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$tmp"' EXIT
export HOME=$tmp/home
# No system-wide defaults or file managers, and no browser for xdg-open to fall back on.
mkdir -p "$HOME" "$tmp/system" "$tmp/bin" "$tmp/pics"
export XDG_DATA_DIRS=$tmp/system XDG_CONFIG_DIRS=$tmp/system BROWSER=no-such-browser-vistaro
unset XDG_DATA_HOME XDG_CONFIG_HOME
# The stand-in editor bears the name of the first editor looked for, so that it is found first
# whatever else is installed.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.part" && mv "%s.part" "%s"\n' \
  "$tmp/edited" "$tmp/edited" "$tmp/edited" >"$tmp/bin/gimp"
chmod +x "$tmp/bin/gimp"
export PATH=$tmp/bin:$PATH
ini=$HOME/.local/bin/vistaro.Ini

"$source_dir/scripts/install" >"$tmp/said" || fail "scripts/install failed: $(cat "$tmp/said")"
grep -q 'in gimp' "$tmp/said" || fail "scripts/install did not say which editor: $(cat "$tmp/said")"
[ "$(cat "$ini")" = "$(printf '[Editor]\nName=gimp')" ] || fail "the settings file holds '$(cat "$ini")'"

# Another install keeps the settings file byte for byte.
printf '; mine\r\n[Editor]\r\nName=my-editor\r\n' >"$ini"
cp "$ini" "$tmp/kept"
"$source_dir/scripts/install" >"$tmp/said" || fail "the second install failed: $(cat "$tmp/said")"
cmp -s "$ini" "$tmp/kept" || fail "the second install changed the settings file"
printf '[Editor]\nName=gimp\n' >"$ini"

handler=$(xdg-mime query default inode/directory)
[ "$handler" != vistaro.desktop ] || fail "the install made Vistaro the default for folders"
page=$HOME/.local/share/man/man1/vistaro.1
[ -f "$page" ] || fail "no manual page at $page"
warnings=$(manual_page_warnings "$page")
[ -z "$warnings" ] || fail "the manual page warns: $warnings"

program=$HOME/.local/bin/vistaro
make_bmp "$tmp/pics/car.bmp"
cd "$tmp/pics"
DBUS_SESSION_BUS_ADDRESS=disabled: start_vistaro "$program"
win=$(wait_window Vistaro)
load_current_folder "$win"
xdotool mousemove --window "$win" 30 "$(($(gallery_top "$win") + 45))"
xdotool click --repeat 2 --delay 80 1
poll 100 test -e "$tmp/edited" || fail "a double click started no editor"
[ "$(cat "$tmp/edited")" = "$tmp/pics/car.bmp" ] || fail "the editor got '$(cat "$tmp/edited")'"

# Show in folder: no file manager on the bus, and xdg-open finds nothing to open folders with.
xdotool windowfocus --sync "$win" key Menu
sleep 0.3
xdotool key f
poll 100 program_windows_are 2 || fail "Show in folder gave no error box"
sleep 1
program_windows_are 2 || fail "Show in folder opened another window"
running=$(pgrep -c -f "^$program" || true)
[ "$running" -eq 1 ] || fail "$running programs run"
dismiss_error_box "Show in folder gave no error box"
xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "userinstall: passed"
