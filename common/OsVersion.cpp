/*
 * Maps JUCE's operating-system type to a Windows generation by testing and removing the Windows
 * flag bits.
 */
#include "common/OsVersion.h"

int operatingSystemGeneration (juce::SystemStats::OperatingSystemType type) noexcept
{
    const auto value = static_cast<int> (type);
    const auto windows = static_cast<int> (juce::SystemStats::Windows);

    // A non-Windows type shares no bit with the Windows value and gives 0.
    return (value & windows) != 0 ? value - windows : 0;
}

int operatingSystemGeneration()
{
    return operatingSystemGeneration (juce::SystemStats::getOperatingSystemType());
}

bool isWindows10OrLater()
{
    return operatingSystemGeneration() >= windows10Generation;
}
