#pragma once

#include <functional>

/** Waits on the message thread that keep the message loop running, so windows, keys and timers
    stay alive while a step waits. Once the application has been asked to quit (the main window's
    close button, Ctrl-C), JUCE's loop no longer runs and returns at once on every call; these
    waits then return at once too and say so, and a caller stops waiting instead of spinning.
*/
namespace MessageLoopWait
{
    /** Whether this is the message thread (and there is one). */
    bool isMessageThread();

    /** Whether the application has been asked to quit. */
    bool isQuitting();

    /** Runs the message loop for the time. False, at once, once the application is quitting. */
    bool runFor (int milliseconds);

    /** Runs the message loop until `isDone` says so, asking it between messages and at least
        every millisecond or two, so that the end is noticed when it comes. False, at once, once
        the application is quitting. */
    bool runUntil (const std::function<bool()>& isDone);
}
