#!/usr/bin/env bash
# Checks that every C++ file of the project is as clang-format (Debian's, with the project's
# .clang-format) would write it, and names the files that are not. With --fix it formats them in
# place instead. Tables that read better aligned stay between "// clang-format off" and "on".
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" > /dev/null; then
    echo "check-format: $clang_format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

if [ "${1:-}" = "--fix" ]; then
    "$clang_format" -i "${files[@]}"
    exit 0
fi

# One run over every file; each place that differs is reported as "file:line:col: error: ...".
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
status=0
"$clang_format" --dry-run --Werror "${files[@]}" 2> "$report" || status=$?
mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' "$report" | sort -u)
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "check-format: ${#unformatted[@]} of ${#files[@]} files differ from clang-format's layout:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "run scripts/check-format.sh --fix to format them" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    cat "$report" >&2
    exit "$status"
fi
echo "check-format: ${#files[@]} files formatted"
