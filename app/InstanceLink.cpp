#include "app/InstanceLink.h"

#include "app/AddressHolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr auto requestSize = std::char_traits<char>::length (InstanceLink::raiseRequest);

    /** Milliseconds left until the deadline, never below zero. */
    int millisecondsUntil (Clock::time_point deadline)
    {
        return (int) std::max<std::chrono::milliseconds::rep> (0, std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count());
    }

    void closeHandle (int& handle)
    {
        if (handle >= 0)
            ::close (handle);

        handle = -1;
    }

    /** The process at the other end belongs to this user (as the system saw it when it
        connected, or when it started listening). */
    bool isThisUsers (int connection)
    {
        ucred peer {};
        socklen_t peerSize = sizeof (peer);

        return ::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0
            && peer.uid == ::geteuid();
    }
}

/** Serves every connection at once on its own thread, hands each complete request to the
    message thread, and answers it once the message thread has taken it. */
class InstanceLink::Listener final : private juce::Thread,
                                     private juce::AsyncUpdater
{
public:
    Listener (int socketHandle, std::function<void()> onRaise)
        : juce::Thread ("Instance link"),
          listening (socketHandle), onRaiseRequest (std::move (onRaise))
    {
        if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) == 0)
            startThread();
    }

    ~Listener() override
    {
        if (isThreadRunning())
        {
            signalThreadShouldExit();
            wake();
            waitForThreadToExit (-1);
        }

        cancelPendingUpdate();
        closeHandle (wakePipe[0]);
        closeHandle (wakePipe[1]);
    }

    bool isRunning() const { return isThreadRunning(); }

private:
    struct Connection
    {
        int handle = -1;
        Clock::time_point deadline;                 ///< for its request to arrive
        char received[requestSize + 1] {};
        size_t numReceived = 0;
        juce::uint64 request = 0;                   ///< its number once complete; 0 while it is read
    };

    enum class Reading { incomplete, complete, dropped };

    /** Reads what has arrived: at most one byte more than a request, which the sender ends
        by closing its side. */
    static Reading readFrom (Connection& connection)
    {
        for (;;)
        {
            const auto count = ::recv (connection.handle, connection.received + connection.numReceived,
                                       sizeof (connection.received) - connection.numReceived, MSG_DONTWAIT);

            if (count == 0)
                return connection.numReceived == requestSize
                        && std::memcmp (connection.received, raiseRequest, requestSize) == 0
                     ? Reading::complete : Reading::dropped;

            if (count < 0)
            {
                if (errno == EINTR)
                    continue;

                return errno == EAGAIN ? Reading::incomplete : Reading::dropped;
            }

            connection.numReceived += (size_t) count;

            if (connection.numReceived > requestSize)
                return Reading::dropped;
        }
    }

    /** Reads the connection; false when it is done with and has been closed. */
    bool serveRequest (Connection& connection)
    {
        switch (readFrom (connection))
        {
            case Reading::incomplete:
                return true;

            case Reading::complete:
                connection.request = ++numRequests;
                triggerAsyncUpdate();
                return true;

            case Reading::dropped:
                break;
        }

        closeHandle (connection.handle);
        return false;
    }

    /** Sends the answer to a request the message thread has taken; false when it is done with. */
    bool serveAnswer (Connection& connection, short events, juce::uint64 numHandled)
    {
        if (connection.request <= numHandled)
            juce::ignoreUnused (::send (connection.handle, &acknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT));
        else if ((events & (POLLHUP | POLLERR)) == 0)
            return true;    // still waiting, and the sender too

        closeHandle (connection.handle);
        return false;
    }

    /** Takes the connections waiting in the queue; returns when to try again after a failure
        (the queued connection would wake the poll again at once), else a time in the past. */
    Clock::time_point acceptWaiting()
    {
        for (int n = 0; n < maxConnections; ++n)
        {
            Connection connection;
            connection.handle = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

            if (connection.handle < 0)
            {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;

                if (errno == EAGAIN)
                    break;

                // Out of file descriptors or memory: the connection stays queued until some are free.
                return Clock::now() + std::chrono::milliseconds (acceptBackOffMs);
            }

            if (! isThisUsers (connection.handle))
            {
                closeHandle (connection.handle);
                continue;
            }

            // A sender writes its request as soon as it is connected: often it is there already.
            connection.deadline = Clock::now() + std::chrono::milliseconds (connectionTimeoutMs);

            if (serveRequest (connection))
                connections.push_back (connection);

            if (connections.size() > (size_t) maxConnections)
                dropOldest();
        }

        return {};
    }

    /** Makes room: the oldest connection that has not delivered a request yet goes, else the oldest. */
    void dropOldest()
    {
        auto oldest = std::find_if (connections.begin(), connections.end(), [] (const Connection& c) { return c.request == 0; });

        if (oldest == connections.end())
            oldest = connections.begin();

        closeHandle (oldest->handle);
        connections.erase (oldest);
    }

    void run() override
    {
        std::vector<pollfd> handles;
        Clock::time_point acceptAgainAt {};

        while (! threadShouldExit())
        {
            const auto accepting = Clock::now() >= acceptAgainAt;
            auto timeoutMs = accepting ? -1 : millisecondsUntil (acceptAgainAt);

            // A negative handle is left out of the poll.
            handles.assign ({ { wakePipe[0], POLLIN, 0 }, { accepting ? listening : -1, POLLIN, 0 } });

            for (const auto& c : connections)
            {
                handles.push_back ({ c.handle, (short) (c.request == 0 ? POLLIN : 0), 0 });

                if (c.request == 0)
                    timeoutMs = timeoutMs < 0 ? millisecondsUntil (c.deadline)
                                              : std::min (timeoutMs, millisecondsUntil (c.deadline));
            }

            if (::poll (handles.data(), (nfds_t) handles.size(), timeoutMs) < 0)
            {
                if (errno != EINTR)
                    juce::Thread::sleep (acceptBackOffMs);

                continue;
            }

            if (handles[0].revents != 0)
                drainWakePipe();

            // Held while connections change or close: the message thread looks at them.
            const std::lock_guard<std::mutex> changing (connectionsLock);
            const auto numHandled = numHandledRequests.load();
            const auto now = Clock::now();
            size_t index = 2;

            for (auto c = connections.begin(); c != connections.end(); ++index)
            {
                const auto events = handles[index].revents;
                auto keep = c->request != 0 ? serveAnswer (*c, events, numHandled)
                                            : (events == 0 || serveRequest (*c));

                if (keep && c->request == 0 && now >= c->deadline)
                {
                    closeHandle (c->handle);
                    keep = false;
                }

                c = keep ? std::next (c) : connections.erase (c);
            }

            if (accepting && handles[1].revents != 0)
                acceptAgainAt = acceptWaiting();
        }

        const std::lock_guard<std::mutex> changing (connectionsLock);

        for (auto& c : connections)
            closeHandle (c.handle);

        connections.clear();
    }

    void handleAsyncUpdate() override
    {
        const auto received = numRequests.load();

        if (received == numHandledRequests.load())
            return;

        // A request whose sender has gone is not carried out: the sender gave up waiting (and
        // told its user so), or was ended, before the request was taken.
        if (onRaiseRequest != nullptr && aSenderWaits (received))
            onRaiseRequest();

        numHandledRequests = received;
        wake();
    }

    /** True when a request up to number `upTo` not handled yet still has its sender connected. */
    bool aSenderWaits (juce::uint64 upTo)
    {
        const std::lock_guard<std::mutex> looking (connectionsLock);
        const auto numHandled = numHandledRequests.load();

        return std::any_of (connections.begin(), connections.end(), [&] (const Connection& c)
        {
            if (c.request <= numHandled || c.request > upTo)
                return false;

            pollfd state { c.handle, 0, 0 };
            return ::poll (&state, 1, 0) >= 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        });
    }

    void wake()
    {
        const char byte = 0;
        juce::ignoreUnused (::write (wakePipe[1], &byte, 1));
    }

    void drainWakePipe()
    {
        char bytes[64];

        while (::read (wakePipe[0], bytes, sizeof (bytes)) > 0)
        {
        }
    }

    const int listening;
    int wakePipe[2] = { -1, -1 };
    const std::function<void()> onRaiseRequest;
    std::deque<Connection> connections;    ///< oldest first; changed by the listener's thread only, under the lock
    std::mutex connectionsLock;
    std::atomic<juce::uint64> numRequests { 0 }, numHandledRequests { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Listener)
};

InstanceLink::InstanceLink (const InstanceLock& lock, std::function<void()> onRaiseRequest)
{
    if (lock.getState() != InstanceLock::State::held)
        return;

    auto started = std::make_unique<Listener> (lock.getHandle(), std::move (onRaiseRequest));

    if (started->isRunning())
        listener = std::move (started);
}

InstanceLink::~InstanceLink() = default;

bool InstanceLink::isListening() const noexcept
{
    return listener != nullptr;
}

InstanceLink::Answer InstanceLink::askRunningInstanceToRaise (const InstanceAddress& address, int timeoutMs, int stopHandle)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    const auto answer = [&]
    {
        if (handle < 0)
            return Answer::ended;

        if (::connect (handle, address.get(), address.length) != 0)
        {
            // Refused (nothing listens) or a full queue: whoever holds the address takes no
            // connection, so only the system can tell whose it is. A full queue says nothing
            // about the holder: anyone may bind the name and listen without ever accepting.
            if (errno != ECONNREFUSED && errno != EAGAIN)
                return Answer::ended;

            const auto holder = findAddressHolder (address);
            return holder.has_value() && *holder != ::geteuid() ? Answer::notOurs : Answer::nobodyListens;
        }

        // Checked before anything is sent: the request goes to the user's own instance only.
        if (! isThisUsers (handle))
            return Answer::notOurs;

        // Closing the sending side ends the request.
        if (::send (handle, raiseRequest, requestSize, MSG_NOSIGNAL) != (ssize_t) requestSize
            || ::shutdown (handle, SHUT_WR) != 0)
            return Answer::ended;

        for (;;)
        {
            pollfd waits[] = { { handle, POLLIN, 0 }, { stopHandle, POLLIN, 0 } };
            const auto remainingMs = millisecondsUntil (deadline);

            if (remainingMs <= 0)
                return Answer::noAnswer;

            const auto ready = ::poll (waits, 2, remainingMs);

            if (ready < 0 && errno != EINTR)
                return Answer::ended;

            if (waits[1].revents != 0)
                return Answer::interrupted;

            if (ready <= 0)
                continue;

            char byte = 0;
            const auto count = ::recv (handle, &byte, 1, MSG_DONTWAIT);

            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;

            return count == 1 && byte == acknowledgement ? Answer::taken : Answer::ended;
        }
    }();

    closeHandle (handle);
    return answer;
}
