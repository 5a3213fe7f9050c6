/*
 * Times a full-size firmware upload through the upload engine alone, using a fresh Rig for each
 * iteration. Each upload is timed with JUCE's high-resolution counter, and the image the simulated
 * unit received is checked byte for byte against the patterned source image. The benchmark reports
 * the mean wall time, the MIDI messages per second and the ratio of the wall time to the tick
 * floor.
 */
#include "UploadRig.h"

#include <benchmark/benchmark.h>

#include <cstdio>

/** A full-size firmware upload to a simulated unit that answers after 2 ms, as the wizard's
    benchmark has it: the time is set by the engine's own sending and by its waits in 33 ms
    message-loop ticks. The floor is one tick for each of the 124 packets.
*/
namespace
{
    using UploadRig::Handler;
    using UploadRig::Rig;

    constexpr size_t imageSize = UpgradeProtocol::maxImageSize;
    // This is the ceiling of imageSize / 512; for example, 513 bytes gives (513 + 511) / 512 = 2
    // packets.
    constexpr int packets = (int) ((imageSize + 511) / 512);
    // The floor is one tick per packet, because each packet costs at least one wait.
    constexpr double floorMs = packets * Handler::tickMilliseconds;

    void BM_UploadFullImage (benchmark::State& state)
    {
        juce::TemporaryFile file (".bin");
        const auto image = UploadRig::largestImage();
        file.getFile().replaceWithData (image.getData(), image.getSize());

        double totalMs = 0.0;
        size_t totalMessages = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            // Building the rig is left out of the timing: it creates the unit, puts it into
            // upgrade mode, opens the handler and loads the image.
            auto rig = std::make_unique<Rig> (file.getFile());
            state.ResumeTiming();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto result = rig->handler.uploadFirmware();
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            state.PauseTiming();
            const auto received = rig->unit.receivedImage();

            // Only the first imageSize bytes are compared, so the unit may receive more data than
            // that without a skip.
            if (result.failed())
                state.SkipWithError (result.getErrorMessage().toRawUTF8());
            else if (received.size() < imageSize || std::memcmp (received.data(), image.getData(), imageSize) != 0)
                state.SkipWithError ("the unit received another image");

            totalMs += elapsed;
            totalMessages += rig->midi.recorded().size();
            // The rig is destroyed while the timer is paused, so its teardown is not counted.
            rig.reset();
            state.ResumeTiming();
        }

        const auto iterations = (double) state.iterations();
        const auto wallMs = totalMs / iterations;
        // The total counts every message recorded on the simulated MIDI system during all the
        // timed uploads.
        const auto messagesPerSecond = (double) totalMessages / (totalMs / 1000.0);

        state.counters["wall_ms"] = wallMs;
        state.counters["msgs_per_s"] = messagesPerSecond;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio_to_floor"] = wallMs / floorMs;

        std::printf ("upload of %d bytes (%d packets): %.1f ms wall, %.0f messages/s, %.3f x the floor of %d x %d ms = %.0f ms\n",
                     (int) imageSize, packets, wallMs, messagesPerSecond, wallMs / floorMs,
                     packets, Handler::tickMilliseconds, floorMs);
    }
}

BENCHMARK (BM_UploadFullImage)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
