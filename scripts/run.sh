#!/usr/bin/env bash
# Sets the project up (packages and build) and starts one program: quenlor, tavorin or mirethal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-}
case "$program" in
    quenlor | tavorin | mirethal) ;;
    *)
        echo "usage: scripts/run.sh quenlor|tavorin|mirethal" >&2
        exit 2
        ;;
esac
"$root/scripts/setup.sh" "$root/build"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: set DISPLAY (or QT_QPA_PLATFORM) to show the window." >&2
    exit 1
fi
exec "$root/build/bin/$program"
