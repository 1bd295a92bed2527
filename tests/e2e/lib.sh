# Helpers for the end-to-end scripts: the real program, driven with xdotool.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program (path in $VISTARO, or the first argument) in the background; sets APP_PID.
start_vistaro() {
  "${1:-$VISTARO}" >"${E2E_LOG:-/dev/null}" 2>&1 &
  APP_PID=$!
}

# Waits for a window whose title is exactly $1 and prints its id.
wait_window() {
  local title=$1 id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$title'"
}

# Waits until no visible window is titled exactly $1.
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' is still open"
}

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

# Waits for the program to end and checks its exit code.
expect_exit() {
  local code=${1:-0} rc
  for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
  rc=0; wait "$APP_PID" || rc=$?
  [ "$rc" -eq "$code" ] || fail "exit code $rc, expected $code"
}
