# What a screen reader hears of the real program, read through the accessibility bus by
# another process (screenreader.py, with Debian's pyatspi), under a window manager, which
# gives the focus back to the main window when a dialog closes.
source "$(dirname "$0")/lib.sh"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 100 wm_ready || fail "no window manager"

bash "$(dirname "$0")/a11ybus.sh" /usr/bin/python3 "$(dirname "$0")/screenreader.py"
