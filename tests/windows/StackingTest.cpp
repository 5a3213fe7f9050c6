// Boxes and dialogs stay in front of the window that opened them when the user clicks the
// windows behind them, as the window manager reports the stacking order.

#include "MainWindowFixture.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    /** How a window shows up in the orders compared: its kind and title. */
    juce::String describe (juce::Component& window, juce::Component& mainWindow)
    {
        if (&window == &mainWindow)
            return "main window";

        const auto kind = dynamic_cast<juce::AlertWindow*> (&window) != nullptr ? "box" : "dialog";
        return kind + juce::String (" \"") + window.getName() + "\"";
    }

    /** The windows, bottom first, in the order the window manager stacks them. */
    juce::String stackedOrder (const std::vector<juce::Component*>& windows, juce::Component& mainWindow)
    {
        const auto stacking = windowManager::stackingOrder();
        std::vector<std::pair<size_t, juce::String>> placed;

        for (auto* window : windows)
        {
            const auto where = std::find (stacking.begin(), stacking.end(), windowManager::windowOf (*window));
            placed.emplace_back ((size_t) (where - stacking.begin()), describe (*window, mainWindow));
        }

        std::sort (placed.begin(), placed.end());
        juce::StringArray names;

        for (const auto& entry : placed)
            names.add (entry.second);

        return names.joinIntoString (" < ");
    }

    class Stacking : public MainWindowFixture
    {
    protected:
        /** Script steps: once `isTarget` holds for the topmost modal window and the manager shows
            it, the user clicks each window behind it where the windows above leave it visible,
            its opener first and the main window last, pausing after each click. Once the
            program has handled the last click and the stacking is `expected` (or the time for
            it is over), and still a pause later, the stacking order is noted in `orders`. */
        void clickBehindAndNoteOrder (std::function<bool (juce::Component&)> isTarget, const juce::String& expected)
        {
            auto state = std::make_shared<ClickRound>();

            script.then ([this, isTarget, state] (juce::Component& top)
            {
                if (! isTarget (top) || ! isManaged (top))
                    return false;

                // The modal windows from the top down, then the main window under them all.
                auto& manager = *juce::ModalComponentManager::getInstance();

                for (int i = 0; i < manager.getNumModalComponents(); ++i)
                    state->windows.push_back (manager.getModalComponent (i)->getTopLevelComponent());

                state->windows.push_back (mainWindow.get());
                return true;
            })
            .then ([this, state] (juce::Component&)
            {
                const auto now = juce::Time::getMillisecondCounter();

                if (now < state->nextAction)
                    return false;

                if (++state->clicked < state->windows.size())
                {
                    // A window the others cover whole is one the user cannot click.
                    clickOnVisiblePart (*state->windows[state->clicked]);

                    state->nextAction = juce::Time::getMillisecondCounter() + pauseAfterClickMs;
                    return false;
                }

                return true;
            })
            .then ([this, state, expected] (juce::Component&)
            {
                // The program and the window manager may still be restacking on a busy machine.
                const auto deadline = state->nextAction + (juce::uint32) patienceMs;
                const auto now = juce::Time::getMillisecondCounter();

                if (stackedOrder (state->windows, *mainWindow) != expected && now < deadline)
                    return false;

                if (! state->settling)
                {
                    state->settling = true;
                    state->nextAction = now + pauseAfterClickMs;
                }

                // Settled, not passing by: the order a pause later is the one noted.
                if (now < state->nextAction)
                    return false;

                orders.add (stackedOrder (state->windows, *mainWindow));
                return true;
            });
        }

        /** Closes the wizard once its steps have returned, then plays the script from the
            editor's "Firmware Upgrade" button on. */
        void closeTheWizardAndRunFromTheEditor()
        {
            script.then (closeWizardWhenIdle());

            commandButton ("Firmware Upgrade").triggerClick();
            EXPECT_TRUE (dispatchUntil ([this] { return script.isDone(); }, scriptPatienceMs));
            EXPECT_FALSE (script.timedOut());
        }

        static bool isWizard (juce::Component& window)
        {
            return dynamic_cast<velk::WizardWindow*> (&window) != nullptr;
        }

        static bool isBoxSaying (juce::Component& window, const juce::String& text)
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (&window);
            return box != nullptr && box->getDescription().contains (text);
        }

        static constexpr juce::uint32 pauseAfterClickMs = 700;

        struct ClickRound
        {
            std::vector<juce::Component*> windows;   // the target first, the main window last
            size_t clicked = 0;                      // the target itself is not clicked
            juce::uint32 nextAction = 0;
            bool settling = false;
        };

        ModalScript script;
        /** The stacking orders noted, bottom first. */
        juce::StringArray orders;
    };

    TEST_F (Stacking, TheWizardsBoxesAndDialogsStayAboveItAndItAboveTheMainWindow)
    {
        midi.addInput ("Some Keyboard");
        midi.addOutput ("Some Synth");

        const juce::String warningOrder = "main window < box \"Firmware Upgrader about to start\"";
        const juce::String deviceDialogOrder = "main window < dialog \"Firmware Upgrade\" < dialog \"Choose Your Velk Device\"";
        const juce::String refusalOrder = "main window < dialog \"Firmware Upgrade\" < box \"Firmware Upgrade\"";

        // The warning before the wizard, then the wizard's device dialog and its refusal box.
        clickBehindAndNoteOrder ([] (juce::Component& top) { return isBoxSaying (top, "IMPORTANT WARNING"); }, warningOrder);
        script.answerBox ("OK")
              .then ([] (juce::Component& top)
              {
                  if (! isWizard (top))
                      return false;

                  dynamic_cast<velk::FirmwareUpgradeComponent*> (dynamic_cast<juce::DialogWindow&> (top).getContentComponent())
                      ->getStepButton (0).triggerClick();
                  return true;
              });

        clickBehindAndNoteOrder ([] (juce::Component& top) { return top.getName() == "Choose Your Velk Device"; }, deviceDialogOrder);
        script.then ([] (juce::Component& top)
        {
            auto* box = ModalScript::findDescendant<juce::ComboBox> (top);

            if (top.getName() != "Choose Your Velk Device" || box == nullptr)
                return false;

            box->setText ("Some Synth", juce::sendNotificationSync);
            ModalScript::findButton (top, "OK")->triggerClick();
            return true;
        });

        clickBehindAndNoteOrder ([] (juce::Component& top)
        {
            return isBoxSaying (top, "This device is not able to be upgraded by this software.");
        }, refusalOrder);
        script.answerBox ("OK");
        closeTheWizardAndRunFromTheEditor();

        ASSERT_EQ (orders.size(), 3);
        EXPECT_EQ (orders[0], warningOrder);
        EXPECT_EQ (orders[1], deviceDialogOrder);
        EXPECT_EQ (orders[2], refusalOrder);
    }

    TEST_F (Stacking, TheWizardsFileChooserStaysAboveIt)
    {
        script.answerBox ("OK")
              .then ([] (juce::Component& top)
              {
                  if (! isWizard (top))
                      return false;

                  // Manual mode: step 4 asks for a local file.
                  auto* wizard = dynamic_cast<velk::FirmwareUpgradeComponent*> (dynamic_cast<juce::DialogWindow&> (top).getContentComponent());
                  wizard->keyPressed (juce::KeyPress ('m'));
                  wizard->setStep (2);
                  wizard->getStepButton (3).triggerClick();
                  return true;
              });

        const juce::String chooserOrder = "main window < dialog \"Firmware Upgrade [M]\" < dialog \"Choose The Firmware File\"";
        clickBehindAndNoteOrder ([] (juce::Component& top) { return top.getName() == "Choose The Firmware File"; }, chooserOrder);
        script.then (ModalScript::cancelFileChooser());
        closeTheWizardAndRunFromTheEditor();

        ASSERT_EQ (orders.size(), 1);
        EXPECT_EQ (orders[0], chooserOrder);
    }
}
