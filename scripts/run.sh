#!/usr/bin/env bash
# Installs what is missing, builds only what running needs (the programs, the local service
# stand-in and the System/ tree), starts the stand-in and then Tvn from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
PORT=${TVN_SERVICE_PORT:-8731}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug}
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target tvn_runnable

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

service=""
if answers; then
    echo "run.sh: port $PORT on 127.0.0.1 is already taken; Tvn talks to whatever answers there."
elif [ -x "$BUILD_DIR/app/devservice" ]; then
    "$BUILD_DIR/app/devservice" --port "$PORT" &
    service=$!
    trap 'kill $service 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        answers && break
        if ! kill -0 "$service" 2>/dev/null; then
            echo "run.sh: the local service stand-in did not start; Tvn runs without it." >&2
            service=""
            break
        fi
        sleep 0.1
    done
fi
"$BUILD_DIR/app/Tvn" "$@"
