/*
 * Builds the port lists that the upgrader shows from the port system's current names. Repeats and
 * blanks are dropped, names holding a fixed excluded text are filtered out, and every upgrade-mode
 * port is shown under one shared display name. realPortName maps that name back by its position in
 * the output list.
 */
#include "upgrader/PortNames.h"

#include "common/MidiPorts.h"
#include "upgrader/FirmwareUpgraderBase.h"

juce::StringArray rawPortNames (bool outputs)
{
    return outputs ? midiPorts().getOutputNames() : midiPorts().getInputNames();
}

juce::StringArray usablePortNames (bool outputs, bool excludeUpgradePorts)
{
    auto names = rawPortNames (outputs);
    // Repeats are compared case-sensitively, and removeEmptyStrings (true) also drops names made
    // only of whitespace.
    names.removeDuplicates (false);
    names.removeEmptyStrings (true);

    juce::StringArray usable;

    for (const auto& name : names)
        if (isUsablePortName (name, true, ! excludeUpgradePorts))
            usable.add (name);

    return usable;
}

juce::StringArray portNames (bool outputs)
{
    return usablePortNames (outputs, false);
}

juce::String displayPortName (const juce::String& name)
{
    return name.containsIgnoreCase (upgradePortText) ? juce::String (upgradePortDisplayName) : name;
}

juce::StringArray displayPortNames (bool outputs)
{
    juce::StringArray shown;

    for (const auto& name : portNames (outputs))
        shown.add (displayPortName (name));

    return shown;
}

juce::String realPortName (const juce::String& displayName)
{
    if (! displayName.containsIgnoreCase (upgradePortText))
        return displayName;

    // Taken once, so that both lists describe the same moment.
    const auto names = portNames (true);
    juce::StringArray shown;

    for (const auto& name : names)
        shown.add (displayPortName (name));

    // Every upgrade-mode port shows the same display name, so indexOf, which is case-sensitive,
    // finds the first of them. A name that holds the upgrade text but is not exactly the display
    // name finds nothing and resolves to an empty string.
    const auto index = shown.indexOf (displayName);
    return index >= 0 ? names[index] : juce::String();
}

bool isUsablePortName (const juce::String& name, bool listing, bool allowUpgradePorts)
{
    if (! listing)
        return isUpgradeDevice (name);

    // The excluded text is tested ignoring case, so it removes a name whatever its capitalisation.
    return ! name.containsIgnoreCase ("Microsoft")
            && (allowUpgradePorts || ! name.containsIgnoreCase (upgradePortText));
}

bool isUpgradeDevice (const juce::String& name)
{
    using Wizard = velk::FirmwareUpgraderBase;

    if (name.containsIgnoreCase (upgradePortText))
        return true;

    return Wizard::testMode && ! Wizard::autoMode
            && name.toLowerCase().trim().matchesWildcard ("VELK*Midi*", true);
}
