#pragma once

#include <juce_core/juce_core.h>

/** Downloads a firmware image to a file on a thread of its own, so the caller's message loop
    keeps running. Each connection has a time-out, only a 2xx answer counts, and a body larger
    than the largest image is refused. A refused connection or a server error (5xx) is tried
    again, up to three attempts in all; a 4xx answer or a time-out is final. On failure the file
    is removed.
*/
class FirmwareDownload final : private juce::Thread
{
public:
    /** Starts at once; an empty address fails at once. */
    FirmwareDownload (const juce::URL& address, const juce::File& target);
    ~FirmwareDownload() override;

    bool isFinished() const noexcept         { return finished; }
    /** Valid once finished. */
    juce::Result getResult() const;

    static constexpr int attempts = 3;
    static constexpr int timeoutMs = 5000;
    static constexpr int pauseBetweenAttemptsMs = 300;

private:
    void run() override;
    juce::Result download();
    void finish (const juce::Result& outcome);

    const juce::URL address;
    const juce::File target;
    std::atomic<bool> finished { false };
    mutable juce::CriticalSection resultLock;
    juce::Result result { juce::Result::ok() };

    JUCE_DECLARE_NON_COPYABLE (FirmwareDownload)
};
