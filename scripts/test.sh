#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
# Benchmarks are built by scripts/bench.sh; the suite does not need them.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} -DTVN_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Most tests spend their time waiting (on processes, servers, time-outs), so three per core
# keep the machine busy; tests that share something hold a RESOURCE_LOCK.
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(( $(nproc) * 3 ))" "$@"
