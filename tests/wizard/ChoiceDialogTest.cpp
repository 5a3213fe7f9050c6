/*
 * Tests the wizard's device and firmware choice dialogs. Each is run through velk::runChoiceDialog
 * while a ModalScript plays the user on the topmost modal window. Simulated MIDI outputs fill the
 * device list, and the parameter tables check which entry each set of outputs preselects and which
 * entries OK accepts. The wizard's static autoMode and testMode flags are shared by every dialog,
 * so the fixture clears them around each test. Script steps and outputs must be in place before
 * the dialog is built or run, because construction can already show a warning box and
 * runChoiceDialog blocks until the dialog ends.
 */
#include "ModalScript.h"
#include "support/ScopedCatalogueServer.h"
#include "support/SimulatedMidi.h"
#include "upgrader/wizard/ChoiceDialog.h"
#include "upgrader/wizard/DeviceSelectComponent.h"
#include "upgrader/wizard/FirmwareSelectComponent.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgradeComponent;
    // The same target string as the table cases that look for the upgrade port. The auto-mode
    // tests use it to make the device dialog search for that port.
    const juce::String upgradeTarget = "Velk firmware upgrade";

    // Depth first from the dialog or window, so the first ComboBox found is taken; nullptr while
    // none is shown yet.
    juce::ComboBox* findBox (juce::Component& root)
    {
        return ModalScript::findDescendant<juce::ComboBox> (root);
    }

    // Fixture owning the simulated MIDI system and the script; declaring them here keeps both
    // alive for the whole dialog run.
    class ChoiceDialogs : public testing::Test
    {
    protected:
        ChoiceDialogs()
        {
            // The flags are static members of the wizard class, so a value set by an earlier test
            // would otherwise change which entries this test's dialog accepts or confirms.
            Wizard::autoMode = Wizard::testMode = false;
        }

        ~ChoiceDialogs() override
        {
            Wizard::autoMode = Wizard::testMode = false;
        }

        // Adds the names in order, so the device list's entry indices follow this vector. Tests
        // call it before constructing the dialog.
        void addOutputs (const std::vector<const char*>& names)
        {
            for (const auto& name : names)
                midi.addOutput (name);
        }

        /** Runs the dialog: the script picks the entry and clicks OK, then Cancel if it stays open. */
        int chooseAndConfirm (juce::Component& dialog, int entry)
        {
            // The first step returns false while no ComboBox is on the topmost modal component, so
            // the timer retries on later ticks until the dialog is up. The selection is sent
            // synchronously so the dialog has seen the new entry before OK is clicked.
            script.then ([entry] (juce::Component& top)
            {
                auto* box = findBox (top);

                if (box == nullptr)
                    return false;

                box->setSelectedItemIndex (entry, juce::sendNotificationSync);
                ModalScript::findButton (top, "OK")->triggerClick();
                return true;
            })
            .then ([] (juce::Component& top)
            {
                // Reached only when OK left the dialog open.
                if (auto* cancel = ModalScript::findButton (top, "Cancel"))
                    cancel->triggerClick();

                return true;
            });

            // Returns the dialog's result as the tests read it: 1 when OK ended it, 0 when the
            // second step had to press Cancel.
            return velk::runChoiceDialog (dialog, "Choose Your Velk Device", nullptr);
        }

        SimulatedMidiSystem midi;
        ModalScript script;
    };

    // The numbers show the layout. The box keeps an 8-pixel margin on each side of the 300-wide
    // dialog: 8 + 284 + 8. OK and Cancel sit side by side, 100 wide each, from x 90 to 290.
    TEST_F (ChoiceDialogs, DeviceDialogLaysOutItsBoxAndButtons)
    {
        addOutputs ({ "Orv-ane 3" });
        velk::DeviceSelectComponent dialog (101, {});

        EXPECT_EQ (dialog.getName(), "DeviceSelectComponent");
        EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        EXPECT_EQ (findBox (dialog)->getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
        EXPECT_EQ (ModalScript::findButton (dialog, "OK")->getBounds(), juce::Rectangle<int> (90, 160, 100, 30));
        EXPECT_EQ (ModalScript::findButton (dialog, "Cancel")->getBounds(), juce::Rectangle<int> (190, 160, 100, 30));
    }

    // One preselection case. `outputs` are added in order and `target` goes to the constructor.
    // `chosen` is the entry expected to be selected, and `warns` says whether a warning box is
    // expected and must be answered.
    struct PreselectionCase
    {
        const char* name;
        std::vector<const char*> outputs;
        const char* target;
        const char* chosen;
        bool warns;
    };

    // Lets gtest print a case by its name in failure messages instead of dumping the struct's
    // bytes.
    void PrintTo (const PreselectionCase& c, std::ostream* os)   { *os << c.name; }

    class DevicePreselection : public ChoiceDialogs, public testing::WithParamInterface<PreselectionCase> {};

    TEST_P (DevicePreselection, PicksTheExpectedEntry)
    {
        addOutputs (GetParam().outputs);

        // Queued before the constructor runs, because the warning appears while the dialog is
        // being built and would otherwise block it.
        if (GetParam().warns)
            script.answerBox();

        velk::DeviceSelectComponent dialog (101, GetParam().target);

        EXPECT_EQ (dialog.getChosenName(), juce::String (GetParam().chosen));
        // Entries of `boxes` read "title|text". An empty array here also proves that no box
        // appeared when none was expected.
        EXPECT_EQ (script.boxes, GetParam().warns ? juce::StringArray ("|Warning: Cannot find target unit!")
                                                  : juce::StringArray());
    }

    // With no target, the table shows the dialog preferring a port of the model, unless an upgrade
    // port is also listed; then the first entry stays. With the upgrade target, exactly one
    // upgrade port selects the combined manager entry. Two or none of them warn and keep the first
    // entry.
    INSTANTIATE_TEST_SUITE_P (Cases, DevicePreselection, testing::Values (
        PreselectionCase { "FirstPortOfTheModel", { "Other", "Orv-ane 3 A", "Orv-ane 3 B" }, "", "Orv-ane 3 A", false },
        PreselectionCase { "NoPortOfTheModel", { "Other", "Orv-ane 4" }, "", "Other", false },
        PreselectionCase { "UpgradePortPresent", { "Other", "Orv-ane 3 A", "Velk firmware upgrade 1" }, "", "Other", false },
        PreselectionCase { "OneUpgradePort", { "Orv-ane 3", "Velk firmware upgrade 1" }, "Velk firmware upgrade",
                           "Velk firmware upgrade manager", false },
        PreselectionCase { "TwoUpgradePorts", { "Orv-ane 3", "Velk firmware upgrade 1", "Velk firmware upgrade 2" },
                           "Velk firmware upgrade", "Orv-ane 3", true },
        PreselectionCase { "NoUpgradePort", { "Orv-ane 3" }, "Velk firmware upgrade", "Orv-ane 3", true }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // One acceptance case. `entry` is the index picked before OK, and `result` is
    // runChoiceDialog's expected return: 1 accepted, 0 refused and cancelled.
    struct AcceptCase
    {
        const char* name;
        const char* target;
        bool testMode;
        int entry;
        int result;
    };

    void PrintTo (const AcceptCase& c, std::ostream* os)   { *os << c.name; }

    class DeviceAcceptance : public ChoiceDialogs, public testing::WithParamInterface<AcceptCase> {};

    TEST_P (DeviceAcceptance, OkEndsTheDialogOnlyForAnAcceptablePort)
    {
        // Entries: 0 "Orv-ane 3", 1 "Velk firmware upgrade manager", 2 "VELK Midi 1"; "Microsoft GS" is never listed.
        addOutputs ({ "Orv-ane 3", "Velk firmware upgrade 1", "VELK Midi 1", "Microsoft GS" });
        // Set before construction, so the dialog sees the case's test-mode flag both when it is
        // built and when OK is pressed.
        Wizard::testMode = GetParam().testMode;
        velk::DeviceSelectComponent dialog (101, GetParam().target);

        EXPECT_EQ (chooseAndConfirm (dialog, GetParam().entry), GetParam().result);
        // A refused OK still has to end in the second step's Cancel. A timeout here would mean the
        // script closed the dialog itself.
        EXPECT_FALSE (script.timedOut());
    }

    // Read down the table: without a target, normal ports pass and the upgrade entry passes only
    // in test mode. With the target, only the upgrade entry passes, and another port of the same
    // family passes only in test mode.
    INSTANTIATE_TEST_SUITE_P (Cases, DeviceAcceptance, testing::Values (
        AcceptCase { "AnyPortTakesANormalPort", "", false, 0, 1 },
        AcceptCase { "AnyPortRefusesAnUpgradePort", "", false, 1, 0 },
        AcceptCase { "AnyPortTakesAnUpgradePortInTestMode", "", true, 1, 1 },
        AcceptCase { "TargetTakesTheUpgradePort", "Velk firmware upgrade", false, 1, 1 },
        AcceptCase { "TargetRefusesANormalPort", "Velk firmware upgrade", false, 0, 0 },
        AcceptCase { "TargetRefusesAVelkMidiPort", "Velk firmware upgrade", false, 2, 0 },
        AcceptCase { "TargetTakesAVelkMidiPortInTestMode", "Velk firmware upgrade", true, 2, 1 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // No script step is queued, so the dialog's return of 1 shows that auto mode confirmed the
    // found upgrade entry on its own.
    TEST_F (ChoiceDialogs, DeviceDialogConfirmsAFoundEntryByItselfInAutoMode)
    {
        addOutputs ({ "Orv-ane 3", "Velk firmware upgrade 1" });
        Wizard::autoMode = true;

        velk::DeviceSelectComponent dialog (101, upgradeTarget);
        EXPECT_EQ (velk::runChoiceDialog (dialog, "Choose Your Velk Device", nullptr), 1);
        EXPECT_EQ (dialog.getChosenName(), "Velk firmware upgrade manager");
    }

    // Two steps: answer the warning raised during construction, then Cancel the dialog. isDone
    // proves that both ran, so auto mode did not end the dialog after the warning.
    TEST_F (ChoiceDialogs, DeviceDialogDoesNotConfirmByItselfAfterTheWarning)
    {
        addOutputs ({ "Orv-ane 3" });
        Wizard::autoMode = true;
        script.answerBox();

        velk::DeviceSelectComponent dialog (101, upgradeTarget);
        script.clickInDialog ("Choose Your Velk Device", "Cancel");

        EXPECT_EQ (velk::runChoiceDialog (dialog, "Choose Your Velk Device", nullptr), 0);
        EXPECT_TRUE (script.isDone());
    }

    // The key goes through the window's peer as a real key press would. Returning false while the
    // peer does not exist yet makes the script retry.
    TEST_F (ChoiceDialogs, EscapeCancelsTheDeviceDialog)
    {
        addOutputs ({ "Orv-ane 3" });
        velk::DeviceSelectComponent dialog (101, {});

        script.then ([] (juce::Component& top)
        {
            if (auto* peer = top.getPeer())
                return peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

            return false;
        });

        EXPECT_EQ (velk::runChoiceDialog (dialog, "Choose Your Velk Device", nullptr), 0);
    }

    //==============================================================================
    juce::ValueTree threeFirmwares()
    {
        // Three entries of one product that differ only in version and file path. The third path
        // climbs out of the catalogue's base address, which the address test relies on.
        juce::ValueTree tree ("firmwares");

        for (const auto& [version, fw] : { std::pair<const char*, const char*> { "1.2", "o4/a.bin" },
                                           { "1.3", "o4/b.bin" }, { "1.4", "../c.bin" } })
            tree.appendChild (juce::ValueTree ("firmware", { { "pid", 102 }, { "name", "Orvane 4" },
                                                             { "version", version }, { "fw", fw } }), nullptr);

        return tree;
    }

    // The expectations show how items are built: text is name + " V" + version, item ids start at
    // 1, and the first entry is preselected.
    TEST_F (ChoiceDialogs, FirmwareDialogListsNameAndVersion)
    {
        velk::FirmwareSelectComponent dialog (threeFirmwares());
        auto* box = findBox (dialog);

        ASSERT_EQ (box->getNumItems(), 3);
        EXPECT_EQ (box->getItemText (0), "Orvane 4 V1.2");
        EXPECT_EQ (box->getItemId (0), 1);
        EXPECT_EQ (box->getSelectedItemIndex(), 0);
        EXPECT_EQ (dialog.getName(), "DeviceSelectComponent");
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
    }

    // The address is the catalogue server's base plus the entry's relative path; for example,
    // entry 1 gives base + "o4/b.bin". Text that matches no item also gives an empty address.
    TEST_F (ChoiceDialogs, FirmwareDialogGivesTheChosenEntrysAddress)
    {
        const ScopedCatalogueServer catalogue;
        velk::FirmwareSelectComponent dialog (threeFirmwares());
        auto* box = findBox (dialog);

        box->setSelectedItemIndex (1, juce::dontSendNotification);
        EXPECT_EQ (dialog.getSelectedFirmwareUrl().toString (false), catalogue.server.getBaseAddress() + "o4/b.bin");

        box->setSelectedItemIndex (2, juce::dontSendNotification);
        EXPECT_TRUE (dialog.getSelectedFirmwareUrl().isEmpty()); // "../c.bin" leaves the base address

        box->setText ("no such firmware", juce::dontSendNotification);
        EXPECT_TRUE (dialog.getSelectedFirmwareUrl().isEmpty());
    }

    // Auto mode returns 1 with the first entry still selected, which is the newest-first order of
    // the tree only if the tree lists it first.
    TEST_F (ChoiceDialogs, FirmwareDialogConfirmsTheFirstEntryByItselfInAutoMode)
    {
        Wizard::autoMode = true;
        velk::FirmwareSelectComponent dialog (threeFirmwares());

        EXPECT_EQ (velk::runChoiceDialog (dialog, "Firmware Version", nullptr), 1);
        EXPECT_EQ (findBox (dialog)->getSelectedItemIndex(), 0);
    }

    // One script serves both runs. Its steps are consumed by the first run, and the Cancel step is
    // queued only after that, so it cannot touch the first dialog.
    TEST_F (ChoiceDialogs, FirmwareDialogOkAndCancel)
    {
        velk::FirmwareSelectComponent confirmed (threeFirmwares());
        EXPECT_EQ (chooseAndConfirm (confirmed, 1), 1);

        velk::FirmwareSelectComponent cancelled (threeFirmwares());
        script.clickInDialog ("Firmware Version", "Cancel");
        EXPECT_EQ (velk::runChoiceDialog (cancelled, "Firmware Version", nullptr), 0);
    }
}
