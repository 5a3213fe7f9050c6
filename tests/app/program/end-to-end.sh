#!/usr/bin/env bash
# Runs the built program as a user would: on a display of its own with a window manager, finds
# its window by title, checks its size, clicks controls on the front panel and checks that the
# captions change, starts the program a second time, presses Escape, and checks the exit code
# and the settings written into a temporary folder.
# Second starts come from other environments than the first (runtime folder set or not,
# missing, or with a long path; home unset, "/" or unwritable) and still bring the one window
# to the front; one of them runs against a display that only counts connections, and must make
# none. The program's single-instance name gets a suffix of this run's own (the tests' own
# setting), so a copy of the program open elsewhere on the machine does not count. When run as
# root, another account holds the machine-wide lock file JUCE would use for the whole run, and
# starts the program twice itself: neither stops nor splits the user's single instance, nor the
# other account's; and the instance folder an earlier version kept in the home folder is left
# open to others with a lock file of the other account's in it, which changes nothing.
# A start waiting for a stopped editor ends at once on Ctrl+C, and the editor, continued, does
# not come forward for it; a start with no display or on an 8-bit screen says why it cannot open
# a window and ends with status 1. Under a file-size limit a save that passes it fails with its
# box, and the editor runs on.
# Usage: end-to-end.sh <OrvanePlix executable> <plix_other_account> <plix_display_watch>
set -euo pipefail

program=$(realpath "$1")
other_account=$(realpath "$2")
display_watch=$(realpath "$3")

if [ -z "${PLIX_E2E_INNER:-}" ]; then
    export PLIX_E2E_INNER=1
    # -noreset: a server that resets when its last client leaves refuses a client that
    # connects meanwhile, as the window manager or the program may on a busy machine.
    exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
wm_pid=""
app_pid=""
other_pid=""
holder_pid=""
waiting_pid=""
limited_pid=""
juce_lock="/var/tmp/juceAppLock_Orvane Plix"
juce_lock_was_there=""
[ -e "$juce_lock" ] && juce_lock_was_there=1

cleanup() {
    [ -n "$app_pid" ] && { kill -CONT "$app_pid"; kill "$app_pid"; } 2>/dev/null || true
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
    [ -n "$waiting_pid" ] && kill "$waiting_pid" 2>/dev/null || true
    [ -n "$limited_pid" ] && kill "$limited_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    if [ -n "$holder_pid" ]; then
        kill "$holder_pid" 2>/dev/null || true
        wait "$holder_pid" 2>/dev/null || true
        [ -n "$juce_lock_was_there" ] || rm -f "$juce_lock"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$(realpath "$0")")/../../support/window-manager.sh"
start_window_manager || fail "no window manager"

title="Orvane Plix V1.18"
export ORVANE_PLIX_TEST_INSTANCE_SUFFIX="end-to-end-$$"

# The first start's runtime folder has a path too long for a socket address (108 bytes).
runtime="$work/runtime/$(printf 'r%.0s' $(seq 1 120))"
mkdir -p -m 0700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export HOME="$work/home"
mkdir -m 0700 "$HOME"

as_root=""
[ "$(id -u)" = "0" ] && as_root=1

# Another account ("nobody") holds the lock file JUCE's own single-instance check would take.
if [ -n "$as_root" ]; then
    "$other_account" 65534 hold-lock "$juce_lock" > "$work/holder.out" & holder_pid=$!
    for _ in $(seq 1 50); do
        grep -q locked "$work/holder.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q locked "$work/holder.out" || fail "the other account could not lock $juce_lock"

    # What an earlier version used as the instance folder, open to all, with a lock file the
    # other account planted.
    mkdir -m 0777 "$HOME/.orvane-plix"
    install -o 65534 -g 65534 -m 0644 /dev/null "$HOME/.orvane-plix/instance.lock"
else
    echo "not root: the checks with another account are skipped" >&2
fi

windows_titled() { xdotool search --name "^${title}\$" 2>/dev/null || true; }

wait_for_windows() {   # count
    for _ in $(seq 1 100); do
        [ "$(windows_titled | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

ends_soon() {   # pid
    for _ in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

ORVANE_PLIX_SETTINGS_DIR="$work/settings" "$program" & app_pid=$!

wait_for_windows 1 || fail "no window titled '$title'"
window=$(windows_titled | head -1)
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

# The other account's single instance is its own: its first start opens a window beside the
# user's, its second start opens none.
if [ -n "$as_root" ]; then
    other="$work/other"
    chmod 0711 "$work"
    mkdir -m 0700 "$other" "$other/runtime"
    cp "$program" "$other/OrvanePlix"
    cp "${XAUTHORITY:?}" "$other/xauthority"
    chown -R 65534:65534 "$other"
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups
              env HOME="$other" XDG_RUNTIME_DIR="$other/runtime" XAUTHORITY="$other/xauthority"
                  ORVANE_PLIX_SETTINGS_DIR="$other/settings")

    "${as_other[@]}" "$other/OrvanePlix" & other_pid=$!
    wait_for_windows 2 || fail "the other account's start opened no window"
    "${as_other[@]}" timeout 20 "$other/OrvanePlix" || fail "the other account's second start ended with $?"
    sleep 0.5
    count=$(windows_titled | wc -l)
    [ "$count" = "2" ] || fail "$count windows after the other account's second start"

    other_window=$(windows_titled | grep -vx "$window" | head -1)
    active=$(xdotool getactivewindow 2>/dev/null || echo none)
    [ "$active" = "$other_window" ] || fail "the other account's window did not come to the front (active: $active)"

    # Ended as the system asks a program to quit. (A key typed into that window could stay
    # held down when the window goes, and repeat into the user's window.)
    kill -INT "$other_pid"
    ends_soon "$other_pid" || fail "the other account's program did not quit when asked"
    wait "$other_pid" || fail "the other account's program ended with $?"
    other_pid=""
fi

# A second start opens no second window, ends quietly, writes no settings and brings the first
# one back, whatever its environment.
second_start_raises() {   # what, then the command that starts the program
    local what=$1; shift
    xdotool windowminimize "$window"
    sleep 0.5
    # A FIFO at its settings file would hang a start that wrote settings.
    rm -rf "$work/second"
    mkdir -p "$work/second/VelkAudioWorks/ORV"
    mkfifo "$work/second/VelkAudioWorks/ORV/ORV.conf"
    ORVANE_PLIX_SETTINGS_DIR="$work/second" timeout 20 "$@" > "$work/second.out" \
        || fail "the second start ($what) ended with $?"
    sleep 0.5
    count=$(windows_titled | wc -l)
    [ "$count" = "1" ] || fail "$count windows after the second start ($what)"
    [ -p "$work/second/VelkAudioWorks/ORV/ORV.conf" ] && [ "$(find "$work/second" -mindepth 1 | wc -l)" = "3" ] \
        || fail "the second start ($what) wrote settings of its own: $(find "$work/second" -mindepth 1)"
    active=$(xdotool getactivewindow 2>/dev/null || echo none)
    [ "$active" = "$window" ] || fail "the running window did not come to the front on the second start ($what) (active: $active)"
}

unwritable="$work/unwritable"
mkdir -m 0500 "$unwritable"
second_start_raises "the same environment" "$program"
second_start_raises "no runtime folder" env -u XDG_RUNTIME_DIR "$program"
second_start_raises "a runtime folder that does not exist" env XDG_RUNTIME_DIR="$work/missing" "$program"
second_start_raises "a runtime folder with a short path" env XDG_RUNTIME_DIR="$work/runtime" "$program"
second_start_raises "home is / and no runtime folder" env -u XDG_RUNTIME_DIR HOME=/ "$program"
second_start_raises "no home and no runtime folder" env -u XDG_RUNTIME_DIR -u HOME "$program"
second_start_raises "an unwritable home and no runtime folder" env -u XDG_RUNTIME_DIR HOME="$unwritable" "$program"

# Asking the running one to come forward needs no display: this start never connects to one.
second_start_raises "a display that counts connections" "$display_watch" "$program"
grep -qx "display connections: 0" "$work/second.out" || fail "the second start connected to the display: $(cat "$work/second.out")"

# A start that waits for a stopped editor ends at once on Ctrl+C, as a shell reports a program
# ended by it (status 130), not at the time limit (status 1); once continued, the editor drops
# the request its sender took back: its window stays minimised.
queued_requests() {   # the connections waiting in the editor's queue (ss: Recv-Q of a listener)
    ss -xlH | awk -v name="@orvane-plix.$(id -u).$ORVANE_PLIX_TEST_INSTANCE_SUFFIX" '$5 == name { print $3 }'
}
xdotool windowminimize "$window"
sleep 0.5
kill -STOP "$app_pid"
ORVANE_PLIX_SETTINGS_DIR="$work/second" "$program" > "$work/waiting.out" 2>&1 & waiting_pid=$!
for _ in $(seq 1 100); do
    [ "$(queued_requests)" = "1" ] && break
    sleep 0.1
done
[ "$(queued_requests)" = "1" ] || fail "the second start's request did not reach the stopped editor"
kill -INT "$waiting_pid"
status=0
wait "$waiting_pid" || status=$?
waiting_pid=""
[ "$status" = "130" ] || fail "Ctrl+C ended the waiting start with status $status: $(cat "$work/waiting.out")"
kill -CONT "$app_pid"
for _ in $(seq 1 100); do
    [ "$(queued_requests)" = "0" ] && break
    sleep 0.1
done
sleep 1
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the editor came to the front for a start that had ended"
second_start_raises "the editor stopped and continued" "$program"

# Without a display, or on a screen JUCE cannot draw on (8 bits), a first start says so in one
# line and ends with status 1, instead of crashing or running on without a window.
no_window_start() {   # what, then the command that starts the program
    local what=$1; shift
    status=0
    ORVANE_PLIX_TEST_INSTANCE_SUFFIX="$ORVANE_PLIX_TEST_INSTANCE_SUFFIX-no-window" ORVANE_PLIX_SETTINGS_DIR="$work/no-window" \
        timeout 20 "$@" > "$work/no-window.out" 2>&1 || status=$?
    [ "$status" = "1" ] || fail "a start with $what ended with status $status: $(cat "$work/no-window.out")"
    grep -q "^Orvane Plix: .*; the editor cannot open its window\.$" "$work/no-window.out" \
        || fail "a start with $what did not say why: $(cat "$work/no-window.out")"
}
no_window_start "no display" env DISPLAY=:9999 "$program"
no_window_start "an 8-bit screen" xvfb-run -a -s "-screen 0 640x480x8" "$program"

# Under a file-size limit of 1 KiB (a mapping is about 3 KB), a save fails with its box and the
# editor runs on; nothing is left beside the file it would have written. This editor (an instance
# of its own) starts with the system's default for the limit's signal, which ends a process,
# whatever this script was given. Keys that close a window are let go of apart, with the window
# gone: xdotool would leave them held down, repeating into the next window.
limited="$work/limited"
mkdir "$limited"
(cd "$limited" && ulimit -f 1 \
    && ORVANE_PLIX_TEST_INSTANCE_SUFFIX="$ORVANE_PLIX_TEST_INSTANCE_SUFFIX-limited" ORVANE_PLIX_SETTINGS_DIR="$limited/settings" \
       exec env --default-signal=XFSZ "$program" > "$work/limited.out" 2>&1) & limited_pid=$!
wait_for_windows 2 || fail "no second window titled '$title' under a file-size limit"
limited_window=$(windows_titled | grep -vx "$window" | head -1)
sleep 0.5

shown_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

shown_soon() {   # title, a window to leave out; prints the window shown under that title
    for _ in $(seq 1 50); do
        found=$(shown_named "$1" | grep -vx "$2" | head -1 || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

press_closing() {   # window, key
    xdotool keydown --window "$1" "$2" 2>/dev/null || true
    xdotool keyup "$2"
}

for _ in 1 2 3; do
    xdotool mousemove --window "$limited_window" 802 441 click 1   # "Save File"
    shown_soon "Save Mapping" none > /dev/null && break
done
sleep 0.5                                  # (the first window shown may be replaced)
chooser=$(shown_named "Save Mapping" | head -1)
[ -n "$chooser" ] || fail "Save File opened no file dialog"
chooser_height=$(xdotool getwindowgeometry "$chooser" | sed -n 's/.*Geometry: [0-9]*x//p')
xdotool mousemove --window "$chooser" 300 $((chooser_height - 64)) click 1   # its file name field
sleep 0.3
xdotool type --window "$chooser" "song"   # in the working folder; saved as "song.plix"
press_closing "$chooser" Return
box=$(shown_soon "Save Mapping" "$chooser") || true
kill -0 "$limited_pid" 2>/dev/null || { status=0; wait "$limited_pid" || status=$?; fail "a save past the file-size limit ended the program with status $status"; }
[ -n "$box" ] || fail "a save past the file-size limit showed no box"
[ "$(find "$limited" -mindepth 1 -maxdepth 1 | wc -l)" = "0" ] || fail "a save past the file-size limit left $(ls -A "$limited")"
press_closing "$box" Return
for _ in $(seq 1 50); do
    [ -z "$(shown_named "Save Mapping")" ] && break
    sleep 0.1
done
[ -z "$(shown_named "Save Mapping")" ] || fail "the box of a save past the file-size limit stayed"
kill -0 "$limited_pid" 2>/dev/null || fail "the editor ended when the box of a save past the file-size limit was closed"

# Quit as the system asks (the settings are written then, well under the limit).
kill -INT "$limited_pid"
ends_soon "$limited_pid" || fail "the program under a file-size limit did not quit when asked"
status=0
wait "$limited_pid" || status=$?
limited_pid=""
[ "$status" = "0" ] || fail "the program under a file-size limit ended with status $status"
[ -z "$(find "$limited" -name '.orvane-plix-*')" ] || fail "hidden files left: $(find "$limited" -name '.orvane-plix-*')"

# Escape quits at once with status 0 and writes the settings.
# (The window may be gone before the key's release reaches it, which xdotool reports.)
xdotool key --window "$window" Escape 2>/dev/null || true
ends_soon "$app_pid" || fail "Escape did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = "0" ] || fail "the program ended with status $status"
[ -s "$work/settings/VelkAudioWorks/ORV/ORV.conf" ] || fail "no settings file in the temporary folder"

echo "end to end: all checks passed"
