# Starts openbox on $DISPLAY and returns once it manages the display, for the scripts that run
# programs under a window manager (sourced). Sets wm_pid; the caller ends the manager.
# The manager is ready once it has published its list of managed windows, which it does at the
# end of its start. On a busy machine that can take a while, so this waits for that answer, or
# for the manager to end, and then shows what it said.
start_window_manager() {
    local log deadline=$((SECONDS + 300))
    log=$(mktemp)
    openbox --sm-disable >"$log" 2>&1 & wm_pid=$!

    until [[ $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) == *"window id"* ]]; do
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            echo "openbox ended before it managed the display:" >&2
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox did not manage the display within 300 s" >&2
            rm -f "$log"
            return 1
        fi
        sleep 0.05
    done

    rm -f "$log"
}
