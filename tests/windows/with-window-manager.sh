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

source "$(dirname "$(realpath "$0")")/../support/window-manager.sh"
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true' EXIT
start_window_manager || exit 1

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
