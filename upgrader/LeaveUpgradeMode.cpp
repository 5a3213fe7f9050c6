#include "upgrader/LeaveUpgradeMode.h"

#include "common/MidiPorts.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/PortNames.h"
#include "upgrader/UpgradeSending.h"

bool leaveUpgradeMode()
{
    const auto resetFrame = UpgradeProtocol::makeCommandFrame (UpgradeProtocol::resetCommand, 0);

    // A unit that restarts leaves the list while the others are still being told; each port is
    // opened as it was listed, so a port that has gone is skipped and no other one takes its place.
    for (const auto& device : midiPorts().getOutputDevices())
    {
        if (device.name.trim().isEmpty() || ! isUpgradeDevice (device.name))
            continue;

        if (auto output = midiPorts().openOutput (device))
        {
            // A fixed 1 ms after every message, whatever the system.
            OutputPacing pacing { true, 1, 1, 0 };
            sendCommandFrame (*output, resetFrame, pacing);
        }
    }

    juce::Thread::sleep (50);
    return velk::FirmwareUpgraderBase::countPortsContaining (upgradePortText, true) < 1;
}
