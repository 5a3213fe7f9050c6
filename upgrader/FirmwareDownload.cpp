/*
 * Downloads a firmware image on a BackgroundTask. The constructor gives the task a job that runs
 * `download` with the task's cancellation and deletes the target whenever the outcome fails.
 * `download` checks its inputs, fetches the whole image into memory under HttpFetch limits and
 * retries, and only then writes the file.
 */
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
                // The file is removed after any failure, including a missing address.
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

    // Only a whole image counts: its end must be told by the answer, not by a close that may
    // have come early.
    HttpFetch::Limits limits { timeoutMs, HttpFetch::deadlineIn (deadlineMs), maxRedirects, UpgradeProtocol::maxImageSize };
    limits.needsKnownLength = true;

    juce::MemoryBlock image;
    // The image is held in memory, so the target is written only once a whole image has arrived.
    const auto outcome = HttpFetch::getWithRetries (address, limits, attempts, pauseBetweenAttemptsMs, image, cancellation);

    if (outcome.wasOk())
        return replaceFileContents (target, image) ? juce::Result::ok()
                                                   : juce::Result::fail ("Could not write " + target.getFullPathName());

    // A too-large body gets its own message; every other failure is worded by the outcome.
    if (outcome.failure == HttpFetch::Failure::tooLarge)
        return juce::Result::fail ("Larger than any firmware image");

    return juce::Result::fail (outcome.describe());
}
