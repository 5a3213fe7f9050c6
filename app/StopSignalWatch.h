#pragma once

#include <juce_core/juce_core.h>

/** While it lives, the signals that ask a program to stop (SIGINT from Ctrl+C, SIGTERM) are
    caught: the first one makes `getHandle()` readable, so that a wait polling it ends at once, and
    is kept in `getSignal()`. The handlers that were there before come back when it goes; a signal
    the process was told to ignore stays ignored. One watch at a time.
*/
class StopSignalWatch final
{
public:
    StopSignalWatch();
    ~StopSignalWatch();

    /** Readable once a stop signal has arrived; -1 when the watch could not be set up. */
    int getHandle() const noexcept;

    /** The stop signal that arrived; 0 while none has. */
    int getSignal() const noexcept;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopSignalWatch)
};
