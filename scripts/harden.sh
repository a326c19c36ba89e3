#!/usr/bin/env bash
# The hardening run: the crash loop and the network fault tests (normal build), the whole test
# suite under ASan and UBSan (scripts/sanitize.sh), and every fuzz target for a fixed number of
# executions (scripts/fuzz.sh). Prints the figures of each part at the end.
#
#   bash scripts/harden.sh                 every part
#   bash scripts/harden.sh crash fuzz      only the parts named: crash, sanitize, fuzz
#
# FUZZ_RUNS, FUZZ_JOBS, FUZZ_TARGETS pass to scripts/fuzz.sh (10 million executions per target
# by default: hours on a small machine; FUZZ_RUNS=100000 is a quick look).
set -uo pipefail
cd "$(dirname "$0")/.."

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(crash sanitize fuzz)
mkdir -p build-harden
summary=build-harden/summary.txt
: >"$summary"
failed=0

for part in "${parts[@]}"; do
    case "$part" in
    crash)
        echo "== crash loop and network faults"
        bash scripts/setup-deps.sh
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
            cmake --build build --target tst_crashloop tst_networkfaults --parallel "${BUILD_JOBS:-2}" ||
            { echo "crash: build FAILED" >>"$summary"; failed=1; continue; }
        if TVN_CRASH_KILLS=${TVN_CRASH_KILLS:-100} QT_QPA_PLATFORM=offscreen build/tests/safety/tst_crashloop 2>&1 | tee build-harden/crashloop.log; then
            echo "crash loop: $(sed -n 's/.*killedAtRandomMomentsLosesNothing() \([0-9]* kills.*\)/\1/p' build-harden/crashloop.log)" >>"$summary"
        else
            echo "crash loop: FAILED (build-harden/crashloop.log)" >>"$summary"
            failed=1
        fi
        if QT_QPA_PLATFORM=offscreen build/tests/online/tst_networkfaults 2>&1 | tee build-harden/networkfaults.log; then
            echo "network faults: $(grep '^Totals' build-harden/networkfaults.log)" >>"$summary"
        else
            echo "network faults: FAILED (build-harden/networkfaults.log)" >>"$summary"
            failed=1
        fi
        ;;
    sanitize)
        echo "== test suite under ASan and UBSan"
        if bash scripts/sanitize.sh; then
            echo "asan suite: $(grep 'tests passed' build-asan/asan-suite.log)" >>"$summary"
        else
            echo "asan suite: FAILED ($(grep 'tests passed' build-asan/asan-suite.log 2>/dev/null); build-asan/asan-suite.log)" >>"$summary"
            failed=1
        fi
        ;;
    fuzz)
        echo "== fuzz targets"
        bash scripts/fuzz.sh || failed=1
        echo "fuzz targets:" >>"$summary"
        cat build-fuzz/logs/summary.txt >>"$summary" 2>/dev/null
        ;;
    *)
        echo "unknown part: $part (crash, sanitize, fuzz)" >&2
        exit 2
        ;;
    esac
done

echo
echo "== Hardening summary"
cat "$summary"
exit "$failed"
