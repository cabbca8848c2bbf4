#!/usr/bin/env bash
# usage: tools/test-repeat.sh BUILD_DIR [N [PARALLEL [REGEX]]]
# Runs the CTest suite of BUILD_DIR N times (default 20), each run with `ctest -j 2` on two
# cores beside two busy loops on the same cores, and lists every test that failed in any
# run with its failure's first lines. PARALLEL runs (default 1) go at once, each on a pair
# of cores of its own: CORES="4,5 6,7" names the pairs, by default the first ones this
# shell may run on. REGEX limits the runs to the tests it matches (ctest -R).
# Each run has a test tree of its own beside the build (BUILD_DIR/repeat): its Testing/
# output and fresh test homes, so that runs at once share no settings, locks or runtime
# folder. JOBS=N runs N tests at once on each pair instead of 2: a harder load, which finds
# a test that passes only while its neighbours leave it time.
set -euo pipefail
jobs=${JOBS:-2}

# One slot: RUN... one after the other on CORES, beside the slot's own load.
if [ "${1:-}" = --slot ]; then
    cores=$2 tree=$3 out=$4 regex=$5
    shift 5
    loads=()
    trap 'kill "${loads[@]}" 2>/dev/null || true' EXIT
    for core in ${cores//,/ }; do
        taskset -c "$core" sh -c 'while :; do :; done' &
        loads+=($!)
    done
    homes=$(grep -rhoE '(^|;|")HOME=[^;"]+' --include=CTestTestfile.cmake "$tree" | sed 's/.*HOME=//' | sort -u)
    for run in "$@"; do
        # A child the last run's application left (a media scanner ending on its own) may
        # still write in its home: the homes are moved aside whole, then removed as far
        # as they can be.
        if [ -e "$tree/test-homes" ]; then
            mv "$tree/test-homes" "$tree/test-homes.$run"
            rm -rf "$tree/test-homes.$run" 2>/dev/null || true
        fi
        for home in $homes; do
            mkdir -p "$home/runtime"
            chmod 700 "$home/runtime"
        done
        mkdir -p "$out/$run"
        start=$(date +%s)
        status=0
        (cd "$tree" && exec taskset -c "$cores" ctest -j "$jobs" --output-on-failure --no-tests=error ${regex:+-R "$regex"}) \
            >"$out/$run/ctest.log" 2>&1 || status=$?
        echo "$status" >"$out/$run/status"
        cp -f "$tree/Testing/Temporary/LastTest.log" "$out/$run/" 2>/dev/null || true
        if [ "$status" -eq 0 ]; then result=green; else result=red; fi
        echo "run $run on cores $cores: $result, $(($(date +%s) - start)) s"
    done
    exit 0
fi

build=$(cd "${1:?usage: $0 BUILD_DIR [N [PARALLEL [REGEX]]]}" && pwd)
runs=${2:-20}
parallel=${3:-1}
regex=${4:-}
[ -f "$build/CTestTestfile.cmake" ] || { echo "$build holds no CTest suite" >&2; exit 2; }

# The cores this shell may use, one a line.
expand() {
    local part
    for part in ${1//,/ }; do
        if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
    done
}
if [ -n "${CORES:-}" ]; then
    read -ra pairs <<<"$CORES"
else
    mapfile -t allowed < <(expand "$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)")
    pairs=()
    for ((i = 0; i + 1 < ${#allowed[@]}; i += 2)); do
        pairs+=("${allowed[i]},${allowed[i + 1]}")
    done
fi
if [ "${#pairs[@]}" -lt "$parallel" ]; then
    echo "$parallel runs at once need $parallel pairs of cores; there are ${#pairs[@]}" >&2
    exit 2
fi

repeat=$build/repeat
rm -rf "$repeat"
mkdir -p "$repeat"
slots=()
cleanup() {
    # Each slot is a process group of its own: its loads, its ctest and the tests.
    for pid in "${slots[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "$runs runs of ctest -j $jobs, $parallel at once, each on two cores beside two busy loops"
for ((s = 0; s < parallel; s++)); do
    tree=$repeat/slot-$s
    # The build's test files, with each test run in its own build folder as before and
    # given homes below the slot's tree.
    # Not the slots made before this one: their homes are theirs to make and move.
    (cd "$build" && find . -path ./repeat -prune -o -name CTestTestfile.cmake -print) | while read -r file; do
        mkdir -p "$tree/$(dirname "$file")"
        dir=$(cd "$build/$(dirname "$file")" && pwd)
        sed -e "s|$build/test-homes/|$tree/test-homes/|g" \
            -e "s|^add_test(\(\[=\[[^]]*\]=\]\).*|&\nset_tests_properties(\1 PROPERTIES WORKING_DIRECTORY \"$dir\")|" \
            "$build/$file" >"$tree/$file"
    done
    mkdir -p "$tree/Testing/Temporary"
    # The times of the last runs, so that ctest starts the longest tests first.
    cp -f "$build/Testing/Temporary/CTestCostData.txt" "$tree/Testing/Temporary/" 2>/dev/null || true
    mine=()
    for ((r = s + 1; r <= runs; r += parallel)); do mine+=("$r"); done
    [ "${#mine[@]}" -gt 0 ] || continue
    setsid bash "$0" --slot "${pairs[s]}" "$tree" "$repeat" "$regex" "${mine[@]}" &
    slots+=($!)
done
status=0
for pid in "${slots[@]}"; do wait "$pid" || status=1; done
slots=()

# The failure's first lines of TEST in the log LOG: QtTest's failures and the sanitizers'
# reports, or else the output's last lines (a crash, a time-out).
first_lines() {
    awk -v test="$1" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == test { inside = 1; n = 0; m = 0; next }
        !inside { next }
        /^Output:$/ { getline; output = 1; next }
        !output { next }
        /^<end of output>$/ { exit }
        /^(FAIL!|XPASS|QFATAL)|^   Loc: |ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|^SUMMARY: / {
            if (m < 6) hit[m++] = $0
        }
        { tail[n++ % 5] = $0 }
        END {
            if (m) for (i = 0; i < m; i++) print "      " hit[i]
            else for (i = (n > 5 ? n - 5 : 0); i < n; i++) print "      " tail[i % 5]
        }' "$2"
}

green=0
declare -A failed_runs=()
for ((r = 1; r <= runs; r++)); do
    log=$repeat/$r/ctest.log
    if [ "$(cat "$repeat/$r/status" 2>/dev/null)" = 0 ]; then
        green=$((green + 1))
        continue
    fi
    names=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log" 2>/dev/null || true)
    [ -n "$names" ] || names="(ctest)"
    for name in $names; do failed_runs[$name]+=" $r"; done
done

echo
for name in $(printf '%s\n' "${!failed_runs[@]}" | sort); do
    read -ra which <<<"${failed_runs[$name]}"
    echo "$name: red in ${#which[@]} of $runs runs"
    for r in "${which[@]}"; do
        if [ "$name" = "(ctest)" ]; then
            echo "    run $r: ctest ended with status $(cat "$repeat/$r/status" 2>/dev/null || echo '?')"
            tail -n 5 "$repeat/$r/ctest.log" 2>/dev/null | sed 's/^/      /' || true
            continue
        fi
        echo "    run $r: $(grep -E -m1 "^[[:space:]]*[0-9]+ - $name " "$repeat/$r/ctest.log" | sed 's/^[[:space:]]*[0-9]* - //')"
        first_lines "$name" "$repeat/$r/LastTest.log"
    done
done
echo "$green of $runs green (logs in $repeat)"
[ "$status" -eq 0 ] && [ "$green" -eq "$runs" ]
