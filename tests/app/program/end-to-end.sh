#!/usr/bin/env bash
# Runs the built program as a user would: on a display of its own with a window manager, finds
# its window by title, checks its size, clicks controls on the front panel and checks that the
# captions change, starts the program a second time, presses Escape, and checks the exit code
# and the settings written into a temporary folder.
# Usage: end-to-end.sh <path to the OrvanePlix executable>
set -euo pipefail

program=$(realpath "$1")

if [ -z "${PLIX_E2E_INNER:-}" ]; then
    export PLIX_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
wm_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

openbox --sm-disable >/dev/null 2>&1 & wm_pid=$!
sleep 0.5

title="Orvane Plix V1.18"

ORVANE_PLIX_SETTINGS_DIR="$work/settings" "$program" & app_pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$title'"
sleep 0.5

geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "979x473" ] || fail "window size is $geometry, not 979x473"

# The window manager offers the user neither resizing nor maximising.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
    *_NET_WM_ACTION_RESIZE*|*_NET_WM_ACTION_MAXIMIZE*) fail "the window can be resized: $actions" ;;
    *_NET_WM_ACTION_CLOSE*) ;;
    *) fail "unexpected window actions: $actions" ;;
esac

# A region of the window as raw pixels, for comparing states.
region() {   # x y width height
    [ -n "${PLIX_E2E_SHOTS:-}" ] && import -window "$window" -crop "${3}x${4}+${1}+${2}" +repage "$PLIX_E2E_SHOTS/$(date +%s%N).png"
    import -window "$window" -crop "${3}x${4}+${1}+${2}" +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
captions() { region 275 368 620 19; }   # the captions of the four parameter boxes (above the boxes)
boxes() { region 275 388 620 22; }

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.4; }

initial_captions=$(captions)
initial_boxes=$(boxes)

click 600 250                              # the keys (the model picture)
keys_captions=$(captions)
[ "$keys_captions" != "$initial_captions" ] || fail "clicking the keys left the captions unchanged"
[ "$(boxes)" != "$initial_boxes" ] || fail "clicking the keys left the parameter boxes empty"

click 719 299                              # the sustain pedal (panel 704, 240 + 15, 14)
pedal_captions=$(captions)
[ "$pedal_captions" != "$keys_captions" ] || fail "clicking the sustain pedal left the captions unchanged"

click 600 250                              # the keys again: their captions come back
[ "$(captions)" = "$keys_captions" ] || fail "the keys' captions differ on the second click"

# A second start opens no second window, ends quietly and brings the first one back.
xdotool windowminimize "$window"
sleep 0.5
ORVANE_PLIX_SETTINGS_DIR="$work/second" timeout 20 "$program" || fail "the second start ended with $?"
sleep 0.5
count=$(xdotool search --name "^${title}\$" 2>/dev/null | wc -l)
[ "$count" = "1" ] || fail "$count windows after the second start"
[ -f "$work/second/VelkAudioWorks/ORV/ORV.conf" ] || fail "the second start wrote no settings into its folder"
active=$(xdotool getactivewindow 2>/dev/null || echo none)
[ "$active" = "$window" ] || fail "the running window did not come to the front (active: $active)"

# Escape quits at once with status 0 and writes the settings.
# (The window may be gone before the key's release reaches it, which xdotool reports.)
xdotool key --window "$window" Escape 2>/dev/null || true
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = "0" ] || fail "the program ended with status $status"
[ -s "$work/settings/VelkAudioWorks/ORV/ORV.conf" ] || fail "no settings file in the temporary folder"

echo "end to end: all checks passed"
