#include "app/InstanceLink.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr char raiseRequest[] = { 'r', 'a', 'i', 's', 'e' };

    int millisecondsUntil (Clock::time_point deadline)
    {
        return (int) std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
    }

    /** The socket's address in `folder`; false when the path does not fit into one. */
    bool addressIn (const juce::File& folder, sockaddr_un& address)
    {
        if (folder == juce::File())
            return false;

        const auto path = folder.getChildFile (InstanceLink::socketName).getFullPathName();
        const auto size = path.getNumBytesAsUTF8();

        if (size >= sizeof (address.sun_path))
            return false;

        address = {};
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.toRawUTF8(), size);
        return true;
    }

    void closeHandle (int& handle)
    {
        if (handle >= 0)
            ::close (handle);

        handle = -1;
    }

    /** (JUCE's File takes a socket for a folder and cannot delete one.) */
    void removeSocketFile (const juce::File& file)
    {
        ::unlink (file.getFullPathName().toRawUTF8());
    }

    /** True when the connection comes from one of the user's processes and delivers exactly
        the request, then ends, within the time-out. Reads at most one byte more than that. */
    bool readsRaiseRequest (int connection, int wakeHandle)
    {
        ucred peer {};
        socklen_t peerSize = sizeof (peer);

        if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid())
            return false;

        char received[sizeof (raiseRequest) + 1];
        size_t numReceived = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds (InstanceLink::connectionTimeoutMs);

        for (;;)
        {
            const auto remainingMs = millisecondsUntil (deadline);

            if (remainingMs <= 0)
                return false;

            pollfd handles[] = { { connection, POLLIN, 0 }, { wakeHandle, POLLIN, 0 } };

            if (::poll (handles, 2, remainingMs) < 0 && errno != EINTR)
                return false;

            if (handles[1].revents != 0)
                return false;

            if (handles[0].revents == 0)
                continue;

            const auto count = ::recv (connection, received + numReceived, sizeof (received) - numReceived, MSG_DONTWAIT);

            if (count == 0)
                return numReceived == sizeof (raiseRequest)
                    && std::memcmp (received, raiseRequest, sizeof (raiseRequest)) == 0;

            if (count < 0)
            {
                if (errno == EINTR || errno == EAGAIN)
                    continue;

                return false;
            }

            numReceived += (size_t) count;

            if (numReceived > sizeof (raiseRequest))
                return false;
        }
    }
}

/** Accepts one connection at a time on its own thread and hands each request to the message thread. */
class InstanceLink::Listener final : private juce::Thread,
                                     private juce::AsyncUpdater
{
public:
    Listener (int socketHandle, const juce::File& socketFile, std::function<void()> onRaise)
        : juce::Thread ("Instance link"),
          listening (socketHandle), file (socketFile), onRaiseRequest (std::move (onRaise))
    {
        if (::pipe2 (wakePipe, O_CLOEXEC) == 0)
            startThread();
    }

    ~Listener() override
    {
        if (isThreadRunning())
        {
            signalThreadShouldExit();
            const char wake = 0;
            juce::ignoreUnused (::write (wakePipe[1], &wake, 1));
            waitForThreadToExit (-1);
        }

        cancelPendingUpdate();
        closeHandle (listening);
        closeHandle (wakePipe[0]);
        closeHandle (wakePipe[1]);
        removeSocketFile (file);
    }

    bool isRunning() const { return isThreadRunning(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd handles[] = { { listening, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

            if (::poll (handles, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                return;
            }

            if (handles[1].revents != 0)
                return;

            auto connection = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection < 0)
                continue;

            if (readsRaiseRequest (connection, wakePipe[0]))
            {
                ++numRequests;
                triggerAsyncUpdate();
            }

            closeHandle (connection);
        }
    }

    void handleAsyncUpdate() override
    {
        for (auto n = numRequests.exchange (0); n > 0 && onRaiseRequest != nullptr; --n)
            onRaiseRequest();
    }

    int listening;
    int wakePipe[2] = { -1, -1 };
    const juce::File file;
    const std::function<void()> onRaiseRequest;
    std::atomic<int> numRequests { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Listener)
};

InstanceLink::InstanceLink (const juce::File& folder, std::function<void()> onRaiseRequest)
{
    sockaddr_un address;

    if (! addressIn (folder, address))
        return;

    auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (handle < 0)
        return;

    const auto file = folder.getChildFile (socketName);
    removeSocketFile (file);

    if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (handle, 8) != 0)
    {
        closeHandle (handle);
        return;
    }

    auto started = std::make_unique<Listener> (handle, file, std::move (onRaiseRequest));

    if (started->isRunning())
        listener = std::move (started);
}

InstanceLink::~InstanceLink() = default;

bool InstanceLink::isListening() const noexcept
{
    return listener != nullptr;
}

bool InstanceLink::askRunningInstanceToRaise (const juce::File& folder, int timeoutMs)
{
    sockaddr_un address;

    if (! addressIn (folder, address))
        return false;

    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (handle < 0)
            return false;

        const auto sent = ::connect (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
                       && ::send (handle, raiseRequest, sizeof (raiseRequest), MSG_NOSIGNAL) == (ssize_t) sizeof (raiseRequest);
        const auto error = errno;
        closeHandle (handle);

        if (sent)
            return true;

        // The running instance may have taken its lock and not be listening yet, or be busy
        // with other connections.
        const auto worthAnotherTry = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;

        if (! worthAnotherTry || millisecondsUntil (deadline) <= 0)
            return false;

        juce::Thread::sleep (20);
    }
}
