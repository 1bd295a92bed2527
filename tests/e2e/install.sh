# An install into a temporary prefix: the desktop entry and the AppStream file pass their
# validators, the icon theme holds every size, the manual page reads without a warning, and
# the program that the entry starts loads a folder and copies a picture's path with a click,
# and with the keyboard.
source "$(dirname "$0")/lib.sh"

prefix=$(mktemp -d)
fixture=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$prefix" "$fixture"' EXIT

cmake --install "$(dirname "$VISTARO_BIN_DIR")" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/vistaro.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
# As a package would hold it: a DESTDIR install under /usr.
DESTDIR=$prefix/package cmake --install "$(dirname "$VISTARO_BIN_DIR")" --prefix /usr >/dev/null
appstreamcli validate-tree --pedantic --no-net "$prefix/package/usr" >&2 ||
  fail "appstreamcli rejects the installed tree"
rm -rf "$prefix/package"
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$prefix/share/icons/hicolor/$size/apps/vistaro."* >/dev/null 2>&1 || fail "no $size icon"
done
page=$prefix/share/man/man1/vistaro.1
[ -f "$page" ] || fail "no manual page at $page"
warnings=$(manual_page_warnings "$page")
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
grep -qx 'Categories=Graphics;Viewer;' "$entry" || fail "the entry's categories"
grep -qx "Exec=$prefix/bin/vistaro %F" "$entry" || fail "the entry starts '$(grep ^Exec= "$entry")'"
program=$prefix/bin/vistaro

make_bmp "$fixture/car.bmp"
make_bmp "$fixture/dog.bmp"
cd "$fixture"
start_vistaro "$program"
win=$(wait_window Vistaro)
load_current_folder "$win"
copied=$(click_and_read "$win" 30 45)
[ "$copied" = "$fixture/car.bmp" ] || fail "a click copied '$copied', expected $fixture/car.bmp"
# Without the mouse: the click left the focus frame on car; Right moves it, Space copies.
xdotool windowfocus --sync "$win" key Right space
poll 50 clipboard_is "$fixture/dog.bmp" || fail "Space copied '$(clipboard)', expected dog.bmp"
xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
echo "install: passed"
