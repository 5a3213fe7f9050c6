#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's file choosers: the system's own where it has one, otherwise JUCE's file dialog,
    which stays above the window that opens it as the program's other dialogs do. Each waits for
    the user and gives the chosen file, or an invalid file when the choice is cancelled.
*/
juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns);

/** As `chooseFileToOpen`, for a file to write. It does not ask about an existing file: the
    caller asks about the file it will write, which may not be the name chosen. */
juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns);
