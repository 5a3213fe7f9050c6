#pragma once

#include "upgrader/BackgroundTask.h"

/** Downloads a firmware image to a file on a thread of its own, so the caller's message loop
    keeps running. Each connection has a time-out, the whole download a deadline, only a whole 2xx
    answer counts, and a body larger than the largest image is refused. A refused or dropped
    connection, a transfer broken off and a server error (5xx) are tried again, up to three
    attempts in all; a 4xx answer, a refused redirect or a time-out is final. On failure the file
    is removed. Destroying a download stops its transfer at once.
*/
class FirmwareDownload final
{
public:
    /** Starts at once; an empty address fails at once. */
    FirmwareDownload (const juce::URL& address, const juce::File& target);

    bool isFinished() const noexcept         { return task.isFinished(); }
    /** Valid once finished. */
    juce::Result getResult() const           { return task.getResult(); }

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
