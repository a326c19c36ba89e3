#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan",
# build-asan/) and runs the whole test suite under them; the first report stops the test that
# made it. Leak detection is off: Qt's plugins keep memory until exit. Extra arguments go to
# ctest (e.g. -R tst_toolsmgr). The output is kept in build-asan/asan-suite.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "${BUILD_JOBS:-2}"
rc=0
ctest --preset asan --parallel "${TEST_JOBS:-1}" "$@" 2>&1 | tee build-asan/asan-suite.log || rc=1
if grep -qE 'ERROR: AddressSanitizer|runtime error:' build-asan/asan-suite.log; then
    echo "Sanitizer reports found: see build-asan/asan-suite.log" >&2
    rc=1
fi
exit "$rc"
