#!/usr/bin/env bash
# The real program on an X display (Xvfb) with an accessibility bus: a click on the 计算器 tile
# of a machine without its program shows the message that names the program and its package,
# with Qt's button in Chinese. Usage: tst_realprogram.sh <Tvn> [inner]
# Exit 77 (skipped) when the tools are missing or the calculator is installed.
set -euo pipefail
tvn=$1
here=$(cd "$(dirname "$0")" && pwd)
calculator=/usr/bin/gnome-calculator

if [ "${2:-}" != inner ]; then
    for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2> /dev/null \
        || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
    [ ! -e "$calculator" ] || { echo "skipped: $calculator is installed here"; exit 77; }
    exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash "$0" "$tvn" inner
fi

home=$(mktemp -d)
cleanup() {
    [ -z "${program:-}" ] || kill "$program" 2> /dev/null || true
    [ -z "${bus:-}" ] || kill "$bus" 2> /dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
# The user's store and data stay out of the way; the build tree is the program directory.
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tvn" &
program=$!

status=0
/usr/bin/python3 "$here/realprogram_atspi.py" 计算器 \
    "找不到程序“$calculator”" "软件包 gnome-calculator" || status=$?
kill -0 "$program" 2> /dev/null || { echo "Tvn ended"; status=1; }
exit "$status"
