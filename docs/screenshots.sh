# The scenes of the README's screenshots, run by scripts/screenshots under Xvfb: a folder of
# patterned bitmaps of several sizes, laid out automatically, then the two dialogs.
source "$(dirname "$0")/../tests/e2e/lib.sh"

pictures=$(mktemp -d)
trap 'stop_vistaro; rm -rf "$pictures"' EXIT

# Writes the bitmap $1 of $2 x $2 pixels in the pattern $3, the same on every run.
pattern_bmp() {
  ppmpat -randomseed 7 "-$3" "$2" "$2" | ppmtobmp >"$pictures/$1.bmp" 2>/dev/null
}

pattern_bmp argyle 48 argyle1
pattern_bmp camo 32 camo
pattern_bmp diamond 40 argyle2
pattern_bmp gingham 32 gingham2
pattern_bmp check 24 gingham3
pattern_bmp madras 48 madras
pattern_bmp poles 32 poles
pattern_bmp squiggle 40 squig
pattern_bmp tartan 48 tartan
pattern_bmp tiles 16 gingham3
pattern_bmp weave 32 madras
pattern_bmp wave 24 poles

# The window that the window manager puts window $1 in, its frame: its ancestor below the root.
frame_of() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    id=$parent
  done
  echo "$id"
}

# Writes window $1, in its frame, as docs/$2.png.
shoot() {
  sleep 0.5
  xwd -silent -id "$(frame_of "$1")" | xwdtopnm 2>/dev/null | pnmtopng >"$DOCS/$2.png"
}

# A window manager, so that the windows wear the frames and captions they have on a desktop.
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trap 'stop_vistaro; kill "$wm_pid" 2>/dev/null || true; rm -rf "$pictures"' EXIT
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

cd "$pictures"
start_vistaro
win=$(wait_window Vistaro)
load_current_folder "$win"
shoot "$win" gallery

# The View tool-bar button, the third; the tool bar lies just above the gallery.
xdotool mousemove --window "$win" 60 "$(($(gallery_top "$win") - 12))" click 1
view=$(wait_window "Viewing Parameters")
shoot "$view" view
xdotool windowfocus --sync "$view" key Escape
wait_gone "Viewing Parameters"

xdotool windowfocus --sync "$win" key alt+h a
about=$(wait_window "About  Vistaro")
shoot "$about" about
xdotool windowfocus --sync "$about" key Return
wait_gone "About  Vistaro"

xdotool windowfocus --sync "$win" key alt+x
expect_exit 0
