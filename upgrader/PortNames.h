#pragma once

#include <juce_core/juce_core.h>

/** Lists, filters and translates MIDI port names for the upgrader. The lists are the port
    system's of the moment; `outputs` picks the output list when true, the input list when false.
*/

/** What the name of every port of a unit in upgrade mode contains. */
inline constexpr const char* upgradePortText = "Velk firmware upgrade";

/** How lists shown to the user name a port of a unit in upgrade mode. */
inline constexpr const char* upgradePortDisplayName = "Velk firmware upgrade manager";

/** The system's list of the moment, as it is: repeats, blanks and all. */
juce::StringArray rawPortNames (bool outputs);

/** Distinct, non-blank names of the list that isUsablePortName accepts as a listing, in list order. */
juce::StringArray usablePortNames (bool outputs, bool excludeUpgradePorts);

/** All distinct non-blank names that do not contain "Microsoft". */
juce::StringArray portNames (bool outputs);

/** The name as shown to the user: the display name for an upgrade-mode port, else the name. */
juce::String displayPortName (const juce::String& name);

/** displayPortName of each of portNames (outputs), so index i of both lists is the same port. */
juce::StringArray displayPortNames (bool outputs);

/** The output port's own name for a name shown to the user; several upgrade-mode ports resolve
    to the first of them, an unknown display name to an empty string. */
juce::String realPortName (const juce::String& displayName);

/** Listing: not a "Microsoft" port and, unless allowed, not an upgrade-mode port.
    Not listing: isUpgradeDevice. */
bool isUsablePortName (const juce::String& name, bool listing, bool allowUpgradePorts);

/** Whether the port belongs to a unit in upgrade mode. In test mode without auto mode a unit in
    normal mode ("VELK*Midi*") stands in for one. */
bool isUpgradeDevice (const juce::String& name);
