#!/usr/bin/env bash
# Runs one end-to-end script, with the arguments after it, against a fresh Xvfb of its own. The server must not reset when
# its last client leaves: a script that starts the program again would meet it resetting.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
bash "$@"
