// A box shown right after a file chooser has closed, when no window of the program is active,
// still belongs to the window that asked for it.

#include "MainWindowFixture.h"
#include "XServer.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    using BoxOwners = MainWindowFixture;

    TEST_F (BoxOwners, TheFileAlreadyExistsBoxAfterSaveFileBelongsToTheEditorsWindow)
    {
        const juce::TemporaryFile folder;
        ASSERT_TRUE (folder.getFile().createDirectory());
        ASSERT_TRUE (folder.getFile().getChildFile ("mapping.plix").replaceWithText ("<map/>"));

        // A name typed without its extension names the existing file: the box asks first.
        const auto typed = folder.getFile().getChildFile ("mapping").getFullPathName();
        const auto editorWindow = windowManager::windowOf (*mainWindow);
        juce::StringArray owners, expected;

        for (int round = 0; round < 5; ++round)
        {
            ModalScript script;
            script.then ([&] (juce::Component& top)
                  {
                      auto* browser = ModalScript::findDescendant<juce::FileBrowserComponent> (top);

                      if (browser == nullptr || ! isManaged (top))
                          return false;

                      browser->setFileName (typed);
                      ModalScript::findButton (top, "Save")->triggerClick();
                      return true;
                  })
                  .then ([&] (juce::Component& top)
                  {
                      auto* box = dynamic_cast<juce::AlertWindow*> (&top);

                      // Read once the server shows it: the owner is set on the program's connection.
                      if (box == nullptr || box->getName() != "File already exists" || ! isManaged (*box))
                          return false;

                      owners.add (xServer::transientFor (windowManager::windowOf (*box)) == editorWindow ? "editor" : "none");
                      ModalScript::findButton (top, "Cancel")->triggerClick();
                      return true;
                  });

            expected.add ("editor");
            commandButton ("Save File").triggerClick();
            EXPECT_TRUE (dispatchUntil ([&] { return script.isDone() && juce::Component::getCurrentlyModalComponent() == nullptr; }, scriptPatienceMs));
            EXPECT_FALSE (script.timedOut());
        }

        EXPECT_EQ (owners.joinIntoString (" "), expected.joinIntoString (" "));
    }
}
