/*
 * Decides at start whether this process becomes the user's single instance, brings a running one
 * to the front, ends, or runs without the guard. claim watches for stop signals while decide
 * loops. Each round, decide tries to take the lock, and when the lock is taken it asks the holder
 * to raise and maps the answer to an outcome. Refused and ended connections are retried until the
 * deadline, so the lock is won as soon as its holder is gone. If the watch reports a stop signal,
 * every outcome except raised becomes interrupted.
 */
#include "app/InstanceStart.h"

#include "app/InstanceLink.h"
#include "app/StopSignalWatch.h"
#include "common/ProgramIdentity.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    InstanceStart decided (InstanceStart::Outcome outcome, const juce::String& problem = {})
    {
        InstanceStart start;
        start.outcome = outcome;
        // Problems get the program's name as a prefix; an empty problem stays empty.
        start.problem = problem.isEmpty() ? juce::String() : juce::String (ProgramIdentity::name) + ": " + problem;
        return start;
    }

    InstanceStart runsOnItsOwn (const juce::String& why)
    {
        return decided (InstanceStart::Outcome::unguarded, why + "; this copy runs without the single-instance guard.");
    }

    InstanceStart notTaken()
    {
        return decided (InstanceStart::Outcome::unanswered,
                        "the running copy did not answer the request to come to the front; this start ends.");
    }

    InstanceStart interruptedBy (int signal)
    {
        auto start = decided (InstanceStart::Outcome::interrupted);
        start.stopSignal = signal;
        return start;
    }

    /** Waits up to `ms` for the handle to become readable; true when it did. */
    bool readableWithin (int handle, int ms)
    {
        pollfd wait { handle, POLLIN, 0 };
        // A handle of -1 is ignored by poll, so this just waits `ms` and returns false.
        return ::poll (&wait, 1, ms) > 0 && wait.revents != 0;
    }
}

InstanceStart InstanceStart::claim (const InstanceAddress& address, int timeoutMs)
{
    // Ctrl+C and SIGTERM end a start that waits for the running instance at once.
    const StopSignalWatch stopSignals;
    // The watch's handle lets a wait for the running instance stop as soon as a signal arrives.
    auto start = decide (address, timeoutMs, stopSignals.getHandle());

    // Also one that arrived while the start did not wait: the user asked for no editor.
    if (stopSignals.getSignal() != 0 && start.outcome != Outcome::raised)
        return interruptedBy (stopSignals.getSignal());

    return start;
}

InstanceStart InstanceStart::decide (const InstanceAddress& address, int timeoutMs, int stopHandle)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    std::optional<Clock::time_point> refusedSince;

    for (;;)
    {
        // A fresh lock each round: a failed one has already closed its socket, and the holder may
        // have ended since the last try.
        auto lock = std::make_unique<InstanceLock> (address);

        if (lock->getState() == InstanceLock::State::held)
        {
            auto start = decided (Outcome::first);
            start.lock = std::move (lock);
            return start;
        }

        if (lock->getState() == InstanceLock::State::unavailable)
            return runsOnItsOwn ("the single-instance lock cannot be taken (" + juce::String (std::strerror (lock->getError())) + ")");

        // After the deadline this is negative; clamped to 0, one attempt is still made and ends
        // with noAnswer once connected.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();

        switch (InstanceLink::askRunningInstanceToRaise (address, (int) std::max<decltype (remaining)> (remaining, 0), stopHandle))
        {
            case InstanceLink::Answer::taken:
                return decided (Outcome::raised);

            case InstanceLink::Answer::notOurs:
                return runsOnItsOwn ("another account holds this user's single-instance lock");

            case InstanceLink::Answer::noAnswer:
                return notTaken();

            case InstanceLink::Answer::interrupted:
                return decided (Outcome::interrupted);

            case InstanceLink::Answer::nobodyListens:
                // The first refusal starts a clock, and only refusals lasting notListeningMs give
                // up the guard: an instance that has bound its lock but not yet listened refuses
                // only briefly.
                if (! refusedSince.has_value())
                    refusedSince = Clock::now();
                else if (Clock::now() - *refusedSince >= std::chrono::milliseconds (notListeningMs))
                    return runsOnItsOwn ("this user's single-instance lock is held by a process that takes no connection");

                break;

            case InstanceLink::Answer::ended:
                // An instance that was ending: the lock may be free by now.
                refusedSince.reset();
                break;
        }

        if (Clock::now() >= deadline)
            return notTaken();

        // The 10 ms pause between tries also watches the stop handle.
        if (readableWithin (stopHandle, 10))
            return decided (Outcome::interrupted);
    }
}
