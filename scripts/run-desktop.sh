#!/usr/bin/env bash
# Starts the desktop program from the given bin folder; says what it would run when it is not built.
set -euo pipefail
bin="${1:-build/bin}"
if [ -x "$bin/quarrydesk" ]; then
    exec "$bin/quarrydesk"
fi
echo "The desktop program is not built yet; it would run: $bin/quarrydesk"
