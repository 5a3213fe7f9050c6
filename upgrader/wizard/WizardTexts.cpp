/*
 * Builds the wizard's visible texts: the step captions, the instruction beside each step and the
 * window title. stepInstruction quotes the caption from stepName, so a caption change carries into
 * most instructions, while windowTitle reads the shared run flags.
 */
#include "upgrader/wizard/WizardTexts.h"

#include "upgrader/FirmwareUpgraderBase.h"

namespace velk
{

namespace
{
    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

juce::String stepName (int step, bool online)
{
    switch (step)
    {
        case 0:  return "Connect";
        case 1:  return "Erase";
        case 2:  return "Activate";
        // Only this caption depends on online.
        case 3:  return online ? "Select Version" : "Load File";
        case 4:  return "Upgrade";
        default: return "Invalid Step";
    }
}

juce::String stepInstruction (int step, bool online)
{
    const auto name = stepName (step, online);

    switch (step)
    {
        case 0:  return "Please connect your Velk device and click " + quoted (name) + " button to create the connection.";
        case 1:  return "Click " + quoted (name) + " button to enter into \"Firmware upgrade mode\".";
        case 2:  return "Click " + quoted (name) + " button to activate the \"Firmware upgrade mode\".";
        case 3:
            // The online text names its button literally rather than through name.
            if (online)
                return "Click \"Select Version\", the process will automatically \nsearch for the most up to date firmware "
                       "for your device \nat our server.";

            return "Download the latest firmware on " + quoted (makerWebSite)
                     + ", then click the \"Load File\" button to browse the firmware file.";
        case 4:  return "Click " + quoted (name) + " to start the file upload process.";
        default: return {};
    }
}

juce::String windowTitle()
{
    using Flags = FirmwareUpgraderBase;

    // With runCount 3 and countedRunLimit 10 this gives "Firmware Upgrade[3/10]"; repeat mode wins
    // over test mode's trailing dot.
    if (Flags::repeatMode)
        return juce::String::formatted ("Firmware Upgrade[%d/%d]", Flags::runCount, Flags::countedRunLimit);

    return Flags::testMode ? "Firmware Upgrade." : "Firmware Upgrade";
}

} // namespace velk
