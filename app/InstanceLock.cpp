#include "app/InstanceLock.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

InstanceLock::InstanceLock (const InstanceAddress& address)
{
    // Not inherited by programs this one starts (a browser from the About box), which would
    // otherwise keep the lock after this instance has ended.
    handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (handle >= 0 && ::bind (handle, address.get(), address.length) == 0
                    && ::listen (handle, SOMAXCONN) == 0)
    {
        state = State::held;
        return;
    }

    error = errno;
    state = error == EADDRINUSE ? State::taken : State::unavailable;

    if (handle >= 0)
        ::close (handle);

    handle = -1;
}

InstanceLock::~InstanceLock()
{
    if (handle >= 0)
        ::close (handle);
}
