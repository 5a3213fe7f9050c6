#pragma once

#include "upgrader/BackgroundTask.h"

/** Downloads a firmware image to a file on a thread of its own, so the caller's message loop
    keeps running. Each connection has a time-out, the whole download a deadline (the pauses
    between attempts included). Only a whole image counts: a 200 answer with a head read to its
    end, whose body is sent as it is (no coding) and whose end the answer tells (a Content-Length
    or chunks), received to that end and no larger than the largest image. A refused or dropped
    connection, a transfer broken off (in its head too) and a server error (500 to 599) are tried
    again, up to three attempts in all; anything else is final. On failure the file is removed.
    Destroying a download stops its transfer at once.
*/
class FirmwareDownload final
{
public:
    /** Starts at once; an empty address fails at once. */
    FirmwareDownload (const juce::URL& address, const juce::File& target);

    bool isFinished() const noexcept         { return task.isFinished(); }
    /** Valid once finished. */
    juce::Result getResult() const           { return task.getResult(); }

    /** Waits for the result, looking every `pollMs`; see BackgroundTask::waitForResult. */
    juce::Result waitForResult (int pollMs)  { return task.waitForResult (pollMs); }

    static constexpr int attempts = 3;
    static constexpr int timeoutMs = 5000;
    static constexpr int deadlineMs = 50000;
    static constexpr int pauseBetweenAttemptsMs = 300;

private:
    static juce::Result download (const juce::URL& address, const juce::File& target,
                                  HttpFetch::Cancellation& cancellation);

    BackgroundTask task;

    JUCE_DECLARE_NON_COPYABLE (FirmwareDownload)
};
