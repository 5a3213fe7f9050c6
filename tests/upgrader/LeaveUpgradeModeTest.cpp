/*
 * Tests leaveUpgradeMode against a simulated MIDI system in which each SimulatedUnit shows its
 * port under an upgrade name while in upgrade mode. Each test builds units through the fixture,
 * calls leaveUpgradeMode, and then checks three things: the boolean result, the commands each unit
 * recorded, and whether the non-upgrade ports received anything. A unit is expected to get exactly
 * one command with code 0x02 and parameter 0x00, the one the tests call a reset. The function
 * returns false when a unit never restarts or an upgrade port cannot be opened.
 */
#include "support/SimulatedUnit.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/LeaveUpgradeMode.h"
#include "upgrader/UpgradeProtocol.h"

#include <gtest/gtest.h>

namespace
{
    using Wizard = velk::FirmwareUpgraderBase;

    class UpgraderLeave : public testing::Test
    {
    protected:
        // testMode is a static on the wizard class, so it is cleared here after each test;
        // otherwise it would carry into later tests.
        ~UpgraderLeave() override    { Wizard::testMode = false; }

        /** A unit in upgrade mode that restarts at once when told to. */
        std::unique_ptr<SimulatedUnit> unitInUpgradeMode (const juce::String& normalName, const juce::String& upgradeName)
        {
            // A reply delay of zero makes the unit restart as soon as it gets the reset, and
            // entering upgrade mode moves its port from normalName to upgradeName.
            auto unit = std::make_unique<SimulatedUnit> (midi, normalName, upgradeName);
            unit->setReplyDelay (0);
            unit->enterUpgradeMode();
            return unit;
        }

        // Returns true only if there is exactly one command, it is code 0x02 with parameter 0x00,
        // and no protocol errors were logged; a repeated reset or any stray message fails it.
        static bool receivedOnlyAReset (const SimulatedUnit& unit)
        {
            const auto commands = unit.receivedCommands();
            return commands.size() == 1 && commands[0].code == 0x02 && commands[0].parameter == 0x00
                    && unit.protocolErrors().isEmpty();
        }

        // One simulated port system shared by every unit in a test, so the units' ports share one
        // list and one ordering.
        SimulatedMidiSystem midi;
    };
}

TEST_F (UpgraderLeave, UnitEntersUpgradeModeOnTheSysexAndLeavesOnTheReset)
{
    SimulatedUnit unit (midi, "Orv-ane 5");
    unit.setReplyDelay (0);

    {
        // The output lives only in this block, so it is destroyed before the wait and before
        // leaveUpgradeMode opens ports of its own.
        auto output = midiPorts().openOutput (*midiPorts().findOutput ("Orv-ane 5"));
        ASSERT_NE (output, nullptr);
        output->sendMessageNow (UpgradeProtocol::makeEnterUpgradeSysexLong (103));
    }

    // Polls in 1 ms steps, giving up after 1000 tries, until the simulated unit has switched
    // modes.
    for (int i = 0; i < 1000 && ! unit.isInUpgradeMode(); ++i)
        juce::Thread::sleep (1);

    EXPECT_EQ (unit.numEnterRequests(), 1);
    // Only the upgrade name is listed, which shows the normal name is withdrawn while the unit is
    // in upgrade mode.
    EXPECT_EQ (midi.getOutputNames(), juce::StringArray ("Velk firmware upgrade 1"));
    EXPECT_EQ (midi.getInputNames(), juce::StringArray ("Velk firmware upgrade 1"));

    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_EQ (midi.getOutputNames(), juce::StringArray ("Orv-ane 5"));
}

TEST_F (UpgraderLeave, WithoutUpgradePortsNothingIsSent)
{
    // With a normal port but no upgrade port, the call still succeeds and sends nothing at all.
    midi.addOutput ("Orv-ane 3");
    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_TRUE (midi.recorded().empty());
}

TEST_F (UpgraderLeave, OneUnitIsResetAndLeaves)
{
    midi.addOutput ("Orv-ane 3");
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");

    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*unit));
    EXPECT_FALSE (unit->isInUpgradeMode());
    // The normal port gets nothing, and no output is left open afterwards.
    EXPECT_TRUE (midi.recordedOn ("Orv-ane 3").empty());
    EXPECT_EQ (midi.numOpenOutputs(), 0);
}

TEST_F (UpgraderLeave, AUnitThatTakesAMomentToRestartIsWaitedFor)
{
    // The unit restarts about 10 ms after the reset: well inside the pause before the ports are counted.
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");
    // Set after enterUpgradeMode so that only the restart that follows the reset is delayed.
    unit->setReplyDelay (10);

    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_FALSE (unit->isInUpgradeMode());
}

TEST_F (UpgraderLeave, TwoUnitsAreBothReset)
{
    auto first = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");
    auto second = unitInUpgradeMode ("Orv-ane 3", "Velk firmware upgrade 2");

    // The first unit restarts at once, so the second one's port moves up in the list
    // while the first is still being told; the reset must still reach the second unit.
    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*first));
    EXPECT_TRUE (receivedOnlyAReset (*second));
    // After its restart the first unit's port comes back as "Orv-ane 5"; the second reset must not
    // land on it.
    EXPECT_TRUE (midi.recordedOn ("Orv-ane 5").empty());
}

TEST_F (UpgraderLeave, UnitThatStaysInUpgradeModeGivesFalse)
{
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");
    // The unit ignores the reset and keeps its upgrade port, so the call must report failure even
    // though the reset was delivered.
    unit->setReaction (SimulatedUnit::Stage::reset, SimulatedUnit::Reaction::stayQuiet);

    EXPECT_FALSE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*unit));
}

TEST_F (UpgraderLeave, BlankPortNamesDoNotShiftWhichPortIsOpened)
{
    // A whitespace-only port sits before the upgrade port in the list, and a bystander sits after
    // it, so an index offset by one would hit the bystander.
    midi.addOutput ("   ");
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");
    midi.addOutput ("Bystander");

    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*unit));
    EXPECT_TRUE (midi.recordedOn ("Bystander").empty());
}

TEST_F (UpgraderLeave, APortThatLeavesBeforeTheOpenDoesNotShiftWhichPortIsOpened)
{
    midi.addOutput ("Leaving Synth");
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");
    midi.addOutput ("Bystander");
    // The hook removes a port listed before the upgrade port just before the next open, so the
    // list shrinks between lookup and open.
    midi.beforeNextOpen ([this] { midi.removeOutput ("Leaving Synth"); });

    EXPECT_TRUE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*unit));
    EXPECT_TRUE (midi.recordedOn ("Bystander").empty());
}

TEST_F (UpgraderLeave, PortThatFailsToOpenIsSkipped)
{
    midi.addOutput ("Velk firmware upgrade 9");
    // This upgrade port cannot be opened; the other unit must still be reset, but the overall
    // result is false.
    midi.setOpenFails ("Velk firmware upgrade 9", true);
    auto unit = unitInUpgradeMode ("Orv-ane 5", "Velk firmware upgrade 1");

    EXPECT_FALSE (leaveUpgradeMode());
    EXPECT_TRUE (receivedOnlyAReset (*unit));
}

TEST_F (UpgraderLeave, InTestModeANormalModeUnitIsSentTheResetToo)
{
    // In test mode a normal-mode port with this kind of name counts as an upgrade device, so it
    // receives messages.
    midi.addOutput ("Velk USB Midi");
    Wizard::testMode = true;

    EXPECT_TRUE (leaveUpgradeMode());

    const auto sent = midi.recordedOn ("Velk USB Midi");
    // 18 messages are expected; the first is a three-byte message with status byte 0x8F rather
    // than a sysex.
    ASSERT_EQ (sent.size(), 18u);
    EXPECT_TRUE (sent[0].message.getRawDataSize() == 3 && sent[0].message.getRawData()[0] == 0x8F);
}
