#!/usr/bin/env bash
# The title a program's main window shows, as the window manager reads it: starts a private
# X server (Xvfb, on a display number it picks itself), starts the program there on the xcb
# platform, waits for its window to be mapped and compares both WM_NAME and _NET_WM_NAME
# exactly with the expected caption. Everything started here is stopped on every exit path.
# Usage: window_title_test.sh program "expected caption"
set -euo pipefail

program=$1
expected=$2
timeout_s=${WINDOW_TITLE_TIMEOUT:-20} # seconds for each wait

for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || {
        echo "missing tool: $tool (installed by scripts/setup.sh)" >&2
        exit 1
    }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# -displayfd: the server takes the first free display number and writes it once it accepts
# connections, so parallel tests never collide.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < timeout_s * 10; ++i)); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=
for ((i = 0; i < timeout_s * 10; ++i)); do
    window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window of $program appeared on $DISPLAY" >&2
    cat "$work/program.log" >&2
    exit 1
fi

status=0
for property in WM_NAME _NET_WM_NAME; do
    actual=$(xprop -id "$window" -notype "$property")
    wanted="$property = \"$expected\""
    if [ "$actual" != "$wanted" ]; then
        echo "$property differs" >&2
        echo "  expected: $wanted" >&2
        echo "  actual:   $actual" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "window title: $expected"
exit "$status"
