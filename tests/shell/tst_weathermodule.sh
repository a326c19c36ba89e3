#!/usr/bin/env bash
# The weather page and the weather log command come from the module beside the program
# (TvnWeather.so): the command works through it; a program without it says so plainly and
# writes nothing; the real program shows its weather page (over the accessibility bus).
# Usage: tst_weathermodule.sh <Tvn> [inner]. Exit 77 (skipped) when the accessibility tools
# for the last part are missing.
set -euo pipefail
tvn=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "${2:-}" = inner ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    bus=$!
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tvn" &
    program=$!
    trap 'kill "$program" "$bus" 2> /dev/null || true' EXIT
    status=0
    /usr/bin/python3 "$here/realprogram_weather.py" || status=$?
    kill -0 "$program" 2> /dev/null || { echo "Tvn ended"; status=1; }
    exit "$status"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The user's store and data stay out of the way; the build tree is the program directory.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

out=$(QT_QPA_PLATFORM=offscreen "$tvn" --copy-weather-log "$work/copy.db")
echo "$out"
case "$out" in *已复制*) ;; *) echo "the command did not copy"; exit 1 ;; esac
/usr/bin/python3 - "$work/copy.db" << 'PY'
import sqlite3, sys
tables = {r[0] for r in sqlite3.connect(sys.argv[1]).execute("select name from sqlite_master where type = 'table'")}
print("tables in the copy:", sorted(tables))
sys.exit(0 if tables else 1)
PY

mkdir "$work/alone"
cp "$tvn" "$work/alone/"
if QT_QPA_PLATFORM=offscreen "$work/alone/$(basename "$tvn")" --copy-weather-log "$work/alone.db" \
    2> "$work/err"; then
    echo "a program without its weather module reported success"
    exit 1
fi
cat "$work/err"
grep -q "晴雨表模块无法载入" "$work/err" || { echo "no plain reason"; exit 1; }
[ ! -e "$work/alone.db" ] || { echo "a copy was written without the module"; exit 1; }

for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" > /dev/null || { echo "skipped the page: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2> /dev/null \
    || { echo "skipped the page: python3-pyatspi is not installed"; exit 77; }
xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash "$0" "$tvn" inner
