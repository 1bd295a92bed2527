# A real click puts the picture's path on the clipboard and the primary selection, read back
# by another process; a real double click starts the editor named in the settings file beside
# the program, which receives exactly that path as its last argument, also when the folders'
# names hold blanks. An editor that cannot be started shows the "Error" box.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$tmp"' EXIT


# The stand-in editor $1: records its current directory and arguments, one a line, into $2.
make_recorder() {
  cat >"$1" <<EOF
#!/bin/sh
{ pwd -P; printf '%s\n' "\$@"; } > '$2.part' && mv '$2.part' '$2'
EOF
  chmod +x "$1"
}

wait_file() { poll 100 test -e "$1" || fail "no $1"; }

# Starts the program copied into folder $1 with the editor command $2 in its settings file,
# and loads the folder $3 with F3 and Enter. Sets win and gallery_top.
start_in() {
  local apps=$1 editor=$2 pics=$3
  mkdir -p "$apps"
  cp "$VISTARO" "$apps/vistaro"
  printf '[Editor]\nName=%s\n' "$editor" >"$apps/vistaro.Ini"
  cd "$pics"
  start_vistaro "$apps/vistaro"
  win=$(wait_window Vistaro)
  gallery_top=$(gallery_top "$win")
  load_current_folder "$win"
}

# The first picture sits at (10, 25) of the gallery.
over_first() {
  xdotool mousemove --window "$win" 30 "$((gallery_top + 45))"
}

quit() {
  xdotool windowfocus --sync "$win" key alt+x
  expect_exit 0
}

round() {
  local apps=$1 pics=$2 picture text out=$1/argv
  mkdir -p "$apps" "$pics"
  picture="$pics/Car 1.bmp"
  make_bmp "$picture"
  make_recorder "$apps/rec" "$out"
  start_in "$apps" "\"$apps/rec\" -e" "$pics"

  over_first
  xdotool click 1
  poll 50 clipboard_is "$picture" || fail "the clipboard holds '$(clipboard)', expected '$picture'"
  text=$(clipboard primary)
  [ "$text" = "$picture" ] || fail "the primary selection holds '$text', expected '$picture'"
  [ ! -e "$out" ] || fail "a single click started the editor"

  xdotool click --repeat 2 --delay 80 1
  wait_file "$out"
  expected=$(printf '%s\n%s\n%s' "$pics" "-e" "$picture")
  [ "$(cat "$out")" = "$expected" ] || fail "the editor got '$(cat "$out")', expected '$expected'"
  quit
}

mkdir -p "$tmp/pics"
round "$tmp/apps" "$tmp/pics"
round "$tmp/my apps" "$tmp/my pics"

# No such editor: the error box, and the program goes on.
start_in "$tmp/gone" "no-such-editor-vistaro" "$tmp/pics"
over_first
xdotool click --repeat 2 --delay 80 1
error=$(wait_window Error)
xdotool windowfocus --sync "$error" key Return
wait_gone Error
quit
echo "cellactions: passed"
