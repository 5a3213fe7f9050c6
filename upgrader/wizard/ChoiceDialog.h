#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk
{

/** The layout the choice dialogs share: the box across the middle, OK and Cancel bottom right. */
void layOutChoiceDialog (juce::Component& dialog, juce::ComboBox& box, juce::Button& ok, juce::Button& cancel);

/** Ends the enclosing dialog window's modal loop with the result. */
void endChoiceDialog (juce::Component& content, int result);

/** Cancel: the enclosing dialog window's close-button handling (ends its modal loop with 0). */
void cancelChoiceDialog (juce::Component& content);

/** Runs dialog content (kept by the caller) modally in a dialog window titled `title` with the
    native title bar, centred around `around` and kept above its window; Escape closes it.
    Returns the modal result. */
int runChoiceDialog (juce::Component& content, const juce::String& title, juce::Component* around);

} // namespace velk
