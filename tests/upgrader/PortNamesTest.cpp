/*
 * Tests the port-name helpers and the wizard's counting functions against a simulated port system.
 * The raw lists are cleaned of repeats, blanks and Microsoft ports. Upgrade ports are shown under
 * one shared display name and mapped back to the first real port. Whether a name counts as an
 * upgrade device depends on the wizard's static testMode and autoMode flags, so the fixture clears
 * both after each test.
 */
#include "support/SimulatedMidi.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/PortNames.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgraderBase;

    /** A port system with the given outputs and inputs; the wizard's flags start clear and are
        cleared again afterwards. */
    class UpgraderPorts : public testing::Test
    {
    protected:
        // The chained assignment clears both static flags in one step.
        ~UpgraderPorts() override    { Wizard::testMode = Wizard::autoMode = false; }

        void addOutputs (std::initializer_list<const char*> names)
        {
            for (auto* name : names)
                midi.addOutput (name);
        }

        SimulatedMidiSystem midi;
    };

    // Builds an ordered StringArray, so the comparisons check both content and order.
    juce::StringArray list (std::initializer_list<const char*> names)
    {
        juce::StringArray result;

        for (auto* name : names)
            result.add (name);

        return result;
    }
}

TEST_F (UpgraderPorts, UsableNamesDropRepeatsBlanksAndSystemPorts)
{
    addOutputs ({ "Orv-ane 3", "Microsoft GS Wavetable Synth", "", "  ", "Orv-ane 3", "orv-ane 3",
                  "Velk firmware upgrade 1", "MICROSOFT thing" });
    midi.addInput ("In A");

    // Repeats are dropped only on an exact match, so the lowercase "orv-ane 3" stays. Blank and
    // whitespace names go, as does any name containing "microsoft" in any case. The second call
    // also drops the upgrade port, and false selects the input list.
    EXPECT_EQ (portNames (true), list ({ "Orv-ane 3", "orv-ane 3", "Velk firmware upgrade 1" }));
    EXPECT_EQ (usablePortNames (true, true), list ({ "Orv-ane 3", "orv-ane 3" }));
    EXPECT_EQ (portNames (false), list ({ "In A" }));
}

TEST_F (UpgraderPorts, TwoUpgradePortsShowTheSameNameAndResolveToTheFirst)
{
    addOutputs ({ "Orv-ane 5", "Velk firmware upgrade 2", "Velk firmware upgrade 1" });

    // Both upgrade ports show the same name; realPortName resolves it to the first in list order,
    // which is upgrade 2, and returns any other unknown name unchanged.
    EXPECT_EQ (displayPortNames (true), list ({ "Orv-ane 5", "Velk firmware upgrade manager", "Velk firmware upgrade manager" }));
    EXPECT_EQ (realPortName ("Velk firmware upgrade manager"), "Velk firmware upgrade 2");
    EXPECT_EQ (realPortName ("Orv-ane 5"), "Orv-ane 5");
    EXPECT_EQ (realPortName ("Not there"), "Not there");
    // The display list is compared exactly, so another spelling finds nothing.
    EXPECT_EQ (realPortName ("velk firmware upgrade manager"), "");
}

TEST_F (UpgraderPorts, UpgradeDisplayNameWithoutUpgradePortIsEmpty)
{
    addOutputs ({ "Orv-ane 5" });
    // Without an upgrade port, the display name maps to an empty string rather than to itself;
    // displayPortName matches the upgrade name regardless of case.
    EXPECT_EQ (realPortName ("Velk firmware upgrade manager"), "");
    EXPECT_EQ (displayPortName ("VELK FIRMWARE UPGRADE 3"), "Velk firmware upgrade manager");
}

TEST_F (UpgraderPorts, UsableNamePredicate)
{
    EXPECT_TRUE (isUsablePortName ("Orv-ane 3", true, false));
    EXPECT_FALSE (isUsablePortName ("microsoft midi", true, true));
    // Listed upgrade ports pass only when the third flag is true; Microsoft ports fail even then.
    EXPECT_FALSE (isUsablePortName ("velk firmware upgrade 1", true, false));
    EXPECT_TRUE (isUsablePortName ("velk firmware upgrade 1", true, true));
    // Not a listing: only upgrade-mode ports pass, whatever the last flag says.
    EXPECT_TRUE (isUsablePortName ("Velk firmware upgrade 1", false, false));
    EXPECT_FALSE (isUsablePortName ("Orv-ane 3", false, true));
}

TEST_F (UpgraderPorts, NormalModeUnitStandsInForAnUpgradePortOnlyInTestModeWithoutAutoMode)
{
    // The phrase may appear anywhere in the name, with other words around it.
    EXPECT_TRUE (isUpgradeDevice ("My Velk firmware upgrade port"));
    EXPECT_FALSE (isUpgradeDevice ("Velk Midi"));

    Wizard::testMode = true;
    // In test mode, trimmed "Velk Midi" and "velk usb midi" names also count, regardless of case;
    // autoMode turns this off again.
    EXPECT_TRUE (isUpgradeDevice ("  Velk Midi  "));
    EXPECT_TRUE (isUpgradeDevice ("velk usb midi 2"));
    EXPECT_FALSE (isUpgradeDevice ("Orv-ane 3 MIDI"));

    Wizard::autoMode = true;
    EXPECT_FALSE (isUpgradeDevice ("Velk Midi"));
}

TEST_F (UpgraderPorts, CountingUsesTheRawListAndIndexingTheCleanedOne)
{
    addOutputs ({ "", "Orv-ane 3", "Orv-ane 3", "Microsoft X", "Velk firmware upgrade 1", "Orv-ane 4" });

    // Counting is case-sensitive on the raw list, so the duplicate counts twice, and false
    // (inputs) finds none.
    EXPECT_EQ (Wizard::countPortsContaining ("Orv-ane 3", true), 2);
    EXPECT_EQ (Wizard::countPortsContaining ("orv-ane 3", true), 0);
    EXPECT_EQ (Wizard::countPortsContaining ("Orv", false), 0);
    // Indexing uses the cleaned list, ["Orv-ane 3", "Velk firmware upgrade 1", "Orv-ane 4"], so
    // the indices are 1 and 2, and the Microsoft port is gone (-1).
    EXPECT_EQ (Wizard::indexOfPortContaining ("Velk firmware upgrade", true), 1);
    EXPECT_EQ (Wizard::indexOfPortContaining ("Orv-ane 4", true), 2);
    EXPECT_EQ (Wizard::indexOfPortContaining ("Microsoft", true), -1);
}

TEST_F (UpgraderPorts, TargetDevicesWeighUpgradePortsAgainstPortsOfTheProduct)
{
    addOutputs ({ "Orv-ane 3", "Orv-ane 3 (2)", "Velk firmware upgrade 1", "velk firmware upgrade 2", "Orv-ane 4" });

    // The second argument is the base, and the amount added depends on the product: 2 for 101, 1
    // for 102, and none for 125.
    EXPECT_EQ (Wizard::countTargetDevices (101, 16), 16 + 2);
    EXPECT_EQ (Wizard::countTargetDevices (102, 16), 16 + 1);
    EXPECT_EQ (Wizard::countTargetDevices (125, 16), 16);
    // Returns the first name in the given list that matches the product, or an empty string if
    // none does.
    EXPECT_EQ (Wizard::findPortOfProduct (102, list ({ "x", "Orv-ane 4 a", "Orv-ane 4 b" })), "Orv-ane 4 a");
    EXPECT_EQ (Wizard::findPortOfProduct (125, list ({ "Orv-ane 4" })), "");
}
