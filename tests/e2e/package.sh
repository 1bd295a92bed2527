# The Debian package as a user of it meets it: scripts/package builds it (lintian reports no
# error and no warning), dpkg installs it on this machine, and the installed program tells the
# package's version, shows a folder given on its command line and copies a picture's path with
# a click; run by a user who cannot write to /usr/bin, Setup's OK gives the error box and
# writes nothing there. dpkg -r then removes every file it installed. scripts/test runs it,
# not CTest: it builds the program once more, and installs and removes a package.
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "package: skipped, dpkg -i and dpkg -r need root"; exit 0; }
state() { dpkg-query -W -f='${db:Status-Status}' vistaro 2>/dev/null || echo not-installed; }
if [ "$(state)" != not-installed ]; then
  echo "package: skipped, this machine has a vistaro package already, which the test would remove"
  exit 0
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
chmod 755 "$tmp"
ini=/usr/bin/vistaro.Ini
ini_before=0
[ ! -e "$ini" ] || ini_before=1
cleanup() {
  stop_vistaro
  [ "$(state)" = not-installed ] || dpkg --purge vistaro >/dev/null 2>&1 || true
  [ "$ini_before" -eq 1 ] || rm -f "$ini"
  rm -rf "$tmp"
}
trap cleanup EXIT

# As a builder would build it: no display.
# What failed: a test of the test step, a lintian finding, or what the end of the log says.
env -u DISPLAY "$source_dir/scripts/package" >"$tmp/build.log" 2>&1 ||
  fail "scripts/package failed: $(grep -E '^FAIL!|^[EW]: ' "$tmp/build.log"
    tail -n 20 "$tmp/build.log")"
deb=$(sed -n 's/^The package: //p' "$tmp/build.log")
[ -f "$deb" ] || fail "scripts/package named no package: $(tail -n 5 "$tmp/build.log")"

dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$tmp/dpkg.log")"
dpkg-query -L vistaro >"$tmp/files"
for file in /usr/bin/vistaro /usr/share/applications/vistaro.desktop \
  /usr/share/metainfo/org.example.vistaro.metainfo.xml /usr/share/man/man1/vistaro.1.gz \
  /usr/share/icons/hicolor/scalable/apps/vistaro.svg \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/vistaro.png; do
  grep -qx "$file" "$tmp/files" && [ -f "$file" ] || fail "the package installed no $file"
done
grep -qx 'Exec=/usr/bin/vistaro %F' /usr/share/applications/vistaro.desktop ||
  fail "the entry starts '$(grep ^Exec= /usr/share/applications/vistaro.desktop)'"
[ "$(man -w vistaro)" = /usr/share/man/man1/vistaro.1.gz ] ||
  fail "man vistaro finds '$(man -w vistaro)'"
warnings=$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/vistaro.1.gz 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the installed manual page warns: $warnings"

version=$(dpkg-query -W -f='${Version}' vistaro)
/usr/bin/vistaro --version >"$tmp/version" || fail "vistaro --version failed"
[ "$(head -n 1 "$tmp/version")" = "Vistaro $version" ] ||
  fail "vistaro --version says '$(head -n 1 "$tmp/version")' in the package $version"
grep -q '^License GPLv3+' "$tmp/version" || fail "vistaro --version names no licence"

# A user of the machine, who cannot write to /usr/bin, where the settings file would go.
mkdir -m 700 "$tmp/home" "$tmp/runtime"
chown nobody:nogroup "$tmp/home" "$tmp/runtime"
mkdir "$tmp/pics"
make_bmp "$tmp/pics/car.bmp"
make_bmp "$tmp/pics/dog.bmp"
chmod -R a+rX "$tmp/pics"
cd "$tmp/pics"
DBUS_SESSION_BUS_ADDRESS=disabled: start_vistaro setpriv --reuid=nobody --regid=nogroup \
  --clear-groups env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" /usr/bin/vistaro "$tmp/pics"
win=$(wait_window Vistaro)
copied=$(click_and_read "$win" 30 45)
[ "$copied" = "$tmp/pics/car.bmp" ] || fail "a click copied '$copied', expected $tmp/pics/car.bmp"

xdotool windowfocus --sync "$win" key alt+s
xdotool windowfocus --sync "$(wait_window "Vistaro Setup")" key Return
wait_gone "Vistaro Setup"
# (Its text, "Unable to write to /usr/bin/vistaro.Ini", is the settings file's tests' to check.)
dismiss_error_box "Setup's OK gave no error box"
[ "$ini_before" -eq 1 ] || [ ! -e "$ini" ] || fail "a settings file was written to $ini"
xdotool windowfocus --sync "$win" key alt+x
expect_exit 0

dpkg -r vistaro >"$tmp/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$tmp/dpkg.log")"
case $(state) in
  not-installed | config-files) ;;
  *) fail "after dpkg -r the package is $(state)" ;;
esac
# dpkg keeps only the folders that another package holds or that hold other files.
while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || [ -n "$(ls -A "$path")" ] ||
      fail "dpkg -r left the empty folder $path"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "dpkg -r left $path"
  fi
done <"$tmp/files"
echo "package: passed ($(stat -c %s "$deb") bytes)"
