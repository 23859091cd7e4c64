#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz tree for a while:
#   run_fuzz.sh BUILD_DIR SECONDS [JOBS]
# Each target starts from its seed corpus (tests/fuzz/corpus/TARGET) and a
# working corpus of its own in BUILD_DIR/fuzz-corpus/TARGET, which keeps
# what it found for the next run. A crash, leak, timeout or memory blow-up
# is kept as a file in tests/fuzz/crashers/TARGET/, which make test then
# replays. Prints each target's executions and coverage; exits 1 when a
# target found something.
set -u
build=$1 seconds=$2 jobs=${3:-4}
here=$(cd "$(dirname "$0")" && pwd)
logs=$build/fuzz-logs
mkdir -p "$logs"

run_one() {
    local program=$1 name=${1##*/fuzz_}
    local work=$build/fuzz-corpus/$name crashers=$here/crashers/$name
    mkdir -p "$work" "$crashers"
    "$program" "$work" "$here/corpus/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashers/" >"$logs/$name.log" 2>&1
    echo $? >"$logs/$name.status"
}
export -f run_one
export build seconds here logs

targets=$(ls "$build"/bin/fuzz_* 2>/dev/null)
[ -n "$targets" ] || { echo "run_fuzz: no fuzz targets in $build/bin (make fuzz builds them)" >&2; exit 2; }
echo "run_fuzz: $(echo "$targets" | wc -w) targets, $seconds s each, $jobs at a time"
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

found=0
printf '%-14s %12s %10s %8s %8s  %s\n' target executions exec/s cov ft result
for program in $targets; do
    name=${program##*/fuzz_}
    log=$logs/$name.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    status=$(cat "$logs/$name.status")
    result=clean
    if [ "$status" != 0 ]; then
        result="FOUND something (exit $status): $(grep -o "Test unit written to .*" "$log" | tail -1)"
        found=1
    fi
    printf '%-14s %12s %10s %8s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
[ $found -eq 0 ] || echo "run_fuzz: see $logs/*.log; the inputs are kept in tests/fuzz/crashers/ and make test replays them"
exit $found
