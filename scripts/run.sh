#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tvn from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug}
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
if [ -x "$BUILD_DIR/app/devservice" ]; then
    "$BUILD_DIR/app/devservice" &
    service=$!
    trap 'kill $service 2>/dev/null || true' EXIT
fi
"$BUILD_DIR/app/Tvn" "$@"
