#!/usr/bin/env bash
# Runs one fuzz target for a time and writes its log and a one-line summary.
#
#   run-fuzzer.sh [--ci] BINARY NAME SECONDS LOG_FOLDER
#
# The committed corpus fuzz/corpus/NAME (seeds, and regressions/ with inputs that once found a
# fault) is always run first. With --ci the fuzzer then grows a temporary copy of it, which is
# thrown away; without, it grows LOG_FOLDER/../fuzz-corpus/NAME, kept from run to run, and never
# the committed one. Findings go to LOG_FOLDER/NAME-crash-... (or leak-, timeout-, oom-).
# The summary line LOG_FOLDER/NAME.summary holds the target, its executions, the seconds and the
# outcome. The exit status is the fuzzer's: 0 when nothing was found.
set -uo pipefail

ci=0
if [ "${1:-}" = "--ci" ]; then
    ci=1
    shift
fi
if [ $# -ne 4 ]; then
    echo "usage: $0 [--ci] BINARY NAME SECONDS LOG_FOLDER" >&2
    exit 2
fi
binary=$1
name=$2
seconds=$3
logs=$4

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
committed=$here/corpus/$name
dictionary=$here/dict/$name.dict
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

# Files the targets write live in a folder of this run (in memory where the machine offers it),
# removed at the end even when the target crashed.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/quarry-fuzz-$name-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"

if [ $ci -eq 1 ]; then
    corpus=$work/corpus
    cp -r "$committed" "$corpus"
    extra=()
else
    corpus=$logs/../fuzz-corpus/$name
    mkdir -p "$corpus"
    extra=("$committed")
fi

options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
         -artifact_prefix="$logs/$name-")
if [ -f "$dictionary" ]; then
    options+=(-dict="$dictionary")
fi

log=$logs/$name.log
rm -f "$logs/$name.summary"
TMPDIR=$work/tmp ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$binary" "${options[@]}" "$corpus" "${extra[@]}" >"$log" 2>&1
status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
if [ -z "$executions" ]; then
    # A run that stopped on a finding prints no final statistics; its last status line counts.
    executions=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
fi
outcome=ok
if [ $status -ne 0 ]; then
    outcome="FAILED (exit $status; see $log)"
fi
summary=$(printf '%-18s executions %12s  seconds %6s  %s' "$name" "${executions:-0}" "$seconds" "$outcome")
echo "$summary" >"$logs/$name.summary"
echo "$summary"
if [ $status -ne 0 ]; then
    grep -E -m 5 'ERROR: |runtime error|SUMMARY|Test unit written|Running: ' "$log" >&2
fi
exit $status
