# Runs the command given where a screen reader would find it: a session bus of its own, with
# the accessibility bus launched on it and Qt's bridge to it switched on. xvfb.sh runs this.
set -euo pipefail
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec dbus-run-session -- bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
"$@"' bash "$@"
