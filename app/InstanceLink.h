#pragma once

#include "app/InstanceLock.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Lets a second start of the program bring the running instance's window to the front.

    The running instance listens on the socket of its instance lock; a second process connects,
    sends one short request, and waits for the answer that tells it the request was taken. The
    listener serves many connections at once, each with a deadline of its own: it takes requests
    only from the user's own processes, reads at most a request's few bytes from each, drops a
    connection that sends anything else or nothing in time (the oldest when too many are open),
    and keeps listening whatever happens, also when it runs short of file descriptors.
*/
class InstanceLink final
{
public:
    /** Serves the socket of the held `lock`, which must outlive this object. `onRaiseRequest`
        is called on the message thread after requests arrive; each request is answered only
        once that call has been made, so a request that reaches an instance that is ending is
        never answered. */
    InstanceLink (const InstanceLock& lock, std::function<void()> onRaiseRequest);
    ~InstanceLink();

    /** False when the listener could not be started (the program then runs without the link). */
    bool isListening() const noexcept;

    enum class Answer
    {
        taken,         ///< the running instance took the request
        notOurs,       ///< another account holds the address; nothing was sent to it
        nobodyListens, ///< the address is free, or its holder takes no connection (it does not listen, or its queue is full)
        ended,         ///< the connection ended without an answer (an instance that ends), or could not be made
        noAnswer,      ///< an instance of the user holds the address and did not answer in time
        interrupted    ///< `stopHandle` became readable first (the process was asked to stop)
    };

    /** Asks the instance at `address` to come to the front and waits up to `timeoutMs` for it
        to take the request, or until `stopHandle` (when not -1) becomes readable. Makes one
        attempt. */
    static Answer askRunningInstanceToRaise (const InstanceAddress& address, int timeoutMs, int stopHandle = -1);

    /** The request a second start sends, then closes its sending side; and the byte that
        answers it once taken. */
    static constexpr const char* raiseRequest = "raise";
    static constexpr char acknowledgement = '+';

    /** How long one connection may take to deliver its request. */
    static constexpr int connectionTimeoutMs = 500;
    /** How many connections are served at once; the oldest is dropped for a new one. */
    static constexpr int maxConnections = 64;
    /** How long the listener leaves waiting connections queued when it cannot accept them. */
    static constexpr int acceptBackOffMs = 100;

private:
    class Listener;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLink)
};
