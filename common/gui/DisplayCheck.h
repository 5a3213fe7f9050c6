#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Why the program's windows cannot show on the display it was started for, as words for the
    user (no display can be opened, or its screen has no colour depth JUCE can draw in); empty
    when they can. Connects to the display when nothing has yet. */
juce::String whyWindowsCannotShow();
