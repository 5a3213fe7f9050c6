#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/UpgradeProtocol.h"

#include <benchmark/benchmark.h>

#include <cstdio>

/** A full-size firmware upload to a simulated unit that answers at once: the time is set by the
    engine's own sending and by its waits in 33 ms message-loop ticks. The floor is one tick for
    each of the 124 packets.
*/
namespace
{
    using Handler = velk::FirmwareUpgraderBase::MidiInputHandler;

    constexpr size_t imageSize = UpgradeProtocol::maxImageSize;
    constexpr int packets = (int) ((imageSize + 511) / 512);
    constexpr double floorMs = packets * Handler::tickMilliseconds;

    class QuietOwner final : public velk::UploadOwner
    {
    public:
        int getTargetProduct() const override                { return 103; }
        void setUploadProgress (int, int, int) override      {}
        void setStatusText (const juce::String&) override    {}
        bool runsOnWindows10OrLater() const override         { return false; }
    };

    /** A unit in upgrade mode and the engine, opened on its port with the image loaded. */
    struct Rig
    {
        explicit Rig (const juce::File& image)
        {
            unit.setReplyDelay (0);
            unit.enterUpgradeMode();
            handler.open ("Velk firmware upgrade 1");
            handler.loadFirmware (image);
        }

        SimulatedMidiSystem midi;
        SimulatedUnit unit { midi, "Orv-ane 5" };
        QuietOwner owner;
        Handler handler { owner };
    };

    void BM_UploadFullImage (benchmark::State& state)
    {
        juce::TemporaryFile file (".bin");
        juce::MemoryBlock image (imageSize);

        for (size_t i = 0; i < imageSize; ++i)
            image[i] = static_cast<char> (i * 31 + 7);

        file.getFile().replaceWithData (image.getData(), image.getSize());

        double totalMs = 0.0;
        size_t totalMessages = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            auto rig = std::make_unique<Rig> (file.getFile());
            state.ResumeTiming();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto result = rig->handler.uploadFirmware();
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            state.PauseTiming();
            const auto received = rig->unit.receivedImage();

            if (result.failed())
                state.SkipWithError (result.getErrorMessage().toRawUTF8());
            else if (received.size() < imageSize || std::memcmp (received.data(), image.getData(), imageSize) != 0)
                state.SkipWithError ("the unit received another image");

            totalMs += elapsed;
            totalMessages += rig->midi.recorded().size();
            rig.reset();
            state.ResumeTiming();
        }

        const auto iterations = (double) state.iterations();
        const auto wallMs = totalMs / iterations;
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
