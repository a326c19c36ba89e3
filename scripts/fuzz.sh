#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan, UBSan) and runs each for a fixed
# number of executions, starting from the seeds in fuzz/corpus/<target>/ and the corpus that
# earlier runs left in build-fuzz/work/<target>/. Prints executions and time per target and
# exits non-zero when a target found a crash, a sanitizer report or a broken property; the
# input that did it is kept in build-fuzz/artifacts/.
#
#   FUZZ_RUNS=10000000   executions per target
#   FUZZ_TARGETS="..."   the targets to run (default: every target that was built)
#   FUZZ_JOBS=1          targets run at the same time
#   FUZZ_TIMEOUT=30      seconds one input may take before it counts as a hang
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${FUZZ_RUNS:-10000000}
JOBS=${FUZZ_JOBS:-1}
TIMEOUT=${FUZZ_TIMEOUT:-30}
BUILD=build-fuzz

# clang and its run-time libraries (libFuzzer, the sanitizers): tools of this script only.
bash scripts/setup-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${BUILD_JOBS:-2}"

if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for exe in "$BUILD"/fuzz/fuzz_*; do
        [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built" >&2; exit 1; }

mkdir -p "$BUILD/artifacts" "$BUILD/logs"

run_one() {
    local t=$1 log="$BUILD/logs/$1.log" work="$BUILD/work/$1"
    mkdir -p "$work"
    local seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
    local start end rc=0
    start=$(date +%s.%N)
    # No allocation stacks while fuzzing: recording one at every malloc and free halves the
    # speed of the SQLite-heavy targets, and detection does not need it. To see the stacks of
    # a report, run the target again on the input kept in artifacts/ with ASAN_OPTIONS unset.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        "$BUILD/fuzz/$t" -runs="$RUNS" -timeout="$TIMEOUT" -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
        "$work" "${seeds[@]}" >"$log" 2>&1 || rc=$?
    end=$(date +%s.%N)
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    local verdict=ok
    [ "$rc" -eq 0 ] || verdict="FAILED (exit $rc, see $log)"
    printf '%-22s %12s executions %10.0f s  %s\n' "$t" "${runs:-?}" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$verdict" | tee "$BUILD/logs/$t.result"
    return "$rc"
}

echo "Fuzzing ${#targets[@]} targets, $RUNS executions each, $JOBS at a time"
failed=0
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$JOBS" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_one "$t" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

echo
echo "Summary:"
for t in "${targets[@]}"; do cat "$BUILD/logs/$t.result"; done | tee "$BUILD/logs/summary.txt"
if [ "$failed" -ne 0 ]; then
    echo "A target failed; its input is in $BUILD/artifacts/" >&2
    exit 1
fi
