#!/usr/bin/env bash
# Starts the desktop program from the given bin folder; says what it would run when it is not built.
# The program is a window: without a graphical session it says so here and starts nothing. With
# --check it only looks for the session.
set -euo pipefail

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "The desktop program needs a graphical session, and none is set (DISPLAY and WAYLAND_DISPLAY" >&2
    echo "are both empty). Run 'make run' inside a desktop session (or over ssh -X); 'make build'" >&2
    echo "builds without one." >&2
    exit 1
fi
if [ "${1:-}" = "--check" ]; then
    exit 0
fi
bin="${1:-build/bin}"
if [ -x "$bin/quarrydesk" ]; then
    exec "$bin/quarrydesk"
fi
echo "The desktop program is not built yet; it would run: $bin/quarrydesk"
