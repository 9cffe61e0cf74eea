#!/usr/bin/env bash
# Runs every fuzz target (or those named) for a time, JOBS at once, and prints the summary table.
#
#   run-all.sh BIN_FOLDER SECONDS JOBS LOG_FOLDER [NAME...]
set -uo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 BIN_FOLDER SECONDS JOBS LOG_FOLDER [NAME...]" >&2
    exit 2
fi
bin=$1
seconds=$2
jobs=$3
logs=$4
shift 4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for binary in "$bin"/fuzz_*; do
        names+=("$(basename "$binary" | sed 's/^fuzz_//')")
    done
fi
mkdir -p "$logs"

printf '%s\n' "${names[@]}" |
    xargs -P "$jobs" -I '{}' bash "$here/run-fuzzer.sh" "$bin/fuzz_{}" '{}' "$seconds" "$logs" >/dev/null 2>&1
status=$?

echo "Fuzzing, $seconds seconds per target (logs in $logs):"
for name in "${names[@]}"; do
    cat "$logs/$name.summary" 2>/dev/null || echo "$name: no summary (did not run)"
done
exit $status
