#include "ScopedInstanceName.h"
#include "app/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

TEST (InstanceLock, OneHolderAtATimeAndNothingLeftWhenItEnds)
{
    ScopedInstanceName name;

    {
        InstanceLock first;
        EXPECT_EQ (first.getState(), InstanceLock::State::held);

        // Even in the same process a second one finds it taken.
        InstanceLock second;
        EXPECT_EQ (second.getState(), InstanceLock::State::taken);
    }

    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::held);

    // A holder that is killed leaves nothing behind: the next one takes the lock at once.
    const auto address = name.address();
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const auto holder = ::fork();
    ASSERT_GE (holder, 0);

    if (holder == 0)
    {
        InstanceLock held (address);
        const char state = held.getState() == InstanceLock::State::held ? 'h' : '-';
        juce::ignoreUnused (::write (ready[1], &state, 1));

        for (;;)
            ::pause();
    }

    char state = 0;
    EXPECT_EQ (::read (ready[0], &state, 1), 1);
    EXPECT_EQ (state, 'h');
    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::taken);

    ::kill (holder, SIGKILL);
    ASSERT_EQ (::waitpid (holder, nullptr, 0), holder);
    EXPECT_EQ (InstanceLock().getState(), InstanceLock::State::held);

    ::close (ready[0]);
    ::close (ready[1]);
}
