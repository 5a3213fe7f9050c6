#include "common/gui/FileChoosing.h"

#include "common/gui/WindowGroup.h"
#include "common/gui/WindowOwner.h"

namespace
{
    /** The first text button with this text at or below `root`. */
    juce::TextButton* findTextButton (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* found = findTextButton (*child, text))
                return found;
        }

        return nullptr;
    }

    /** JUCE's file dialog as the program shows it: the window manager's close cancels it, as its
        Cancel button does (JUCE's dialog ignores it and stays open, blocking the program), and
        its "New Folder" box stays above it and brings the program's windows forward together. */
    class FileDialogBox final : public BringsGroupToFront<juce::FileChooserDialogBox>
    {
    public:
        FileDialogBox (const juce::String& title, juce::FileBrowserComponent& browserToShow)
            : BringsGroupToFront<juce::FileChooserDialogBox> (title, {}, browserToShow, false,
                                                              browserToShow.findColour (juce::AlertWindow::backgroundColourId)),
              browser (browserToShow)
        {
            if (auto* newFolder = findTextButton (*this, "New Folder"))
                newFolder->onClick = [this] { askForNewFolder(); };
        }

        void userTriedToCloseWindow() override
        {
            // Under a box that waits for an answer, the dialog's own buttons cannot be clicked
            // either: the close counts as a click on the dialog.
            if (auto* top = juce::Component::getCurrentlyModalComponent(); top != nullptr && top != this)
                top->inputAttemptWhenModal();
            else
                setVisible (false);     // what Cancel does: the dialog's loop ends with 0
        }

    private:
        /** JUCE's "New Folder" box (the same title, text, field and buttons), as the program's. */
        void askForNewFolder()
        {
            if (! browser.getRoot().isDirectory())
                return;

            auto* box = new BringsGroupToFront<juce::AlertWindow> ("New Folder", "Please enter the name for the folder",
                                                                   juce::MessageBoxIconType::NoIcon, this);
            box->addTextEditor (folderNameField, {}, {}, false);
            box->addButton ("Create Folder", 1, juce::KeyPress (juce::KeyPress::returnKey));
            box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
            keepAboveOwner (*box, this);

            box->enterModalState (true, juce::ModalCallbackFunction::create (
                [dialog = SafePointer<FileDialogBox> (this), asked = SafePointer<juce::AlertWindow> (box)] (int result)
                {
                    if (result != 0 && dialog != nullptr && asked != nullptr)
                        dialog->createFolder (asked->getTextEditorContents (folderNameField));
                }), true);
        }

        void createFolder (const juce::String& typedName)
        {
            const auto name = juce::File::createLegalFileName (typedName);

            if (name.isEmpty())
                return;

            if (! browser.getRoot().getChildFile (name).createDirectory())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "New Folder",
                                                        "Couldn't create the folder!");

            browser.refresh();
        }

        static constexpr const char* folderNameField = "Folder Name";

        juce::FileBrowserComponent& browser;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDialogBox)
    };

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
        FileDialogBox box (title, browser);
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
