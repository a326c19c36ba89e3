#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; each prints its figure against a baseline
# measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
for bench in "$BUILD_DIR"/bench/*/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    case "$(basename "$bench")" in
    bench_startup)
        # Start-up is measured as users see it: on a real X display (Xvfb when none).
        if [ -n "${DISPLAY:-}" ]; then
            "$bench"
        else
            env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x800x24" "$bench"
        fi
        ;;
    *)
        QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench"
        ;;
    esac
done
