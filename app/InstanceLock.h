#pragma once

#include <juce_core/juce_core.h>

/** The single-instance lock of one user: a lock file in the user's instance folder.

    The lock belongs to the open file, so a second process (or a second lock in the same
    process) finds it taken, and the system drops it when its holder ends, however it ends.
*/
class InstanceLock final
{
public:
    enum class State
    {
        held,       ///< this object holds the lock: no other instance runs
        taken,      ///< another instance holds it
        unavailable ///< no lock could be made (no folder): the program runs on its own
    };

    /** Tries once, without waiting, to take the lock in `folder`. */
    explicit InstanceLock (const juce::File& folder);
    ~InstanceLock();

    State getState() const noexcept { return state; }

    static constexpr const char* fileName = "instance.lock";

private:
    int handle = -1;
    State state = State::unavailable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLock)
};
