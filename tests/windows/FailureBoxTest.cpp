// A save or a load that fails says so in a box over the editor's window.

#include "MainWindowFixture.h"
#include "XServer.h"

#include "support/ScopedFileSizeLimit.h"
#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    using FailureBoxes = MainWindowFixture;

    TEST_F (FailureBoxes, ASaveToAFullDiskAndALoadOfNoMappingEachShowABoxOverTheEditor)
    {
        const juce::TemporaryFile folder;
        ASSERT_TRUE (folder.getFile().createDirectory());
        const auto junk = folder.getFile().getChildFile ("junk.plix");
        ASSERT_TRUE (junk.replaceWithText ("not a mapping"));

        // fullDisk caps the file size for that case's duration, so the save fails partway.
        struct Case { const char* command; juce::File file; const char* button; bool fullDisk; };

        // The save targets a file that does not exist yet; the load reads a file whose text is no
        // mapping.
        const Case cases[] = {
            { "Save File", folder.getFile().getChildFile ("song.plix"), "Save", true },
            { "Load File", junk, "Open", false },
        };

        const auto editorWindow = windowManager::windowOf (*mainWindow);
        juce::StringArray shown;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.command);
            ModalScript script;
            // First step: once the file browser is up and managed, type the case's file and press
            // its button; second step: wait for the failure box.
            script.then ([&] (juce::Component& top)
                  {
                      auto* browser = ModalScript::findDescendant<juce::FileBrowserComponent> (top);

                      if (browser == nullptr || ! isManaged (top))
                          return false;

                      browser->setFileName (c.file.getFullPathName());
                      ModalScript::findButton (top, c.button)->triggerClick();
                      return true;
                  })
                  .then ([&] (juce::Component& top)
                  {
                      auto* box = dynamic_cast<juce::AlertWindow*> (&top);

                      // Shown by the window manager, over the editor's window.
                      if (box == nullptr || box->getPeer() == nullptr || ! isManaged (*box))
                          return false;

                      // describeBox gives the box's text; the suffix is added only when the box is
                      // transient for the editor's window, so a box with no owner shows up as a
                      // mismatch.
                      shown.add (ModalScript::describeBox (*box)
                                 + (xServer::transientFor (windowManager::windowOf (*box)) == editorWindow ? " (over the editor)" : ""));
                      ModalScript::findButton (top, "OK")->triggerClick();
                      return true;
                  });

            // A mapping is about 3 KB: the disk is full long before its end.
            std::optional<ScopedFileSizeLimit> fullDisk;

            // A limit of 1000 bytes is below a mapping's size; being held in an optional, it ends
            // with this loop pass, so the load case runs without it.
            if (c.fullDisk)
                fullDisk.emplace (1000);

            commandButton (c.command).triggerClick();
            // Both the script and every modal component must be finished before the next case
            // starts.
            EXPECT_TRUE (dispatchUntil ([&] { return script.isDone() && juce::Component::getCurrentlyModalComponent() == nullptr; }, scriptPatienceMs));
            EXPECT_FALSE (script.timedOut());
        }

        // The lines come in case order: save first, then load.
        EXPECT_EQ (shown.joinIntoString ("\n"), "Save Mapping|Failed to write mapping file (over the editor)\n"
                                                 "Load Mapping|Could not load mapping data (over the editor)");
        // The failed save must leave no file behind.
        EXPECT_FALSE (cases[0].file.exists());
    }
}
