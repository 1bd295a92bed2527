# Helpers for the end-to-end scripts: the real program, driven with xdotool.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the command "$2"... every tenth of a second until it succeeds, at most $1 times; fails
# (returns 1) if it never does. What the successful run prints is printed.
poll() {
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The text of the clipboard, or of the selection $1 (clipboard, primary), empty if none.
clipboard() { xclip -o -selection "${1:-clipboard}" 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# Starts the program (path in $VISTARO, or the first argument) in the background, with the
# further arguments as its own; sets APP_PID.
start_vistaro() {
  local program=${1:-$VISTARO}
  shift || true
  "$program" "$@" >"${E2E_LOG:-/dev/null}" 2>&1 &
  APP_PID=$!
}

# The id of a visible window titled exactly $1; fails if there is none.
window_id() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
  [ -n "$id" ] && echo "$id"
}
no_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Waits for a window whose title is exactly $1 and prints its id.
wait_window() { poll 100 window_id "$1" || fail "no window titled '$1'"; }

# Waits until no visible window is titled exactly $1.
wait_gone() { poll 100 no_window "$1" || fail "window '$1' is still open"; }

# Writes a 40 x 40 bitmap, 24 bits a pixel, all black: large enough for a click to land on.
make_bmp() {
  {
    printf 'BM\xf6\x12\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00'
    printf '\x28\x00\x00\x00\x28\x00\x00\x00\x28\x00\x00\x00\x01\x00\x18\x00'
    printf '\x00\x00\x00\x00\xc0\x12\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00'
    head -c 4800 /dev/zero
  } >"$1"
}

# Width and height of a window, as "W H".
window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}

# What the manual page $1 warns of as man renders it, and as groff checks every warning.
manual_page_warnings() {
  MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null
  groff -ww -man -z "$1" 2>&1
}

# Ends the program started by start_vistaro, if any: with no APP_PID, kill would be told 0,
# which is the whole process group, the test runner with it.
stop_vistaro() {
  [ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true
}

app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# The top edge of window $1's gallery, in the window's coordinates: below the menu bar, the
# 25-pixel tool bar, then the gallery, 288 high together.
gallery_top() {
  local height
  read -r _ height < <(window_size "$1")
  echo $((height - 288 + 25))
}

# Loads the current directory's bitmaps into window $1: F3, then OK in the load dialog.
load_current_folder() {
  xdotool windowfocus --sync "$1" key F3
  xdotool windowfocus --sync "$(wait_window "Select Load Path")" key Return
  wait_gone "Select Load Path"
}

# Clicks at gallery position ($2, $3) of window $1 and prints the clipboard once it changes.
click_and_read() {
  local win=$1 x=$2 y=$3 before
  before=$(clipboard)
  xdotool mousemove --window "$win" "$((x + 1))" "$(($(gallery_top "$win") + 1 + y))" click 1
  changed() { [ -n "$(clipboard)" ] && [ "$(clipboard)" != "$before" ]; }
  poll 50 changed || true
  clipboard
}

# Waits for the program to end and checks its exit code.
expect_exit() {
  local code=${1:-0} rc
  poll 100 app_ended || fail "the program did not end"
  rc=0; wait "$APP_PID" || rc=$?
  [ "$rc" -eq "$code" ] || fail "exit code $rc, expected $code"
}

# How many visible windows are titled as the program: its main window, and an error box.
program_windows_are() {
  [ "$(xdotool search --onlyvisible --name '^Vistaro$' 2>/dev/null | wc -l)" -eq "$1" ]
}

# Presses OK in the error box beside the main window, the smaller of the two windows titled
# as the program; fails, saying $1, when no error box shows.
dismiss_error_box() {
  poll 100 program_windows_are 2 || fail "$1"
  local box
  box=$(xdotool search --onlyvisible --name '^Vistaro$' | while read -r id; do
    read -r w h < <(window_size "$id")
    echo "$((w * h)) $id"
  done | sort -n | head -n 1 | cut -d' ' -f2)
  xdotool windowfocus --sync "$box" key Return
  poll 100 program_windows_are 1 || fail "the error box stays"
}
