// With the wizard and a box or dialog inside it (or the file dialog and its "New Folder" box)
// open and another application's window over everything, a second start or a click on a
// visible part of the editor or the wizard brings the whole group back: the main window, the
// wizard (or the file dialog) above it, the topmost window above all and holding the keyboard
// focus. Read from the X server itself (XQueryTree, the input focus).

#include "MainWindowFixture.h"
#include "XServer.h"
#include "common/gui/WindowGroup.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    enum class Ask { secondStart, clickEditor, clickWizard };

    const char* describe (Ask ask)
    {
        switch (ask)
        {
            case Ask::secondStart:  return "second start";
            case Ask::clickEditor:  return "click on the editor";
            case Ask::clickWizard:  return "click on the wizard";
        }

        return "";
    }

    /** How a window shows in the orders compared. */
    juce::String labelOf (juce::Component* window)
    {
        if (dynamic_cast<velk::WizardWindow*> (window) != nullptr)
            return "wizard";

        if (dynamic_cast<juce::AlertWindow*> (window) != nullptr)
            return "box";

        if (dynamic_cast<juce::DialogWindow*> (window) != nullptr)
            return "dialog";

        if (dynamic_cast<juce::FileChooserDialogBox*> (window) != nullptr)
            return "file dialog";

        return "editor";
    }

    class GroupToFront : public MainWindowFixture
    {
    protected:
        /** The windows in the order the group must stack, bottom first. */
        static juce::String stackingOf (const std::vector<juce::Component*>& group, xServer::WindowId other)
        {
            const auto stacking = xServer::rootStacking();
            const auto place = [&] (xServer::WindowId window)
            {
                const auto frame = xServer::frameOf (window);
                return (int) (std::find (stacking.begin(), stacking.end(), frame) - stacking.begin());
            };

            std::vector<std::pair<int, juce::String>> placed { { place (other), "other" } };

            for (auto* window : group)
                placed.emplace_back (place (windowManager::windowOf (*window)), labelOf (window));

            std::sort (placed.begin(), placed.end());
            juce::StringArray names;

            for (const auto& entry : placed)
                names.add (entry.second);

            return names.joinIntoString (" < ");
        }

        static juce::String expectedStacking (const std::vector<juce::Component*>& group)
        {
            juce::StringArray names { "other" };

            for (auto* window : group)
                names.add (labelOf (window));

            return names.joinIntoString (" < ");
        }

        /** With `group` shown (bottom first, the top one modal), puts another application's
            window over all but a strip at the left of each window, then for each way of asking
            notes the stacking and whether the top window holds the focus. */
        juce::StringArray askEachWay (const std::vector<juce::Component*>& group, const std::vector<Ask>& asks)
        {
            const auto areaOf = [] (juce::Component* window) { return windowManager::clientArea (windowManager::windowOf (*window)); };
            const auto lowest = areaOf (group.front());
            const auto secondLowest = group.size() > 2 ? areaOf (group[1]) : lowest;

            // The editor shows left of the wizard, the wizard left of the other window.
            const auto left = group.size() > 2 ? secondLowest.getX() + 60 : lowest.getX() + 60;
            xServer::OtherClientWindow other (left, 0, 1280 - left, 1024);

            auto* top = group.back();
            const auto topWindow = windowManager::windowOf (*top);
            const auto expected = expectedStacking (group);
            juce::StringArray outcomes;

            for (auto ask : asks)
            {
                // The other window covers the group, and still does a moment later (on a busy
                // machine the program may still be answering the previous request).
                const auto otherInFront = [&] { return stackingOf (group, other.id()).endsWith ("< other")
                                                       && xServer::isInside (xServer::focusWindow(), other.id()); };

                const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

                while (! otherInFront() && juce::Time::getMillisecondCounter() < giveUpAt)
                {
                    other.activate();
                    dispatchUntil (otherInFront, 2000);
                    dispatchUntil ([] { return false; }, 500);
                }

                EXPECT_TRUE (otherInFront()) << stackingOf (group, other.id());

                if (ask == Ask::secondStart)
                    bringWindowGroupToFront();
                else
                    EXPECT_TRUE (clickOnVisiblePart (ask == Ask::clickEditor ? *group.front() : *group[1])) << describe (ask);

                const auto inFront = [&]
                {
                    return stackingOf (group, other.id()) == expected && xServer::isInside (xServer::focusWindow(), topWindow);
                };

                dispatchUntil (inFront);
                // Settled, not passing by: the order still holds a moment later.
                dispatchUntil ([] { return false; }, 300);

                outcomes.add (juce::String (describe (ask)) + ": " + stackingOf (group, other.id())
                              + (xServer::isInside (xServer::focusWindow(), topWindow) ? ", focus on top" : ", focus elsewhere"));
            }

            return outcomes;
        }

        static juce::StringArray expectedOutcomes (const std::vector<juce::Component*>& group, const std::vector<Ask>& asks)
        {
            juce::StringArray outcomes;

            for (auto ask : asks)
                outcomes.add (juce::String (describe (ask)) + ": " + expectedStacking (group) + ", focus on top");

            return outcomes;
        }

        /** Opens the wizard from the editor, then through `openTop` (called from the message
            loop with the wizard) the window that `isTop` recognises over it; asks each way
            with the three windows shown, then closes the top window with `closeTop` and the
            wizard. */
        void checkWithTheWizardAnd (std::function<void (velk::FirmwareUpgradeComponent&)> openTop,
                                    std::function<bool (juce::Component&)> isTop,
                                    std::function<void (juce::Component&)> closeTop)
        {
            const std::vector<Ask> asks { Ask::secondStart, Ask::clickEditor, Ask::clickWizard };
            juce::StringArray outcomes, expected;
            ModalScript script;

            script.answerBox ("OK")
                  .then ([&] (juce::Component& top)
                  {
                      auto* wizard = dynamic_cast<velk::WizardWindow*> (&top);

                      if (wizard == nullptr || ! isManaged (top))
                          return false;

                      auto* content = dynamic_cast<velk::FirmwareUpgradeComponent*> (wizard->getContentComponent());
                      juce::MessageManager::callAsync ([content, openTop] { openTop (*content); });
                      return true;
                  })
                  .then ([&] (juce::Component& top)
                  {
                      auto* below = juce::ModalComponentManager::getInstance()->getModalComponent (1);

                      if (! isTop (top) || ! isManaged (top) || below == nullptr)
                          return false;

                      // Asked from the message loop, so that the script goes on inside the waits.
                      juce::MessageManager::callAsync ([&, window = &top, wizardWindow = below->getTopLevelComponent()]
                      {
                          const std::vector<juce::Component*> group { mainWindow.get(), wizardWindow, window };
                          expected = expectedOutcomes (group, asks);
                          outcomes = askEachWay (group, asks);
                          closeTop (*window);
                      });
                      return true;
                  })
                  .then (closeWizardWhenIdle());

            commandButton ("Firmware Upgrade").triggerClick();
            EXPECT_TRUE (dispatchUntil ([&] { return script.isDone() && juce::Component::getCurrentlyModalComponent() == nullptr; }, scriptPatienceMs));
            EXPECT_FALSE (script.timedOut());
            EXPECT_EQ (outcomes.joinIntoString ("\n"), expected.joinIntoString ("\n"));
            EXPECT_EQ (outcomes.size(), (int) asks.size());
        }
    };

    TEST_F (GroupToFront, TheWizardsInformationBoxComesBackOnTopOfTheWizardAndTheEditor)
    {
        checkWithTheWizardAnd ([] (velk::FirmwareUpgradeComponent& wizard) { wizard.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)); },
                               [] (juce::Component& top) { return dynamic_cast<juce::AlertWindow*> (&top) != nullptr; },
                               [] (juce::Component& box) { ModalScript::findButton (box, "OK")->triggerClick(); });
    }

    TEST_F (GroupToFront, TheWizardsDeviceDialogComesBackOnTopOfTheWizardAndTheEditor)
    {
        midi.addInput ("Some Keyboard");
        midi.addOutput ("Some Synth");

        checkWithTheWizardAnd ([] (velk::FirmwareUpgradeComponent& wizard) { wizard.getStepButton (0).triggerClick(); },
                               [] (juce::Component& top) { return top.getName() == "Choose Your Velk Device"; },
                               [] (juce::Component& dialog) { ModalScript::findButton (dialog, "Cancel")->triggerClick(); });
    }

    TEST_F (GroupToFront, TheFileDialogsNewFolderBoxComesBackOnTopOfTheDialogAndTheEditor)
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own file dialog is used here";

        const std::vector<Ask> asks { Ask::secondStart, Ask::clickEditor };
        juce::StringArray outcomes, expected;
        ModalScript script;

        script.then ([] (juce::Component& top)
              {
                  auto* newFolder = ModalScript::findButton (top, "New Folder");

                  if (top.getName() != "Save Mapping" || ! isManaged (top) || newFolder == nullptr)
                      return false;

                  newFolder->triggerClick();
                  return true;
              })
              .then ([&] (juce::Component& top)
              {
                  auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent (1);

                  if (top.getName() != "New Folder" || ! isManaged (top) || dialog == nullptr)
                      return false;

                  juce::MessageManager::callAsync ([&, box = &top, dialogWindow = dialog->getTopLevelComponent()]
                  {
                      const std::vector<juce::Component*> group { mainWindow.get(), dialogWindow, box };
                      expected = expectedOutcomes (group, asks);
                      outcomes = askEachWay (group, asks);
                      ModalScript::findButton (*box, "Cancel")->triggerClick();
                  });
                  return true;
              })
              .then (ModalScript::cancelFileChooser());

        commandButton ("Save File").triggerClick();
        EXPECT_TRUE (dispatchUntil ([&] { return script.isDone() && juce::Component::getCurrentlyModalComponent() == nullptr; }, scriptPatienceMs));
        EXPECT_FALSE (script.timedOut());
        EXPECT_EQ (outcomes.joinIntoString ("\n"), expected.joinIntoString ("\n"));
        EXPECT_EQ (outcomes.size(), (int) asks.size());
    }

    TEST_F (GroupToFront, ASecondStartBringsTheEditorAloneToTheFrontWithTheFocus)
    {
        const std::vector<juce::Component*> group { mainWindow.get() };
        const std::vector<Ask> asks { Ask::secondStart };

        // Also when it was minimised.
        mainWindow->setMinimised (true);
        ASSERT_TRUE (dispatchUntil ([this] { return mainWindow->isMinimised(); }));

        EXPECT_EQ (askEachWay (group, asks).joinIntoString ("\n"), expectedOutcomes (group, asks).joinIntoString ("\n"));
    }
}
