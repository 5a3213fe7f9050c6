#include "upgrader/FirmwareDownload.h"

#include "common/FileReplacing.h"
#include "upgrader/HttpFetch.h"
#include "upgrader/UpgradeProtocol.h"

namespace
{
    constexpr int maxRedirects = 5;

    /** A refused connection or a server error may pass; a 4xx answer or a server that let the
        time-out run out will not do better a second time. */
    bool isWorthRetrying (int status, juce::uint32 elapsedMs) noexcept
    {
        return (status == 0 && elapsedMs < (juce::uint32) FirmwareDownload::timeoutMs / 2) || status >= 500;
    }
}

FirmwareDownload::FirmwareDownload (const juce::URL& url, const juce::File& file)
    : juce::Thread ("Firmware download"), address (url), target (file)
{
    if (address.isEmpty())
        finish (juce::Result::fail ("No download address"));
    else
        startThread();
}

FirmwareDownload::~FirmwareDownload()
{
    signalThreadShouldExit();
    notify();
    stopThread (2 * timeoutMs);
}

juce::Result FirmwareDownload::getResult() const
{
    const juce::ScopedLock lock (resultLock);
    return result;
}

void FirmwareDownload::finish (const juce::Result& outcome)
{
    if (outcome.failed())
        target.deleteFile();

    {
        const juce::ScopedLock lock (resultLock);
        result = outcome;
    }

    finished = true;
}

void FirmwareDownload::run()
{
    finish (download());
}

juce::Result FirmwareDownload::download()
{
    auto outcome = juce::Result::fail ("Not tried");

    for (int attempt = 0; attempt < attempts && ! threadShouldExit(); ++attempt)
    {
        if (attempt > 0 && wait (pauseBetweenAttemptsMs))
            break; // told to stop

        juce::MemoryBlock image;
        int status = 0;
        const auto started = juce::Time::getMillisecondCounter();
        outcome = HttpFetch::readAll (address, timeoutMs, maxRedirects, UpgradeProtocol::maxImageSize, image, &status);

        if (outcome.wasOk() && image.getSize() > UpgradeProtocol::maxImageSize)
            return juce::Result::fail ("Larger than any firmware image");

        if (outcome.wasOk())
            return replaceFileContents (target, image)
                       ? juce::Result::ok()
                       : juce::Result::fail ("Could not write " + target.getFullPathName());

        if (! isWorthRetrying (status, juce::Time::getMillisecondCounter() - started))
            break;
    }

    return outcome;
}
