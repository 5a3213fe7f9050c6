#pragma once

#include "common/MidiPorts.h"
#include "upgrader/FirmwareUpgraderBase.h"
#include "upgrader/UploadOwner.h"

#include <atomic>
#include <cstdint>

/** The upload engine: owns the MIDI ports of a unit in upgrade mode and the firmware image,
    decodes the unit's acknowledgements on the MIDI input thread (it only sets flags there) and
    uploads the image from the message thread: connect, erase, data packets, reset.
*/
class velk::FirmwareUpgraderBase::MidiInputHandler final : public juce::MidiInputCallback
{
public:
    /** Takes the owner's target product as its model code, for good. */
    explicit MidiInputHandler (UploadOwner& owner);
    ~MidiInputHandler() override;

    /** Closes, then opens the input whose name equals the name ignoring case and the output
        whose name equals it exactly, and starts the input. A name missing from a list leaves
        that port closed. */
    void open (const juce::String& portName);

    /** Stops and releases the input and the output; does nothing when no input is open. */
    void close();

    /** True when both an input and an output are open. */
    bool isOpen() const noexcept;

    /** Reads the whole file as the new image; an unreadable file, or anything but a regular file
        (a FIFO, a device), leaves an empty image. */
    void loadFirmware (const juce::File& file);

    /** Runs the upload on the message thread; the result names the first failure. Once the
        program has been asked to quit, nothing more is sent to the unit: the upload stops where
        it is with a result that `wasStopped` recognises. */
    juce::Result uploadFirmware();

    /** Whether an upload's result says that it was stopped by a quit, not by the unit. */
    static bool wasStopped (const juce::Result& result);

    int getModelCode() const noexcept { return modelCode; }

    void clearAcks() noexcept;

    /** Called on the MIDI input thread: sets the flag of an acknowledgement, nothing else. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** One wait tick: the message loop runs for this long between tests of a flag. */
    static constexpr int tickMilliseconds = 33;
    static constexpr int commandWaitTicks = 120;
    static constexpr int packetWaitTicks = 240;

private:
    /** Tests the flag, then up to `ticks` times runs a tick and tests again; a set `stopFlag`
        ends the wait after a tick, and so does a quit of the program. True when `flag` was set
        and the program is not quitting. */
    static bool waitForFlag (const std::atomic<bool>& flag, int ticks, const std::atomic<bool>* stopFlag = nullptr);
    static void runMessageLoopOnce();

    juce::Result failUpload (const juce::String& text);
    /** The failure of a wait that did not see its flag: stopped when the program is quitting. */
    juce::Result failWait (const juce::String& text);
    /** Ok when a frame or packet may go out now; else the stop, or the missing output. */
    juce::Result readyToSend();

    UploadOwner& owner;
    std::unique_ptr<MidiInputPort> midiInput;
    std::unique_ptr<MidiOutputPort> midiOutput;
    juce::File firmwareFile;
    juce::HeapBlock<std::uint8_t> firmwareData;
    std::uint32_t firmwareSize = 0;
    const int modelCode;

    std::atomic<bool> resetAck { false }, blockAck { false }, eraseAck { false },
                      connectAck { false }, endFlag { false }, code3Ack { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputHandler)
};
