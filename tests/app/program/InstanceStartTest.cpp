#include "ScopedInstanceName.h"
#include "app/InstanceStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <thread>

namespace
{
    /** A start that waits for a running instance which takes no request (stopped), and a stop
        signal: SIGINT (Ctrl+C) or SIGTERM. */
    class InstanceStartStopSignal : public testing::TestWithParam<int>
    {
    protected:
        static void ignore (int) {}

        ScopedInstanceName name;
    };
}

TEST_P (InstanceStartStopSignal, EndsTheWaitAtOnce)
{
    const auto signal = GetParam();

    InstanceLock stopped (name.address());
    ASSERT_EQ (stopped.getState(), InstanceLock::State::held);

    // Only the start's own handling may end the wait: the signal itself does nothing here.
    struct sigaction harmless {}, previous {};
    harmless.sa_handler = ignore;
    ASSERT_EQ (::sigaction (signal, &harmless, &previous), 0);

    // Sent once the start's request waits in the stopped instance's queue.
    std::thread sender ([&stopped, signal]
    {
        pollfd queued { stopped.getHandle(), POLLIN, 0 };

        if (::poll (&queued, 1, 20000) == 1)
            ::kill (::getpid(), signal);
    });

    constexpr int limitMs = 60000;
    const auto started = std::chrono::steady_clock::now();
    const auto start = InstanceStart::claim (name.address(), limitMs);
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    sender.join();

    EXPECT_EQ (start.outcome, InstanceStart::Outcome::interrupted);
    EXPECT_EQ (start.stopSignal, signal);
    EXPECT_TRUE (start.problem.isEmpty()) << start.problem;

    // Ended by the signal, long before the time limit.
    EXPECT_LT (tookMs, limitMs / 2);

    // The signal's handling is what it was before the start.
    struct sigaction after {};
    ::sigaction (signal, nullptr, &after);
    EXPECT_EQ (after.sa_handler, &ignore);

    ::sigaction (signal, &previous, nullptr);
}

INSTANTIATE_TEST_SUITE_P (CtrlCAndTerm, InstanceStartStopSignal, testing::Values (SIGINT, SIGTERM));
