# The installed program opened from outside: a folder and a picture on its command line, a
# path that names nothing (the error box, then the program as without one), several paths,
# the installed desktop entry launched with a picture as a file manager's "Open With" does,
# and a picture's menu by the keyboard. --help, --version and a mistyped option answer
# without a display.
source "$(dirname "$0")/lib.sh"

prefix=$(mktemp -d)
tmp=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$prefix" "$tmp"' EXIT
cmake --install "$(dirname "$VISTARO_BIN_DIR")" --prefix "$prefix" >/dev/null
program=$prefix/bin/vistaro
entry=$prefix/share/applications/vistaro.desktop

quit() {
  xdotool windowfocus --sync "$win" key alt+x
  expect_exit 0
}

# Space copies the framed picture's path: the frame is where the command line put it.
framed_is() {
  xdotool windowfocus --sync "$win" key space
  poll 50 clipboard_is "$1" || fail "Space copied '$(clipboard)', expected $1"
}

# A stand-in program that records its arguments, one a line, into $2.
make_recorder() {
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.part" && mv "%s.part" "%s"\n' "$2" "$2" "$2" >"$1"
  chmod +x "$1"
}

# Writes a 32 x 32 icon, 32 bits a pixel, opaque black.
make_ico() {
  {
    printf '\x00\x00\x01\x00\x01\x00'
    printf '\x20\x20\x00\x00\x01\x00\x20\x00\xa8\x10\x00\x00\x16\x00\x00\x00'
    printf '\x28\x00\x00\x00\x20\x00\x00\x00\x40\x00\x00\x00\x01\x00\x20\x00'
    printf '\x00\x00\x00\x00\x80\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00'
    for _ in $(seq 1024); do printf '\x00\x00\x00\xff'; done
    head -c 128 /dev/zero
  } >"$1"
}

# Named vistaro whatever path it was started by.
env -u DISPLAY "$program" --help | grep -qx 'Usage: vistaro \[options\] \[PATH\]' ||
  fail "--help without a display: '$(env -u DISPLAY "$program" --help | head -n 1)'"
version=$(env -u DISPLAY "$program" --version)
[ "$(head -n 2 <<<"$version")" = "$(printf 'Vistaro 1.00a\nCopyright (C) 2026 Fictional Pixel Works')" ] ||
  fail "--version begins '$(head -n 2 <<<"$version")'"
grep -qx 'License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.' <<<"$version" ||
  fail "--version names no licence"
[ "$(tail -n 1 <<<"$version")" = "There is NO WARRANTY, to the extent permitted by law." ] ||
  fail "--version ends '$(tail -n 1 <<<"$version")'"
# A mistyped option: the hint on standard error and status 1, with a display or without.
for display in "" "$DISPLAY"; do
  rc=0
  DISPLAY=$display timeout 10 "$program" --foo >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "--foo with DISPLAY='$display' ended with $rc"
  [ ! -s "$tmp/out" ] || fail "--foo printed '$(cat "$tmp/out")' on standard output"
  [ "$(cat "$tmp/err")" = "$(printf "vistaro: unknown option '--foo'\nTry 'vistaro --help' for more information.")" ] ||
    fail "--foo with DISPLAY='$display' said '$(cat "$tmp/err")'"
done

mkdir -p "$tmp/icons" "$tmp/many" "$tmp/other" "$tmp/bin"
make_ico "$tmp/icons/star.ico"
make_bmp "$tmp/other/x.bmp"
for i in $(seq -w 1 40); do make_bmp "$tmp/many/p$i.bmp"; done
make_bmp "$tmp/many/P37.BMP"

# A folder of icons only: loaded as icons.
start_vistaro "$program" "$tmp/icons"
win=$(wait_window Vistaro)
copied=$(click_and_read "$win" 30 45)
[ "$copied" = "$tmp/icons/star.ico" ] || fail "a click on the folder's picture copied '$copied'"
quit

# A picture far down its folder, named in upper case and relative to the current directory.
cd "$tmp"
start_vistaro "$program" many/P37.BMP
win=$(wait_window Vistaro)
framed_is "$tmp/many/P37.BMP"
quit

# Several paths: the first.
start_vistaro "$program" "$tmp/other" "$tmp/icons"
win=$(wait_window Vistaro)
copied=$(click_and_read "$win" 30 45)
[ "$copied" = "$tmp/other/x.bmp" ] || fail "with two folders, a click copied '$copied'"
quit

# Nothing there: one error box, then the program as without a path.
start_vistaro "$program" /nonexistent
dismiss_error_box "no error box beside the window"
win=$(wait_window Vistaro)
xdotool windowfocus --sync "$win" key F3
xdotool windowfocus --sync "$(wait_window "Select Load Path")" key Escape
wait_gone "Select Load Path"
quit

# A picture's menu by the keyboard: the Menu key, then C copies; Shift+F10, then E starts
# the editor; the Menu key, then F shows the folder (here, with no session bus: xdg-open).
make_recorder "$tmp/bin/editor" "$tmp/edited"
make_recorder "$tmp/bin/xdg-open" "$tmp/opened"
printf '[Editor]\nName=%s\n' "$tmp/bin/editor" >"$program.Ini"
PATH=$tmp/bin:$PATH DBUS_SESSION_BUS_ADDRESS=disabled: start_vistaro "$program" "$tmp/many/p02.bmp"
win=$(wait_window Vistaro)
xdotool windowfocus --sync "$win" key Menu
sleep 0.3
xdotool key c
poll 50 clipboard_is "$tmp/many/p02.bmp" || fail "Menu, C copied '$(clipboard)'"
xdotool windowfocus --sync "$win" key Right shift+F10
sleep 0.3
xdotool key e
poll 100 test -e "$tmp/edited" || fail "Shift+F10, E started no editor"
[ "$(cat "$tmp/edited")" = "$tmp/many/p03.bmp" ] || fail "the editor got '$(cat "$tmp/edited")'"
xdotool windowfocus --sync "$win" key Menu
sleep 0.3
xdotool key f
poll 100 test -e "$tmp/opened" || fail "Menu, F opened no folder"
[ "$(cat "$tmp/opened")" = "$tmp/many" ] || fail "xdg-open got '$(cat "$tmp/opened")'"
quit

# Names from an old disk, not UTF-8: the command line frames either picture, and Enter copies
# its path (as text, decoded, and as the file's URL, every byte in it) and hands the editor
# its bytes. Each: the name, as the URL holds it, as the text shows it.
old=('caf\xe9.bmp caf%E9.bmp caf\xef\xbf\xbd.bmp'
  '\xff\xfe.bmp %FF%FE.bmp \xef\xbf\xbd\xef\xbf\xbd.bmp')
mkdir "$tmp/old"
for names in "${old[@]}"; do
  read -r name _ <<<"$names"
  make_bmp "$tmp/old/$(printf "$name")"
done
for names in "${old[@]}"; do
  read -r name encoded shown <<<"$names"
  file=$tmp/old/$(printf "$name")
  rm -f "$tmp/edited"
  start_vistaro "$program" "$file"
  win=$(wait_window Vistaro)
  xdotool windowfocus --sync "$win" key Return
  poll 100 test -e "$tmp/edited" || fail "Enter on $name started no editor"
  [ "$(cat "$tmp/edited")" = "$file" ] || fail "the editor got '$(cat "$tmp/edited")' for $name"
  [ "$(clipboard)" = "$tmp/old/$(printf "$shown")" ] || fail "$name copied '$(clipboard)'"
  uri=$(xclip -o -selection clipboard -t text/uri-list | tr -d '\r')
  [ "$uri" = "file://$tmp/old/$encoded" ] || fail "$name copied the URL '$uri'"
  quit
done

# The installed entry, launched with a picture as a file manager's "Open With" does.
# Folders are left to the file manager.
grep -qx 'MimeType=image/bmp;image/x-bmp;image/x-ms-bmp;image/vnd.microsoft.icon;image/x-icon;' \
  "$entry" || fail "the entry's types"
gio launch "$entry" "$tmp/other/x.bmp" 2>/dev/null
win=$(wait_window Vistaro)
framed_is "$tmp/other/x.bmp"
xdotool windowfocus --sync "$win" key alt+x
wait_gone Vistaro
echo "opening: passed"
