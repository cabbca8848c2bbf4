#!/usr/bin/env bash
# Runs every fuzzer binary of a fuzz build for a number of seconds, a few at a time,
# and prints per target the executions, the coverage reached and any crash file.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [PARALLEL [TARGET...]]; no target names run all.
set -uo pipefail

build=$(realpath "$1")
seconds=$2
parallel=${3:-1}
shift $(($# < 3 ? $# : 3))
source_dir=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/../tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
# Targets of path-taking parsers write every input to a scratch file: keep those in
# memory, where a write costs microseconds instead of a disk round trip.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/brimlet-fuzz.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi

run_one() {
    local exe=$1 name
    name=$(basename "$exe"); name=${name#fuzz_}
    # New inputs go to the build's own corpus; the committed seeds are only read.
    local work="$build/fuzz/work/$name" crashes="$build/fuzz/crashes/$name"
    mkdir -p "$work" "$crashes"
    # A target's own libFuzzer flags, one line in fuzz/<name>.options.
    local options=()
    if [ -f "$source_dir/$name.options" ]; then
        read -ra options <"$source_dir/$name.options"
    fi
    "$exe" "${options[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$work" "$source_dir/corpus/$name" \
        >"$build/fuzz/$name.log" 2>&1
    local rc=$? runs cov found
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/$name.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$build/fuzz/$name.log" | tail -1 | cut -d' ' -f2)
    found=$(sed -n 's/.*Test unit written to //p' "$build/fuzz/$name.log" | tr '\n' ' ')
    printf '%-22s executions %-10s coverage %-6s %s\n' "$name" "${runs:-?}" "${cov:-?}" \
        "${found:+crash: $found}"
    [ "$rc" -eq 0 ] && [ -z "$found" ]
}
export -f run_one
export build seconds source_dir

binaries=$(find "$build/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
if [ $# -gt 0 ]; then
    binaries=$(echo "$binaries" | grep -F -x -f <(printf "$build/fuzz/fuzz_%s\n" "$@"))
fi
[ -n "$binaries" ] || { echo "no fuzzer binaries in $build/fuzz"; exit 1; }
echo "$binaries" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
status=$?
[ "$status" -eq 0 ] || echo "fuzzing found a fault; see the logs in $build/fuzz"
exit "$status"
