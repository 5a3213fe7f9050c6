#include "ModalScript.h"
#include "support/SimulatedMidi.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgradeComponent;

    Wizard* wizardIn (juce::Component& window)
    {
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (&window))
            return dynamic_cast<Wizard*> (dialog->getContentComponent());

        return nullptr;
    }

    class WizardWindow : public testing::Test
    {
    protected:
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

            for (int i = 0; i < Wizard::numSteps; ++i)
                enabledButtons += wizardIn (window)->getStepButton (i).isEnabled() ? 1 : 0;

            dynamic_cast<juce::DialogWindow&> (window).closeButtonPressed();
        });

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, false, true), 0);
        EXPECT_TRUE (script.isDone());
        EXPECT_EQ (title, "Firmware Upgrade");
        EXPECT_EQ (enabledButtons, 1);
    }

    TEST_F (WizardWindow, CancelledWarningOpensNoWizard)
    {
        script.answerBox ("Cancel");

        EXPECT_EQ (velk::runFirmwareUpgrader (101, nullptr, true, true), 0);
        ASSERT_EQ (script.boxes.size(), 1);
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
