#pragma once

#include "common/gui/WindowGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A dialog window of the program. Its content keeps exactly its own size inside the frame
    (the native title bar or JUCE's own), it cannot be resized, it is centred around a
    component, and it stays above the window it belongs to; a click on a window it blocks brings
    the program's windows forward together. Its close button, and Escape when
    Escape closes it, hide it, which ends its modal state with 0.
*/
class OwnedDialogWindow : public BringsGroupToFront<juce::DialogWindow>
{
public:
    struct Options
    {
        juce::String title;
        /** Centred around this component; without one, as JUCE centres a dialog. */
        juce::Component* centreAround = nullptr;
        /** The window it stays above is this component's window; without one, that of
            `centreAround`, else the window that opens it (`windowOpeningNow`). */
        juce::Component* owner = nullptr;
        bool nativeTitleBar = true;
        bool escapeKeyCloses = true;
        juce::Colour background = juce::Colours::lightgrey;
    };

    /** The window is on the desktop, hidden; `content` is deleted with it when it is owned. */
    OwnedDialogWindow (const Options& options, juce::Component* content, bool ownsContent);
    ~OwnedDialogWindow() override;

    void closeButtonPressed() override;

    /** Runs content kept by the caller in a modal dialog; the modal result. */
    static int runModal (const Options& options, juce::Component& content);

    /** Shows content in a modal dialog that does not block; the dialog deletes itself and
        the content when it closes. */
    static void launchAsync (const Options& options, std::unique_ptr<juce::Component> content);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedDialogWindow)
};
