#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** What the X server itself says about windows and clients, read over a connection of the
    test's own (so another client, as far as the server and the window manager know).
    Window ids are plain numbers; no X header is needed to use this.
*/
namespace xServer
{
    using WindowId = std::uint64_t;

    /** The top-level windows (the window manager's frames), bottom first, as XQueryTree lists
        the root window's children. */
    std::vector<WindowId> rootStacking();

    /** The child of the root window that holds `window` (its frame under a window manager). */
    WindowId frameOf (WindowId window);

    /** True when the window and every window it lies in are mapped: the server shows it. */
    bool isViewable (WindowId window);

    /** A point of the screen inside the window's client area, at least `margin` pixels from
        its edges, where no shown window stacked above its frame lies: where a click reaches
        it. Searched row by row from the top left; none when it is covered whole. */
    std::optional<std::pair<int, int>> visiblePoint (WindowId window, int margin);

    /** The window that `window` belongs to (WM_TRANSIENT_FOR); 0 when none is set. */
    WindowId transientFor (WindowId window);

    /** Asks the window's client to close it (WM_DELETE_WINDOW), as a window manager's close
        button does. */
    void requestClose (WindowId window);

    /** Sends the window's client an event it ignores. JUCE handles the events waiting on its
        connection only when more arrive: one read off the connection during a request of its
        own (a close request, say) waits until the next, which this supplies, as the pointer
        moving on would. */
    void poke (WindowId window);

    /** The window that has the keyboard focus. */
    WindowId focusWindow();

    /** True when `inner` is `outer` or lies inside it. */
    bool isInside (WindowId inner, WindowId outer);

    /** How many resources of this kind ("COLORMAP", "WINDOW", ...) the client that made
        `anyWindowOfClient` holds in the server (XRes extension); -1 when it cannot tell. */
    int countResources (WindowId anyWindowOfClient, const std::string& kind);

    /** The X server's resident memory in KiB (read from /proc for the display's Xvfb); 0 when
        unknown. */
    long serverMemoryKiB();

    /** A plain window of another application: a client of its own that opens one window. */
    class OtherClientWindow
    {
    public:
        OtherClientWindow (int x, int y, int width, int height);
        ~OtherClientWindow();

        WindowId id() const noexcept { return window; }

        /** Asks the window manager to activate the window, as a click on it or a task bar would:
            it goes above every other window and takes the focus. */
        void activate();

    private:
        void* display = nullptr;
        WindowId window = 0;
    };
}
