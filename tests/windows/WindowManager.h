#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What the window manager reports about the program's windows, and the pointer moved and
    clicked as a user moves it, through the X tools a user has (xprop, xwininfo, xdotool).
    Window ids are those of the client windows, which the manager reparents into its frames.
*/
namespace windowManager
{
    using WindowId = juce::uint64;

    /** A window manager runs on this display (it announces itself on the root window). */
    bool isRunning();

    /** The managed windows, bottom first, as the manager reports them (_NET_CLIENT_LIST_STACKING). */
    std::vector<WindowId> stackingOrder();

    /** The X window of the component's top-level window; 0 when it has none. */
    WindowId windowOf (juce::Component& component);

    /** True once the manager has taken the window into its list. */
    bool manages (WindowId window);

    /** The window's client area on the screen (inside the manager's frame), as xwininfo reads it. */
    juce::Rectangle<int> clientArea (WindowId window);

    /** Moves the pointer there; with `click`, presses and releases the first button there. */
    void movePointerTo (juce::Point<int> screenPosition, bool click = false);
}
