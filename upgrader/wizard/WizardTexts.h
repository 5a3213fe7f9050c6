#pragma once

#include <juce_core/juce_core.h>

namespace velk
{

/** The caption of a step button: "Connect", "Erase", "Activate", "Select Version" or (offline)
    "Load File", "Upgrade"; "Invalid Step" outside 0 to 4. */
juce::String stepName (int step, bool online);

/** The instruction shown beside a step; empty outside 0 to 4. */
juce::String stepInstruction (int step, bool online);

/** The title base: the run count in repeat mode, a trailing "." in test mode. */
juce::String windowTitle();

/** The maker's web site, named in the offline instruction of step 4. */
inline constexpr const char* makerWebSite = "www.velkaudioworks.example";

} // namespace velk
