/*
 * Tests the wizard's dialog with simulated MIDI and no unit or catalogue. The tests cover the
 * title and the buttons enabled at opening, the warning box shown before opening, close requests
 * refused while busy or in auto mode, and a close held until a running step has returned. They
 * also cover the reset frames sent to units in upgrade mode on close, and keys passed through the
 * window to the wizard. Each test drives the dialog with a ModalScript and reads what it recorded
 * once runFirmwareUpgrader returns.
 */
#include "ModalScript.h"
#include "support/SimulatedMidi.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgradeComponent;

    // Returns nullptr when the component is not a dialog or its content is not the wizard, so
    // steps use it to test whether the wizard is the top window.
    Wizard* wizardIn (juce::Component& window)
    {
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (&window))
            return dynamic_cast<Wizard*> (dialog->getContentComponent());

        return nullptr;
    }

    class WizardWindow : public testing::Test
    {
    protected:
        // Only autoMode and repeatMode are cleared here; the other static flags are left
        // untouched.
        WizardWindow()
        {
            Wizard::autoMode = false;
            Wizard::repeatMode = false;
        }

        SimulatedMidiSystem midi;
        ModalScript script;
    };

    TEST_F (WizardWindow, OpensWithItsTitleAndClosesFromTheCloseButton)
    {
        juce::String title;
        int enabledButtons = -1;

        script.onWindow ("Firmware Upgrade", [&] (juce::Component& window)
        {
            title = window.getName();
            enabledButtons = 0;

            // Counts the enabled buttons over all numSteps; at opening exactly one is expected.
            for (int i = 0; i < Wizard::numSteps; ++i)
                enabledButtons += wizardIn (window)->getStepButton (i).isEnabled() ? 1 : 0;

            dynamic_cast<juce::DialogWindow&> (window).closeButtonPressed();
        });

        // Set to 99 before the run, so reading 0 afterwards shows the upgrader assigned it.
        Wizard::osGeneration = 99;
        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);
        EXPECT_TRUE (script.isDone());
        EXPECT_EQ (title, "Firmware Upgrade");
        EXPECT_EQ (Wizard::osGeneration, 0); // not Windows: no upload pacing
        EXPECT_EQ (enabledButtons, 1);
    }

    TEST_F (WizardWindow, CancelledWarningOpensNoWizard)
    {
        script.answerBox ("Cancel");

        // With the third argument true, the warning box comes first; answering it "Cancel" opens
        // no wizard and returns 0.
        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, true, true), 0);
        ASSERT_EQ (script.boxes.size(), 1);
        // Boxes are recorded as "title|message", so the title is checked together with the start
        // of the text.
        EXPECT_TRUE (script.boxes[0].startsWith ("Firmware Upgrader about to start|\n* IMPORTANT WARNING! *"));
        EXPECT_TRUE (script.boxes[0].endsWith ("- Do not touch device during firmware update"));
    }

    TEST_F (WizardWindow, ConfirmedWarningOpensTheWizard)
    {
        auto opened = false;
        script.answerBox ("OK").onWindow ("Firmware Upgrade", [&] (juce::Component& window)
        {
            opened = wizardIn (window) != nullptr;
            dynamic_cast<juce::DialogWindow&> (window).closeButtonPressed();
        });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, true, true), 0);
        EXPECT_TRUE (opened);
    }
}

namespace
{
    void pressCloseButton (juce::Component& window)
    {
        dynamic_cast<juce::DialogWindow&> (window).closeButtonPressed();
    }

    TEST_F (WizardWindow, CloseRequestsAreIgnoredWhileBusyOrInAutoMode)
    {
        script.onWindow ("Firmware Upgrade", [] (juce::Component& window)
        {
            // Each flag is set only around its own close request and then cleared, so the later
            // step can close the window normally.
            Wizard::busy = true;
            pressCloseButton (window);
            Wizard::busy = false;

            Wizard::autoMode = true;
            pressCloseButton (window);
            Wizard::autoMode = false;
        })
        .then ([] (juce::Component& top)
        {
            // Still open after both refused requests.
            if (wizardIn (top) == nullptr)
                return false;

            pressCloseButton (top);
            return true;
        });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);
        EXPECT_TRUE (script.isDone());
        EXPECT_FALSE (script.timedOut());
    }

    TEST_F (WizardWindow, ACloseDuringARunningStepWaitsUntilTheStepHasReturned)
    {
        // Upgrade without an open unit fails at once with a box, then waits 300 + 600 ms in
        // nested message loops; the window is closed while the box shows.
        juce::Component::SafePointer<Wizard> wizard;
        auto aliveAfterBox = false, visibleAfterBox = false;
        auto stepAtClose = 0;

        script.onWindow ("Firmware Upgrade", [&] (juce::Component& window)
        {
            wizard = wizardIn (window);
            // Starting from step 3, button 4 is clicked. With no MIDI input open, this step fails
            // with an error box.
            wizard->setStep (3);
            wizard->getStepButton (4).triggerClick();
        })
        .then ([&] (juce::Component& top)
        {
            if (dynamic_cast<juce::AlertWindow*> (&top) == nullptr)
                return false;

            // The close is pressed on the wizard's dialog while the alert box is on top, that is,
            // while the step is still running.
            pressCloseButton (*wizard->findParentComponentOfClass<juce::DialogWindow>());
            return true;
        })
        .answerBox()
        .then ([&] (juce::Component&)
        {
            // Back in the step's waits: the wizard must still be there.
            aliveAfterBox = wizard != nullptr;
            visibleAfterBox = aliveAfterBox && wizard->isShowing();
            // -99 marks a wizard that was already gone.
            stepAtClose = wizard != nullptr ? wizard->getCurrentStep() : -99;
            return true;
        });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);
        EXPECT_FALSE (script.timedOut());
        ASSERT_EQ (script.boxes.size(), 1);
        EXPECT_EQ (script.boxes[0], "Firmware Upgrade Error|No MIDI input device is open");
        EXPECT_TRUE (aliveAfterBox);
        EXPECT_TRUE (visibleAfterBox);
        EXPECT_EQ (stepAtClose, 3);
        // The SafePointer is null by now, so the wizard was destroyed once the step had returned.
        EXPECT_EQ (wizard, nullptr);
    }

    TEST_F (WizardWindow, ClosingTellsUnitsInUpgradeModeToRestart)
    {
        midi.addOutput ("Velk firmware upgrade 1");
        script.onWindow ("Firmware Upgrade", [] (juce::Component& window) { pressCloseButton (window); });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);

        const auto sent = midi.recordedOn ("Velk firmware upgrade 1");
        ASSERT_EQ (sent.size(), 1u + 17u); // the sync message and the reset frame
        // The first message, the sync, is three bytes long.
        EXPECT_EQ (sent.front().message.getRawDataSize(), 3);
    }

    TEST_F (WizardWindow, KeysThroughTheWindowReachTheWizardAlsoWhileItsButtonsAreDisabled)
    {
        // At opening nothing inside the wizard has the focus; during Connect's wait for a MIDI
        // input the clicked button is disabled and gives its focus away. A key that passes through
        // the wizard on its way up from a focused button acts once.
        auto anyProductAfterO = true, abortedAfterEscape = false, anyProductAfterSecondO = false;

        script.onWindow ("Firmware Upgrade", [&] (juce::Component& window)
        {
            // The key goes to the window's peer with nothing in the wizard focused. The
            // expectation shows it does not turn on anyProductMode.
            window.getPeer()->handleKeyPress (juce::KeyPress ('o'));
            anyProductAfterO = Wizard::anyProductMode;

            auto& connect = wizardIn (window)->getStepButton (0);
            connect.grabKeyboardFocus();
            connect.triggerClick();
        })
        .onWindow ("Firmware Upgrade: (1)", [&] (juce::Component& window)
        {
            // "Firmware Upgrade: (1)" is the window title while Connect waits. Escape there sets
            // abortRequested even though the clicked button is disabled.
            window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            abortedAfterEscape = Wizard::abortRequested;
        })
        .clickInDialog ("Choose Your Velk Device", "Cancel")
        .then ([&] (juce::Component& top)
        {
            auto* window = dynamic_cast<velk::WizardWindow*> (&top);

            // Waits until Connect has returned after its device dialog was cancelled. Then 'o' is
            // sent from a focused button, and this time it switches anyProductMode on.
            if (window == nullptr || window->isStepRunning())
                return false;

            auto& connect = wizardIn (top)->getStepButton (0);
            connect.grabKeyboardFocus();
            top.getPeer()->handleKeyPress (juce::KeyPress ('o'));
            anyProductAfterSecondO = Wizard::anyProductMode;
            pressCloseButton (top);
            return true;
        });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);
        EXPECT_FALSE (script.timedOut());
        EXPECT_FALSE (anyProductAfterO);
        EXPECT_TRUE (abortedAfterEscape);
        EXPECT_TRUE (anyProductAfterSecondO);
    }
}
