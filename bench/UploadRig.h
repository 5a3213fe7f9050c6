#pragma once

#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"
#include "upgrader/UpgradeProtocol.h"

/** The upload engine on its own with a simulated unit, as the benchmarks measure it (also
    against the whole wizard). */
namespace UploadRig
{
    using Handler = velk::FirmwareUpgraderBase::MidiInputHandler;

    /** A unit that answers at once races the engine's first test of each acknowledgement, and
        the outcome swings with the machine's load; a unit that takes 2 ms (a real one takes
        longer to write its flash) makes every packet cost one 33 ms wait tick. */
    constexpr int unitReplyDelayMs = 2;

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
            unit.setReplyDelay (unitReplyDelayMs);
            unit.enterUpgradeMode();
            handler.open ("Velk firmware upgrade 1");
            handler.loadFirmware (image);
        }

        SimulatedMidiSystem midi;
        SimulatedUnit unit { midi, "Orv-ane 5" };
        QuietOwner owner;
        Handler handler { owner };
    };

    /** An image of the largest size whose bytes follow a pattern. */
    inline juce::MemoryBlock largestImage()
    {
        juce::MemoryBlock image (UpgradeProtocol::maxImageSize);

        for (size_t i = 0; i < image.getSize(); ++i)
            image[i] = static_cast<char> (i * 31 + 7);

        return image;
    }
}
