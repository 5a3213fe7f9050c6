#include "upgrader/LeaveUpgradeMode.h"

#include "common/MidiPorts.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/PortNames.h"
#include "upgrader/UpgradeSending.h"

namespace
{
    /** Where the port noted at `index` under `name` is now: a unit that has just restarted
        leaves the list and shifts the ports after it. -1 when the name has gone. */
    int currentIndexOf (const juce::String& name, int index)
    {
        const auto names = midiPorts().getOutputNames();
        return names[index] == name ? index : names.indexOf (name);
    }
}

bool leaveUpgradeMode()
{
    const auto names = midiPorts().getOutputNames();
    const auto resetFrame = UpgradeProtocol::makeCommandFrame (UpgradeProtocol::resetCommand, 0);

    for (int index = 0; index < names.size(); ++index)
    {
        const auto& name = names[index];

        if (name.trim().isEmpty() || ! isUpgradeDevice (name))
            continue;

        const auto currentIndex = currentIndexOf (name, index);

        if (currentIndex < 0)
            continue;

        if (auto output = midiPorts().openOutput (currentIndex))
        {
            // A fixed 1 ms after every message, whatever the system.
            OutputPacing pacing { true, 1, 1, 0 };
            sendCommandFrame (*output, resetFrame, pacing);
        }
    }

    juce::Thread::sleep (50);
    return velk::FirmwareUpgraderBase::countPortsContaining (upgradePortText, true) < 1;
}
