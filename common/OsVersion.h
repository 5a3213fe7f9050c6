#pragma once

#include <juce_core/juce_core.h>

/** The Windows generation for an operating-system type: the type minus
    juce::SystemStats::Windows on Windows (Windows 10 is 7, Windows 11 is 8), 0 elsewhere.
*/
int operatingSystemGeneration (juce::SystemStats::OperatingSystemType type) noexcept;

/** The generation of the system the program runs on. */
int operatingSystemGeneration();

/** The generation of Windows 10; later versions have higher ones. */
inline constexpr int windows10Generation = 7;

/** True only on Windows 10 or later. */
bool isWindows10OrLater();
