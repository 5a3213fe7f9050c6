#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tells the window manager that `window` (a top-level window) belongs to the top-level window
    of `owner`, which keeps it above that window whatever the user clicks (on X11 the window
    becomes a transient of its owner). Call it once the window has its native window and
    before it is shown; without a native window, an owner or X it does nothing. */
void keepAboveOwner (juce::Component& window, juce::Component* owner);

/** The window that a box or dialog opened now belongs to: the topmost modal window, or the
    active window when none is modal. */
juce::Component* windowOpeningNow();
