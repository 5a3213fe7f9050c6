#include "app/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock (const juce::File& folder)
{
    if (folder == juce::File())
        return;

    // Not inherited by programs this one starts (a browser from the About box), which would
    // otherwise keep the lock after this instance has ended.
    handle = ::open (folder.getChildFile (fileName).getFullPathName().toRawUTF8(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (handle < 0)
        return;

    if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
    {
        state = State::held;
        return;
    }

    state = errno == EWOULDBLOCK ? State::taken : State::unavailable;
    ::close (handle);
    handle = -1;
}

InstanceLock::~InstanceLock()
{
    if (handle >= 0)
        ::close (handle);
}
