#include "ScopedRuntimeFolder.h"
#include "app/InstanceFolder.h"
#include "app/InstanceLock.h"

#include <gtest/gtest.h>

TEST (InstanceLock, OneHolderAtATime)
{
    ScopedRuntimeFolder runtime;
    const auto folder = findInstanceFolder();
    ASSERT_EQ (folder, runtime.instanceFolder());

    {
        InstanceLock first (folder);
        EXPECT_EQ (first.getState(), InstanceLock::State::held);

        // The lock belongs to its open file: even in the same process a second one finds it taken.
        InstanceLock second (folder);
        EXPECT_EQ (second.getState(), InstanceLock::State::taken);
    }

    // Ended holders leave it free.
    InstanceLock next (folder);
    EXPECT_EQ (next.getState(), InstanceLock::State::held);

    // No folder, no lock: the program then runs on its own.
    EXPECT_EQ (InstanceLock (juce::File()).getState(), InstanceLock::State::unavailable);
    EXPECT_EQ (InstanceLock (folder.getChildFile ("missing")).getState(), InstanceLock::State::unavailable);
}
