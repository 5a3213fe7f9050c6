/*
 * Tests the firmware upgrade wizard component: its layout, the buttons enabled at each step, the
 * progress value, its status and title texts, and its key commands. The wizard keeps its modes and
 * run count in static members shared by every instance, so resetFlags runs before and after each
 * test. The fixture shows the wizard as unowned content of a non-modal DialogWindow, because the
 * title texts go to that window's name, which the test can read.
 */
#include "ModalScript.h"
#include "support/SimulatedMidi.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardTexts.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgradeComponent;

    /** Puts the mode flags back as a fresh program has them. */
    void resetFlags()
    {
        // Clears each static flag and the run count, so no test inherits another's modes.
        Wizard::autoMode = Wizard::repeatMode = Wizard::testMode = Wizard::abortRequested = Wizard::busy = false;
        Wizard::anyProductMode = false;
        Wizard::runCount = 0;
    }

    juce::Label* findLabel (juce::Component& parent, const juce::String& text)
    {
        // Looks only at direct children and needs an exact text match; nested labels are not
        // found.
        for (auto* child : parent.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                if (label->getText() == text)
                    return label;

        return nullptr;
    }

    /** A wizard in a plain dialog window (not modal), so that its titles can be read. */
    class WizardComponent : public testing::Test
    {
    protected:
        WizardComponent()
        {
            resetFlags();
            // Non-owned, so the window never deletes the wizard. The unique_ptr keeps ownership.
            window.setContentNonOwned (wizard.get(), true);
        }

        ~WizardComponent() override
        {
            // The content is cleared before the wizard is destroyed, so the window never holds a
            // pointer to a deleted component.
            window.clearContentComponent();
            wizard.reset();
            resetFlags();
        }

        int enabledButtons()
        {
            int count = 0;

            // Counts over every step button; the step tests compare this count with the number of
            // leading buttons expected enabled.
            for (int i = 0; i < Wizard::numSteps; ++i)
                count += wizard->getStepButton (i).isEnabled() ? 1 : 0;

            return count;
        }

        bool press (int keyCode)
        {
            // Calls keyPressed directly and returns its result. The key tests expect false even
            // for the keys that change a flag.
            return wizard->keyPressed (juce::KeyPress (keyCode));
        }

        juce::String title() const    { return window.getName(); }

        SimulatedMidiSystem midi;
        // Declared after `midi`, so the simulated MIDI system exists when the wizard is built. The
        // second argument picks the online wording, as the "Load File" check below shows.
        std::unique_ptr<Wizard> wizard = std::make_unique<Wizard> (101, true);
        juce::DialogWindow window { "Firmware Upgrade", juce::Colours::lightgrey, false, false };
    };

    TEST_F (WizardComponent, OpensAtTheFirstStep)
    {
        EXPECT_EQ (wizard->getWidth(), 514);
        EXPECT_EQ (wizard->getHeight(), 464);
        EXPECT_EQ (wizard->getCurrentStep(), -1);
        EXPECT_EQ (wizard->getProgress(), 0.0);
        EXPECT_EQ (wizard->getStatusText(), "Upgrade Progress");
        EXPECT_EQ (enabledButtons(), 1);
        EXPECT_TRUE (wizard->getStepButton (0).isEnabled());

        const juce::StringArray captions { "Connect", "Erase", "Activate", "Select Version", "Upgrade" };

        for (int i = 0; i < Wizard::numSteps; ++i)
            EXPECT_EQ (wizard->getStepButton (i).getButtonText(), captions[i]);

        EXPECT_EQ (Wizard (101, false).getStepButton (3).getButtonText(), "Load File");
    }

    TEST_F (WizardComponent, ConstructionResetsThePerOpeningFlagsAndKeepsTheOthers)
    {
        // The expectations split the flags in two. Construction clears testMode and
        // abortRequested, zeroes runCount and sets anyProductMode, while autoMode and repeatMode
        // survive a new wizard.
        Wizard::autoMode = Wizard::repeatMode = Wizard::testMode = Wizard::abortRequested = true;
        Wizard::anyProductMode = false;
        Wizard::runCount = 7;

        const Wizard second (101, true);

        EXPECT_TRUE (Wizard::autoMode);
        EXPECT_TRUE (Wizard::repeatMode);
        EXPECT_FALSE (Wizard::testMode);
        EXPECT_FALSE (Wizard::abortRequested);
        EXPECT_TRUE (Wizard::anyProductMode);
        EXPECT_EQ (Wizard::runCount, 0);
    }

    TEST_F (WizardComponent, LaysOutCaptionsButtonsAndTextRows)
    {
        for (int i = 0; i < Wizard::numSteps; ++i)
        {
            // Columns are 96 pixels apart: a 90-wide button and a 6-pixel gap. Step 5 therefore
            // starts at 17 + 96 × 4 = 401.
            const auto x = 17 + 96 * i;
            auto* caption = findLabel (*wizard, "Step " + juce::String (i + 1));
            ASSERT_NE (caption, nullptr);
            EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (x, 66, 90, 20));
            EXPECT_EQ (wizard->getStepButton (i).getBounds(), juce::Rectangle<int> (x, 92, 90, 20));
        }

        const juce::StringArray rowLabels { "Step 1:", "Note:", "Step 2:", "Step 3:", "Step 4:", "Step 5:" };
        // Text rows are 56 pixels apart; the "Note:" row sits between steps 1 and 2.
        const int rowY[] = { 130, 186, 242, 298, 354, 410 };

        for (int row = 0; row < rowLabels.size(); ++row)
        {
            auto* label = findLabel (*wizard, rowLabels[row]);
            ASSERT_NE (label, nullptr) << rowLabels[row];
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (17, rowY[row], 70, 20)) << rowLabels[row];
        }

        auto* firstText = findLabel (*wizard, velk::stepInstruction (0, true));
        ASSERT_NE (firstText, nullptr);
        EXPECT_EQ (firstText->getBounds(), juce::Rectangle<int> (93, 130, 407, 50));

        for (auto* child : wizard->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                // Every direct child label must use opaque black text.
                EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff000000)) << label->getText();
            }
        }
    }

    // The table's rule: step s enables s + 2 buttons, capped at 5, and shows progress (s + 1) / 5.
    // Any step below 0 acts like -1, with one button and no progress. For example, step 2 gives 4
    // buttons and 0.6.
    struct StepCase { int step; int enabled; double progress; };

    class WizardStepState : public WizardComponent, public testing::WithParamInterface<StepCase> {};

    TEST_P (WizardStepState, EnablesTheAllowedButtonsAndShowsTheProgress)
    {
        wizard->setStep (GetParam().step);

        EXPECT_EQ (enabledButtons(), GetParam().enabled);

        for (int i = 0; i < GetParam().enabled; ++i)
            EXPECT_TRUE (wizard->getStepButton (i).isEnabled()) << i;

        EXPECT_DOUBLE_EQ (wizard->getProgress(), GetParam().progress);
        EXPECT_EQ (wizard->getCurrentStep(), juce::jmax (-1, GetParam().step));
        EXPECT_EQ (Wizard::runCount, 0);
    }

    INSTANTIATE_TEST_SUITE_P (States, WizardStepState,
                              testing::Values (StepCase { -5, 1, 0.0 }, StepCase { -1, 1, 0.0 }, StepCase { 0, 2, 0.2 },
                                               StepCase { 1, 3, 0.4 }, StepCase { 2, 4, 0.6 }, StepCase { 3, 5, 0.8 },
                                               StepCase { 4, 5, 1.0 }));

    // Outside auto mode, reaching the last step is not counted. In auto mode, each setStep(4) call
    // counts, including a repeated one, so two calls give 2.
    TEST_F (WizardComponent, CountsARunAtTheLastStepOnlyInAutoMode)
    {
        wizard->setStep (4);
        EXPECT_EQ (Wizard::runCount, 0);

        Wizard::autoMode = true;
        wizard->setStep (3);
        wizard->setStep (4);
        wizard->setStep (4);
        EXPECT_EQ (Wizard::runCount, 2);
    }

    // While busy, no button is enabled. Ending busy enables all five buttons, whatever step was
    // current.
    TEST_F (WizardComponent, BusyDisablesEveryButtonAndItsEndEnablesEveryButton)
    {
        wizard->setBusy (true);
        EXPECT_TRUE (Wizard::busy);
        EXPECT_EQ (enabledButtons(), 0);

        wizard->setBusy (false);
        EXPECT_FALSE (Wizard::busy);
        EXPECT_EQ (enabledButtons(), 5);
    }

    // Progress is 0.8 + 0.2 × sent / total, capped at 1. Without the cap, 1,024 of 1,003 would
    // give about 1.004.
    TEST_F (WizardComponent, UploadProgressRunsFromEightyPercentAndStopsAtTheEnd)
    {
        wizard->setUploadProgress (4, 0, 1003);
        EXPECT_DOUBLE_EQ (wizard->getProgress(), 0.8);

        wizard->setUploadProgress (4, 512, 1003);
        EXPECT_DOUBLE_EQ (wizard->getProgress(), 0.8 + 0.2 * 512.0 / 1003.0);

        // The last packet counts its filler: 1,024 of 1,003.
        wizard->setUploadProgress (4, 1024, 1003);
        EXPECT_DOUBLE_EQ (wizard->getProgress(), 1.0);
    }

    // The window title is the base title, then ": " and the status. An empty status leaves the
    // base title alone.
    TEST_F (WizardComponent, StatusAndTitleTexts)
    {
        wizard->setStatusText ("Erasing...");
        EXPECT_EQ (wizard->getStatusText(), "Erasing...");

        wizard->setTitleStatus ("(3)");
        EXPECT_EQ (title(), "Firmware Upgrade: (3)");

        wizard->setTitleStatus ({});
        EXPECT_EQ (title(), "Firmware Upgrade");
    }

    // Indices outside 0 to 4 give "Invalid Step" for names and an empty instruction.
    TEST (WizardTexts, StepNamesAndInstructions)
    {
        EXPECT_EQ (velk::stepName (3, false), "Load File");
        EXPECT_EQ (velk::stepName (5, true), "Invalid Step");
        EXPECT_EQ (velk::stepName (-1, true), "Invalid Step");
        EXPECT_EQ (velk::stepInstruction (5, true), "");
        EXPECT_EQ (velk::stepInstruction (0, true),
                   "Please connect your Velk device and click \"Connect\" button to create the connection.");
        EXPECT_EQ (velk::stepInstruction (1, true), "Click \"Erase\" button to enter into \"Firmware upgrade mode\".");
        EXPECT_EQ (velk::stepInstruction (2, true), "Click \"Activate\" button to activate the \"Firmware upgrade mode\".");
        EXPECT_EQ (velk::stepInstruction (3, true),
                   "Click \"Select Version\", the process will automatically \nsearch for the most up to date firmware "
                   "for your device \nat our server.");
        EXPECT_EQ (velk::stepInstruction (3, false),
                   "Download the latest firmware on \"www.velkaudioworks.example\", then click the \"Load File\" button "
                   "to browse the firmware file.");
        EXPECT_EQ (velk::stepInstruction (4, true), "Click \"Upgrade\" to start the file upload process.");
    }

    // Test mode appends a dot. Repeat mode appends "[runCount/20]" and, as the expectation with
    // both flags set shows, replaces the dot.
    TEST (WizardTexts, TitleBaseShowsRepeatCountOrTestDot)
    {
        resetFlags();
        EXPECT_EQ (velk::windowTitle(), "Firmware Upgrade");

        Wizard::testMode = true;
        EXPECT_EQ (velk::windowTitle(), "Firmware Upgrade.");

        Wizard::repeatMode = true;
        EXPECT_EQ (velk::windowTitle(), "Firmware Upgrade[0/20]");

        Wizard::runCount = 3;
        EXPECT_EQ (velk::windowTitle(), "Firmware Upgrade[3/20]");
        resetFlags();
    }

    //==============================================================================
    TEST_F (WizardComponent, LettersToggleTheirFlagsInEitherCase)
    {
        // Each letter flips its flag, and the upper-case key flips it back. The pair of checks
        // proves that both cases act on the same flag.
        struct FlagKey { char letter; bool* flag; };

        for (const auto& [letter, flag] : { FlagKey { 'a', &Wizard::autoMode }, FlagKey { 's', &Wizard::repeatMode },
                                            FlagKey { 't', &Wizard::testMode }, FlagKey { 'o', &Wizard::anyProductMode } })
        {
            const auto before = *flag;
            EXPECT_FALSE (press (letter)) << letter;
            EXPECT_NE (*flag, before) << letter;
            EXPECT_FALSE (press (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter))) << letter;
            EXPECT_EQ (*flag, before) << letter;
        }

        // The wizard starts online: 'm' takes it offline, and 'M' brings it back.
        press ('m');
        EXPECT_FALSE (wizard->isOnline());
        press ('M');
        EXPECT_TRUE (wizard->isOnline());
    }

    // Escape both requests an abort and ends repeat mode. 's' turns repeat mode back on and clears
    // the pending abort.
    TEST_F (WizardComponent, EscapeAbortsAndEndsRepeatModeAndSClearsTheAbort)
    {
        Wizard::repeatMode = true;
        EXPECT_FALSE (press (juce::KeyPress::escapeKey));
        EXPECT_TRUE (Wizard::abortRequested);
        EXPECT_FALSE (Wizard::repeatMode);

        press ('s');
        EXPECT_TRUE (Wizard::repeatMode);
        EXPECT_FALSE (Wizard::abortRequested);
    }

    // 'm' and 't' retitle the window at once, as the traced titles show. 's' changes the mode
    // without retitling: the repeat count appears only at the next setTitleStatus call.
    TEST_F (WizardComponent, KeysTAndMSetTheTitle)
    {
        press ('m');
        EXPECT_EQ (title(), "Firmware Upgrade [M]");
        EXPECT_EQ (wizard->getStepButton (3).getButtonText(), "Select Version");

        press ('m');
        EXPECT_EQ (title(), "Firmware Upgrade");

        press ('t');
        EXPECT_EQ (title(), "Firmware Upgrade.");

        press ('m');
        EXPECT_EQ (title(), "Firmware Upgrade.. [M]");

        press ('t');
        EXPECT_EQ (title(), "Firmware Upgrade");

        wizard->setTitleStatus ({});
        press ('s');
        EXPECT_EQ (title(), "Firmware Upgrade");
        wizard->setTitleStatus ({});
        EXPECT_EQ (title(), "Firmware Upgrade[0/20]");
    }

    // The box is answered by the script inside the modal loop that F1 opens, so press returns only
    // after the box has closed. The box's title carries the program name and version.
    TEST_F (WizardComponent, F1ShowsTheInformationBox)
    {
        ModalScript script;
        script.answerBox();

        EXPECT_FALSE (press (juce::KeyPress::F1Key));
        ASSERT_EQ (script.boxes.size(), 1);
        EXPECT_TRUE (script.boxes[0].startsWith ("\n\nVelk Firmware Upgrader\n\nV1.42  Build 90|")) << script.boxes[0];
        EXPECT_TRUE (script.boxes[0].contains ("2018-2021"));
    }
}
