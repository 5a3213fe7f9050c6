#pragma once

#include "app/InstanceAddress.h"

#include <juce_core/juce_core.h>

/** The single-instance lock of one user: the user's instance address, bound and listened on.

    Only one socket on the machine can hold the name, and the system frees it when its holder
    ends, however it ends: nothing stale is ever left. The socket is the one the running
    instance takes raise requests on (InstanceLink).
*/
class InstanceLock final
{
public:
    enum class State
    {
        held,       ///< this object holds the lock: no other instance of the user runs
        taken,      ///< the name is held by someone else
        unavailable ///< no socket could be made or bound (see getError)
    };

    /** Tries once, without waiting, to take the lock at `address`. */
    explicit InstanceLock (const InstanceAddress& address = InstanceAddress::ofThisUser());
    ~InstanceLock();

    State getState() const noexcept { return state; }

    /** The errno of the failure when unavailable. */
    int getError() const noexcept { return error; }

    /** The listening socket while held, else -1; it stays this object's. */
    int getHandle() const noexcept { return handle; }

private:
    int handle = -1;
    State state = State::unavailable;
    int error = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
