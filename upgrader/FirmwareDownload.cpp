#include "upgrader/FirmwareDownload.h"

#include "common/FileReplacing.h"
#include "upgrader/UpgradeProtocol.h"

namespace
{
    constexpr int maxRedirects = 5;
}

FirmwareDownload::FirmwareDownload (const juce::URL& address, const juce::File& target)
    : task ("Firmware download", [address, target] (HttpFetch::Cancellation& cancellation)
            {
                const auto outcome = download (address, target, cancellation);

                if (outcome.failed())
                    target.deleteFile();

                return outcome;
            })
{
}

juce::Result FirmwareDownload::download (const juce::URL& address, const juce::File& target,
                                         HttpFetch::Cancellation& cancellation)
{
    if (address.isEmpty())
        return juce::Result::fail ("No download address");

    if (target == juce::File())
        return juce::Result::fail ("No file to write");

    const HttpFetch::Limits limits { timeoutMs, HttpFetch::deadlineIn (deadlineMs), maxRedirects,
                                     UpgradeProtocol::maxImageSize };
    HttpFetch::Outcome outcome;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0 && ! cancellation.pause (pauseBetweenAttemptsMs))
            return juce::Result::fail ("Cancelled");

        juce::MemoryBlock image;
        outcome = HttpFetch::get (address, limits, image, &cancellation);

        if (outcome.wasOk())
            return replaceFileContents (target, image)
                       ? juce::Result::ok()
                       : juce::Result::fail ("Could not write " + target.getFullPathName());

        if (outcome.failure == HttpFetch::Failure::tooLarge)
            return juce::Result::fail ("Larger than any firmware image");

        if (! outcome.isWorthRetrying())
            break;
    }

    return juce::Result::fail (outcome.describe());
}
