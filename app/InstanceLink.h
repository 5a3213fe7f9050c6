#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Lets a second start of the program bring the running instance's window to the front.

    The running instance listens on a local socket in the user's instance folder; a second
    process connects, sends one short request and ends. The listener takes requests only from
    the user's own processes, reads at most a request's few bytes from each connection for a
    short while, drops a connection that sends anything else, and keeps listening.
*/
class InstanceLink final
{
public:
    /** Starts listening in `folder`; `onRaiseRequest` is called on the message thread after
        requests arrive. Only the holder of the instance lock should listen: a socket left in
        the folder by an instance that crashed is replaced. */
    InstanceLink (const juce::File& folder, std::function<void()> onRaiseRequest);
    ~InstanceLink();

    /** False when the socket could not be made (the program then runs without the link). */
    bool isListening() const noexcept;

    /** Asks the instance listening in `folder` to come to the front, trying again for a while
        when it is not listening yet; false when no instance took the request in time. */
    static bool askRunningInstanceToRaise (const juce::File& folder, int timeoutMs = 1000);

    static constexpr const char* socketName = "instance.socket";
    /** How long one connection may take to deliver its request. */
    static constexpr int connectionTimeoutMs = 500;

private:
    class Listener;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLink)
};
