/*
 * Checks four small upgrader helpers in isolation: string joining, a scope-bound flag, the output
 * pacing counter, and the mapping of operating systems to Windows generation numbers.
 */
#include "common/OsVersion.h"
#include "upgrader/JoinCStrings.h"
#include "upgrader/ScopedFlag.h"
#include "upgrader/UpgradeSending.h"

#include <gtest/gtest.h>

TEST (UpgraderHelpers, JoinCStringsReturnsTheFirstWhenNothingIsAdded)
{
    const char* first = "Velk";

    // These compare pointers, so when nothing is appended the very first pointer must come back,
    // not a copy. An empty or absent tail adds nothing, and appending stops at the first nullptr.
    EXPECT_EQ (joinCStrings (first, { "" }).get(), first);
    EXPECT_EQ (joinCStrings (first, {}).get(), first);
    EXPECT_EQ (joinCStrings (first, { nullptr, "ignored" }).get(), first);

    // Empty pieces are skipped, and " not this" is dropped because a nullptr comes before it.
    const auto joined = joinCStrings (first, { " Firmware", "", " Upgrader", nullptr, " not this" });
    EXPECT_NE (joined.get(), first);
    EXPECT_STREQ (joined.get(), "Velk Firmware Upgrader");

    // A null first string contributes nothing, leaving just "x".
    EXPECT_STREQ (joinCStrings (nullptr, { "x" }).get(), "x");
}

TEST (UpgraderHelpers, ScopedFlagInvertsForItsLifetime)
{
    bool active = false;

    {
        const ScopedFlag guard (active);
        EXPECT_TRUE (active);
    }

    EXPECT_FALSE (active);
}

TEST (UpgraderHelpers, PacingCountsOnlyWhenEnabled)
{
    OutputPacing off;
    paceMidiOutput (off);
    EXPECT_EQ (off.counter, 0);

    // With 2 as the second value, the counter goes to 1 on the first call and wraps to 0 on the
    // second. With pacing off it never moves.
    OutputPacing on { true, 2, 0, 0 };
    paceMidiOutput (on);
    EXPECT_EQ (on.counter, 1);
    paceMidiOutput (on);
    EXPECT_EQ (on.counter, 0);
}

TEST (UpgraderHelpers, WindowsGenerations)
{
    using OS = juce::SystemStats;

    EXPECT_EQ (operatingSystemGeneration (OS::Windows10), 7);
    EXPECT_EQ (operatingSystemGeneration (OS::Windows11), 8);
    EXPECT_EQ (operatingSystemGeneration (OS::Windows8_1), 6);
    EXPECT_EQ (operatingSystemGeneration (OS::Linux), 0);
    EXPECT_EQ (operatingSystemGeneration (OS::MacOS_13), 0);
    EXPECT_EQ (operatingSystemGeneration (OS::UnknownOS), 0);

   #if JUCE_WINDOWS
    // On Windows the answer must agree with the generation threshold; elsewhere it must be false.
    EXPECT_EQ (isWindows10OrLater(), operatingSystemGeneration() >= windows10Generation);
   #else
    EXPECT_FALSE (isWindows10OrLater());
   #endif
}
