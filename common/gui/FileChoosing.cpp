#include "common/gui/FileChoosing.h"

#include "common/gui/WindowGroup.h"
#include "common/gui/WindowOwner.h"

namespace
{
    juce::File choose (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags)
    {
        const auto isSave = (flags & juce::FileBrowserComponent::saveMode) != 0;

        if (juce::FileChooser::isPlatformDialogAvailable())
        {
            juce::FileChooser chooser (title, start, patterns, true, false, nullptr);
            const auto chosen = isSave ? chooser.browseForFileToSave (false) : chooser.browseForFileToOpen();
            return chosen ? chooser.getResult() : juce::File();
        }

        // JUCE's own dialog, made as JUCE's file chooser makes it, but marked as belonging to the
        // window that opens it before it shows, and bringing the program's windows forward
        // together when a window it blocks is clicked. Neither dialog asks about replacing a file.
        juce::WildcardFileFilter filter (patterns, {}, {});
        juce::FileBrowserComponent browser (flags, start, &filter, nullptr);
        BringsGroupToFront<juce::FileChooserDialogBox> box (title, {}, browser, false,
                                                            browser.findColour (juce::AlertWindow::backgroundColourId));
        keepAboveOwner (box, windowOpeningNow());

        return box.show() ? browser.getSelectedFile (0) : juce::File();
    }
}

juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return choose (title, start, patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return choose (title, start, patterns, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
}
