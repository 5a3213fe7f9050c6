#!/usr/bin/env bash
# Runs every test of a GoogleTest program on a display of its own on which openbox manages the
# windows: native frames and the stacking order exist only under a window manager, and the
# tests move the pointer, which tests sharing a display would disturb. Each test runs in a
# process of its own, since the model is made once per process.
# Usage: with-window-manager.sh <test program>
set -uo pipefail

program=$(realpath "$1")

if [ -z "${PLIX_WM_DISPLAY:-}" ]; then
    export PLIX_WM_DISPLAY=1
    # -noreset: the server would otherwise reset whenever its last client leaves, and a client
    # connecting meanwhile (the window manager starting, the next test) could find no display.
    exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

# A copy of the program started here has a single-instance name of this run's own (the tests'
# own setting): it never meets the user's editor nor another test run.
export ORVANE_PLIX_TEST_INSTANCE_SUFFIX="windows-$$"

wm_log=$(mktemp)
openbox --sm-disable >"$wm_log" 2>&1 & wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true; rm -f "$wm_log"' EXIT

# The manager is ready once it has published its list of managed windows, the list the tests
# read: it does so at the end of its start, after taking the screen. On a busy machine that can
# take a while, so this waits for the answer itself, or for the manager to end.
wm_ready() { xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q 'window id'; }
deadline=$((SECONDS + 300))
until wm_ready; do
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "openbox ended before it managed the display:" >&2
        cat "$wm_log" >&2
        exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "openbox did not manage the display within 300 s" >&2
        exit 1
    fi
    sleep 0.05
done

tests=$("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }') || exit 1
[ -n "$tests" ] || { echo "no tests listed by $program" >&2; exit 1; }

failed=()
for test in $tests; do
    "$program" --gtest_filter="$test" || failed+=("$test")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
