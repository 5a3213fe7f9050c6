/*
 * Drives the wizard's Connect, Erase and Activate steps against simulated MIDI ports and checks
 * where each run ends. Each test registers bare ports or a SimulatedUnit on the shared midi
 * fixture, then queues a script of actions played against the modal windows the wizard opens:
 * choosing a device, answering message boxes, pressing keys or buttons. Script steps return false
 * while the state they wait for is absent and true once they have acted, so their order in the
 * script is the order the wizard must reach those states. The table-driven suites compare the
 * boxes recorded in script.boxes, the current step, the target product and the window title with
 * each case's expected values.
 */
#include "WizardRun.h"
#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/wizard/DeviceSelectComponent.h"

namespace
{
    // Expected boxes are written as a title and a message joined by a bar, the form in which
    // script.boxes records them.
    const auto onlyOne = "Firmware Upgrade|Connect ONLY the device you want to update.";
    const auto notUpgradable = "Firmware Upgrade|This device is not able to be upgraded by this software.";
    const auto otherProduct = "Firmware Upgrade|The current Plix cannot upgrade for this device.";
    // The line break and the space after it are part of the expected text, so they must match the
    // wizard's message exactly.
    const auto leaveQuestion = "Firmware Upgrade|It looks like some of your units are already in firmware upgrade mode. \n"
                               " Do you want to let them leave firmware upgrade mode?";
    const auto stillInUpgradeMode = "Firmware Upgrade|It looks like your device is still in firmware upgrade mode. \n"
                                    "Please turn off and turn on the device and try again.";

    // One Connect scenario: the ports present, the keys pressed first, what is chosen and
    // answered, and where the run must end.
    struct ConnectCase
    {
        const char* name;
        std::vector<const char*> ports;   // each listed as an output and an input
        const char* keys;                 // pressed before Connect
        const char* chosen;               // the entry picked in the dialog; "": it confirms itself
        std::vector<const char*> answers; // the button clicked in each box, in order
        // Every box expected in script.boxes, in order; an empty list means the step must show
        // none.
        std::vector<const char*> boxes;
        // Expected current step after the run: 0 in the cases where Connect went through, -1 where
        // it stopped after a box.
        int step;
        // The id getTargetProductId must report afterwards, checked even when Connect failed.
        int target;
        // Expected name of the dialog window afterwards; the cases that pass Connect expect a
        // product name appended after a colon.
        const char* title;
    };

    // Lets gtest print a case by its name instead of dumping its bytes.
    void PrintTo (const ConnectCase& c, std::ostream* os)   { *os << c.name; }

    class WizardConnect : public WizardRun, public testing::WithParamInterface<ConnectCase> {};

    TEST_P (WizardConnect, ChecksTheChosenUnit)
    {
        const auto& c = GetParam();

        // Every port is added both as an output and as an input, so listing one name twice gives
        // two matching candidates.
        for (const auto* port : c.ports)
        {
            midi.addOutput (port);
            midi.addInput (port);
        }

        // Starts at -2, a value no case expects, so the checks fail if the finishing hook never
        // runs.
        int step = -2, target = 0;
        juce::String title;

        // The keys are pressed in the setup hook, before Connect runs; each character of keys
        // becomes one KeyPress.
        startWith (0, [&c] (Wizard& w)
        {
            for (auto* key = c.keys; *key != 0; ++key)
                w.keyPressed (juce::KeyPress (*key));
        });
        // An empty chosen queues no device choice, for the case where the wizard confirms the unit
        // by itself.
        if (juce::String (c.chosen).isNotEmpty())
            script.then (chooseDevice (c.chosen));

        // One queued answer per entry, used in the order the boxes appear.
        for (const auto* answer : c.answers)
            script.answerBox (answer);

        // The window title is read through the enclosing DialogWindow, which is dereferenced
        // unchecked and so must exist when the hook runs.
        finishAfter (1, [&] (Wizard& w)
        {
            step = w.getCurrentStep();
            target = w.getTargetProductId();
            title = w.findParentComponentOfClass<juce::DialogWindow>()->getName();
        });

        // The first argument is the product id the wizard starts with, which is why
        // unrecognised-but-test-mode cases still report 101.
        EXPECT_EQ (run (101, true), 0);

        // Copied into a StringArray so the comparison with script.boxes checks count and order as
        // well as content.
        juce::StringArray expectedBoxes;

        for (const auto* box : c.boxes)
            expectedBoxes.add (box);

        EXPECT_EQ (script.boxes, expectedBoxes);
        EXPECT_EQ (step, c.step);
        EXPECT_EQ (target, c.target);
        EXPECT_EQ (title, juce::String (c.title));
    }

    // The generator lambda turns each case's name into its test name; two identical ports, an
    // unknown port or a port already in upgrade mode beside the unit each lead to a box and step
    // -1.
    INSTANTIATE_TEST_SUITE_P (Cases, WizardConnect, testing::Values (
        ConnectCase { "TheCallersProduct", { "Orv-ane 3 MIDI 1" }, "", "Orv-ane 3 MIDI 1", {}, {}, 0, 101,
                      "Firmware Upgrade: Orvane 3" },
        ConnectCase { "AnotherProductWithAnyProductMode", { "Orv-ane 4 MIDI 1" }, "", "Orv-ane 4 MIDI 1", {}, {}, 0, 102,
                      "Firmware Upgrade: Orvane 4" },
        ConnectCase { "AnotherProductWithoutAnyProductMode", { "Orv-ane 4 MIDI 1" }, "o", "Orv-ane 4 MIDI 1", { "OK" },
                      { otherProduct }, -1, 102, "Firmware Upgrade" },
        ConnectCase { "TwoCandidateUnits", { "Orv-ane 3 MIDI 1", "Orv-ane 3 MIDI 1" }, "", "Orv-ane 3 MIDI 1", { "OK" },
                      { onlyOne }, -1, 101, "Firmware Upgrade" },
        ConnectCase { "UnrecognisedUnit", { "VELK Midi 1" }, "", "VELK Midi 1", { "OK" }, { notUpgradable }, -1, 2000,
                      "Firmware Upgrade" },
        ConnectCase { "UnrecognisedUnitInTestMode", { "VELK Midi 1" }, "t", "VELK Midi 1", {}, {}, 0, 101,
                      "Firmware Upgrade.: Orvane 3" },
        ConnectCase { "UnknownPort", { "Some Synth" }, "", "Some Synth", { "OK" }, { notUpgradable }, -1, 2000,
                      "Firmware Upgrade" },
        ConnectCase { "UnitsLeftInUpgradeModeStay", { "Orv-ane 3 MIDI 1", "Velk firmware upgrade 1" }, "",
                      "Orv-ane 3 MIDI 1", { "No" }, { leaveQuestion }, -1, 101, "Firmware Upgrade" },
        ConnectCase { "UnitsLeftInUpgradeModeDoNotLeave", { "Orv-ane 3 MIDI 1", "Velk firmware upgrade 1" }, "",
                      "Orv-ane 3 MIDI 1", { "Yes", "OK" }, { leaveQuestion, stillInUpgradeMode }, -1, 101, "Firmware Upgrade" },
        ConnectCase { "UnitsLeftInUpgradeModeAreToldToLeaveWithoutAskingInAutoMode",
                      { "Orv-ane 3 MIDI 1", "Velk firmware upgrade 1" }, "a", "", { "OK" }, { stillInUpgradeMode }, -1, 101,
                      "Firmware Upgrade" },
        ConnectCase { "ChosenUpgradePortInTestMode", { "Velk firmware upgrade 1" }, "t", "Velk firmware upgrade manager",
                      {}, {}, 0, 101, "Firmware Upgrade.: Orvane 3" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // With no port at all, the window title carries a counter that rises while no device is found;
    // Escape at the second count, then Cancel, must leave step -1 and no box.
    TEST_F (WizardRun, ConnectWithoutAnyInputCountsInTheTitleUntilEscape)
    {
        juce::StringArray titles;
        int step = -2;

        startWith (0);
        script.then ([&] (juce::Component& top)
        {
            // addIfNotAlreadyThere keeps each distinct title once, so the checks below see every
            // counter value the window showed.
            titles.addIfNotAlreadyThere (top.getName());

            // Keeps waiting until the title ends in the second count before pressing Escape.
            if (! top.getName().endsWith ("(2)"))
                return false;

            wizard->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            return true;
        });
        // After Escape the device dialog is still up and must be cancelled for the run to finish.
        script.clickInDialog ("Choose Your Velk Device", "Cancel");
        finishAfter (1, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run(), 0);
        // The joined titles are printed when the check fails, to show which counts appeared.
        EXPECT_TRUE (titles.contains ("Firmware Upgrade: (1)")) << titles.joinIntoString (", ");
        EXPECT_TRUE (titles.contains ("Firmware Upgrade: (2)"));
        EXPECT_EQ (step, -1);
        EXPECT_TRUE (script.boxes.isEmpty());
    }

    //==============================================================================
    const juce::String unitPort = "Orv-ane 3 MIDI 1";

    // Renders each recorded message's raw bytes as space-separated hex, the form the Erase
    // expectations are written in.
    std::vector<juce::String> hexOf (const std::vector<RecordedMessage>& messages)
    {
        std::vector<juce::String> hex;

        for (const auto& m : messages)
            hex.push_back (juce::String::toHexString (m.message.getRawData(), m.message.getRawDataSize()));

        return hex;
    }

    // With a unit that answers, Erase must leave the wizard on step 1.
    TEST_F (WizardRun, EraseSwitchesTheUnitIntoUpgradeMode)
    {
        SimulatedUnit unit (midi, unitPort);
        int step = -2;

        startWith (0);
        script.then (chooseDevice (unitPort));
        thenClick (1, 1);
        finishAfter (2, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (step, 1);
        EXPECT_GE (unit.numEnterRequests(), 1); // the short form may reach it too before it restarts
    }

    /** A port listed before the unit's leaves during Erase's first wait (false), or between
        Erase's look-up of the unit and its open (true). */
    class WizardEraseShift : public WizardRun, public testing::WithParamInterface<bool> {};

    // Two unrelated outputs surround the unit; removing the earlier one shifts the port list under
    // Erase, which must still reach the unit and never write to the later port.
    TEST_P (WizardEraseShift, EraseFindsTheUnitAfterAPortBeforeItHasGone)
    {
        midi.addOutput ("Some Synth");
        SimulatedUnit unit (midi, unitPort);
        midi.addOutput ("Other Synth");
        int step = -2;

        startWith (0);
        script.then (chooseDevice (unitPort));
        thenClick (1, 1);
        script.then ([this] (juce::Component&)
        {
            // Acts only once the wizard is busy, so the removal happens inside Erase rather than
            // before it starts.
            if (! Wizard::busy)
                return false;

            // With true the removal is deferred to just before the next port is opened, between
            // the look-up and the open.
            if (GetParam())
                midi.beforeNextOpen ([this] { midi.removeOutput ("Some Synth"); });
            else
                midi.removeOutput ("Some Synth");

            return true;
        });
        finishAfter (2, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (step, 1);
        EXPECT_GE (unit.numEnterRequests(), 1); // the short form may reach it too before it restarts
        // If Erase opened by a stale position, the removal would put the later port in the unit's
        // place; nothing recorded on it shows this did not happen.
        EXPECT_TRUE (midi.recordedOn ("Other Synth").empty());
    }

    INSTANTIATE_TEST_SUITE_P (Moments, WizardEraseShift, testing::Bool());

    // A bare port with no unit never answers, so Erase keeps sending; once four messages are
    // recorded, Escape stops it and the wizard stays on step 0.
    TEST_F (WizardRun, EraseWithoutAnAnsweringUnitSendsBothFormsAndEndsOnEscape)
    {
        midi.addOutput (unitPort);
        midi.addInput (unitPort);
        int step = -2;

        startWith (0);
        script.then (chooseDevice (unitPort));
        thenClick (1, 1);
        script.then ([this] (juce::Component&)
        {
            // Four messages are both forms, each preceded by its leading message, as the expected
            // hex below lists.
            if (midi.recordedOn (unitPort).size() < 4)
                return false;

            wizard->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            return true;
        });
        finishAfter (2, [&] (Wizard& w) { step = w.getCurrentStep(); });

        EXPECT_EQ (run(), 0);
        EXPECT_EQ (step, 0);
        // An exact match on bytes and order, so any message sent after Escape would fail the
        // check.
        EXPECT_EQ (hexOf (midi.recordedOn (unitPort)),
                   (std::vector<juce::String> { "8f 7f 7f", "f0 1d 03 00 65 00 7f 7f f7", "8f 7f 7f", "f0 1d 03 00 65 55 7f f7" }));
    }

    /** What goes wrong in Activate once the device dialog is up. */
    enum class Mishap { none, unitLeavesAfterConfirming, portWillNotOpen };

    // One Activate scenario: the device picked, what goes wrong, and the state the step must
    // leave.
    struct ActivateCase
    {
        const char* name;
        const char* chosen;
        Mishap mishap;
        bool refused;       // OK does nothing; the user cancels
        const char* box;    // the box the step shows, or nullptr
        // Expected current step: 2 when Activate went through, 1 when it stayed on its own step.
        int step;
        // Expected enabled state of step button 0 afterwards.
        bool firstButtonEnabled;
        // Whether the wizard's MIDI handler must exist and report itself open afterwards.
        bool open;
    };

    void PrintTo (const ActivateCase& c, std::ostream* os)   { *os << c.name; }

    class WizardActivate : public WizardRun, public testing::WithParamInterface<ActivateCase> {};

    TEST_P (WizardActivate, OpensOnlyTheUpgradePort)
    {
        const auto& c = GetParam();
        const juce::String upgradePort = "Velk firmware upgrade 1";
        // The unit shows its normal port and a separate upgrade port.
        SimulatedUnit unit (midi, unitPort, upgradePort);
        midi.addOutput ("Some Synth");
        // Only the portWillNotOpen case makes opening the upgrade port fail.
        midi.setOpenFails (upgradePort, c.mishap == Mishap::portWillNotOpen);
        int step = -2;
        auto firstEnabled = false, open = false;

        startWith (0);
        script.then (chooseDevice (unitPort));
        thenClick (1, 1);
        thenClick (2, 2);

        // Here the script confirms the dialog itself, so it can remove the port between that
        // confirmation and the step's own look-up.
        if (c.mishap == Mishap::unitLeavesAfterConfirming)
        {
            script.then ([this, &c, upgradePort] (juce::Component& top)
            {
                auto* dialog = top.getName() == "Choose Your Velk Device"
                                   ? ModalScript::findDescendant<velk::DeviceSelectComponent> (top) : nullptr;

                // Waits for the device dialog with the expected entry already chosen.
                if (dialog == nullptr || dialog->getChosenName() != c.chosen)
                    return false;

                dialog->acceptSelection(); // ends the dialog with 1 ...
                midi.removeOutput (upgradePort); // ... and the unit is gone before the step looks
                return true;
            });
        }
        else
        {
            script.then (chooseDevice (c.chosen));
        }

        // A refused choice leaves the dialog up, so Cancel is queued to close it.
        if (c.refused)
            script.clickInDialog ("Choose Your Velk Device", "Cancel");

        // Each case shows at most one box, answered with the default button.
        if (c.box != nullptr)
            script.answerBox();

        finishAfter (3, [&] (Wizard& w)
        {
            step = w.getCurrentStep();
            firstEnabled = w.getStepButton (0).isEnabled();
            // The handler is checked for null first, since a failed Activate may leave none.
            open = w.getMidiHandler() != nullptr && w.getMidiHandler()->isOpen();
        });

        EXPECT_EQ (run(), 0);
        // A single expected box becomes a one-element array, none an empty one.
        EXPECT_EQ (script.boxes, c.box != nullptr ? juce::StringArray (c.box) : juce::StringArray());
        EXPECT_EQ (step, c.step);
        EXPECT_EQ (firstEnabled, c.firstButtonEnabled);
        EXPECT_EQ (open, c.open);
    }

    // Only the upgrade port opens; another choice, a vanished unit or a failed open keeps the
    // wizard on step 1 with button 0 enabled and no open handler.
    INSTANTIATE_TEST_SUITE_P (Cases, WizardActivate, testing::Values (
        ActivateCase { "UpgradePort", "Velk firmware upgrade manager", Mishap::none, false, nullptr, 2, false, true },
        ActivateCase { "AnotherPortIsRefused", "Some Synth", Mishap::none, true, nullptr, 1, true, false },
        ActivateCase { "UnitGoneBeforeTheStepLooks", "Velk firmware upgrade manager", Mishap::unitLeavesAfterConfirming,
                       false, "Step 3|Please select the unit \"Velk firmware upgrade\"", 1, true, false },
        ActivateCase { "PortWillNotOpen", "Velk firmware upgrade manager", Mishap::portWillNotOpen, false,
                       "Midi Device|Could not open the selected MIDI input device: Velk firmware upgrade 1", 1, true, false }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}
