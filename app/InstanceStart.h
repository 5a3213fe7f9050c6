#pragma once

#include "app/InstanceLock.h"

#include <memory>

/** What a start of the program does about the user's single instance: it takes the user's
    lock, or asks the instance that holds it to come to the front, or runs on its own.

    A start never ends on the word of a stranger: it ends only when the user's running instance
    has taken its request, or when that instance is there and does not answer. A request that
    reaches an instance that is ending is not taken, and the start then tries the lock again.
    Another account can at most cost the user the single-instance guard.
*/
struct InstanceStart
{
    enum class Outcome
    {
        first,      ///< `lock` holds the user's lock: this start is the user's instance
        unguarded,  ///< the lock cannot be had (`problem` says why): this start runs on its own
        raised,     ///< the running instance took the request to come to the front
        unanswered, ///< an instance of the user holds the lock and did not take the request (`problem`)
        interrupted ///< a stop signal (`stopSignal`) arrived while the start waited
    };

    Outcome outcome = Outcome::unguarded;
    std::unique_ptr<InstanceLock> lock;
    /** A line for the user when the start cannot do what it should; empty otherwise. */
    juce::String problem;
    /** The signal that interrupted the start (SIGINT, SIGTERM). */
    int stopSignal = 0;

    /** Decides within about `timeoutMs`, or at once when asked to stop (Ctrl+C, SIGTERM) while
        it waits. */
    static InstanceStart claim (const InstanceAddress& address = InstanceAddress::ofThisUser(), int timeoutMs = 5000);

    /** How long the address may stay bound by a socket that takes no connection (it does not
        listen, or its queue stays full): the user's own instance listens as soon as it has bound
        it, and takes every connection as it comes. */
    static constexpr int notListeningMs = 1000;

private:
    static InstanceStart decide (const InstanceAddress&, int timeoutMs, int stopHandle);
};
