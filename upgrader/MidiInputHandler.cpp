#include "upgrader/MidiInputHandler.h"

#include "common/NibbleTransport.h"
#include "common/RegularFileReading.h"
#include "upgrader/MessageLoopWait.h"
#include "upgrader/UpgradeProtocol.h"
#include "upgrader/UpgradeSending.h"

namespace velk
{

using namespace UpgradeProtocol;

namespace
{
    constexpr auto noOutputText = "No MIDI output device is open";
    constexpr auto stoppedText = "The upgrade was stopped";
}

FirmwareUpgraderBase::MidiInputHandler::MidiInputHandler (UploadOwner& uploadOwner)
    : owner (uploadOwner), modelCode (uploadOwner.getTargetProduct())
{
}

FirmwareUpgraderBase::MidiInputHandler::~MidiInputHandler()
{
    // The input goes first, so that no callback runs while the rest is taken down.
    if (midiInput != nullptr)
        midiInput->stop();

    midiInput.reset();
    midiOutput.reset();
}

void FirmwareUpgraderBase::MidiInputHandler::open (const juce::String& portName)
{
    close();

    auto& ports = midiPorts();
    const auto input = ports.findInput (portName, true);
    const auto output = ports.findOutput (portName);

    if (input.has_value())
    {
        midiInput = ports.openInput (*input, this);

        if (midiInput != nullptr)
            midiInput->start();
    }

    midiOutput = output.has_value() ? ports.openOutput (*output) : nullptr;
}

void FirmwareUpgraderBase::MidiInputHandler::close()
{
    if (midiInput == nullptr)
        return;

    midiInput->stop();
    midiInput.reset();
    midiOutput.reset();
}

bool FirmwareUpgraderBase::MidiInputHandler::isOpen() const noexcept
{
    return midiInput != nullptr && midiOutput != nullptr;
}

void FirmwareUpgraderBase::MidiInputHandler::loadFirmware (const juce::File& file)
{
    firmwareData.free();
    firmwareSize = 0;
    firmwareFile = file;

    // One byte more than the largest image is enough to refuse a file; a huge file is not
    // read into memory, and its size can't wrap around the 32-bit count. Only a regular file is
    // read, and opening it never waits: a FIFO or a device leaves an empty image.
    constexpr auto readLimit = maxImageSize + 1;
    juce::MemoryBlock data;

    if (! readRegularFile (file, readLimit, data))
        return;

    firmwareData.calloc (data.getSize() + 1);
    data.copyTo (firmwareData.get(), 0, data.getSize());
    firmwareSize = (std::uint32_t) data.getSize();
}

void FirmwareUpgraderBase::MidiInputHandler::clearAcks() noexcept
{
    for (auto* flag : { &resetAck, &blockAck, &eraseAck, &connectAck, &endFlag, &code3Ack })
        flag->store (false);
}

void FirmwareUpgraderBase::MidiInputHandler::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    switch (decodeUnitMessage (message))
    {
        case UnitSignal::connectAck:  connectAck = true; break;
        case UnitSignal::eraseAck:    eraseAck = true;   break;
        case UnitSignal::blockAck:    blockAck = true;   break;
        case UnitSignal::resetAck:    resetAck = true;   break;
        case UnitSignal::code3Ack:    code3Ack = true;   break;
        case UnitSignal::endSignal:   endFlag = true;    break;
        case UnitSignal::none:        break;
    }
}

bool FirmwareUpgraderBase::MidiInputHandler::waitForFlag (const std::atomic<bool>& flag, int ticks,
                                                              const std::atomic<bool>* stopFlag)
{
    for (int tick = 0; ! flag; ++tick)
    {
        // A program that is quitting runs no more ticks: the wait ends there.
        if (tick >= ticks || ! MessageLoopWait::runFor (tickMilliseconds))
            break;

        if (! flag && stopFlag != nullptr && *stopFlag)
            return false;
    }

    // Nothing may follow a wait once the program is quitting, whatever the unit answered.
    return flag && ! MessageLoopWait::isQuitting();
}

void FirmwareUpgraderBase::MidiInputHandler::runMessageLoopOnce()
{
    MessageLoopWait::runFor (0);
}

juce::Result FirmwareUpgraderBase::MidiInputHandler::failUpload (const juce::String& text)
{
    clearAcks();
    return juce::Result::fail (text);
}

juce::Result FirmwareUpgraderBase::MidiInputHandler::failWait (const juce::String& text)
{
    return failUpload (MessageLoopWait::isQuitting() ? juce::String (stoppedText) : text);
}

juce::Result FirmwareUpgraderBase::MidiInputHandler::readyToSend()
{
    if (MessageLoopWait::isQuitting())
        return failUpload (stoppedText);

    // The waits run the message loop and the owner is called in between, so the ports may
    // have been closed by the time of the next send: that ends the upload.
    if (midiOutput == nullptr)
        return failUpload (noOutputText);

    return juce::Result::ok();
}

bool FirmwareUpgraderBase::MidiInputHandler::wasStopped (const juce::Result& result)
{
    return result.getErrorMessage() == stoppedText;
}

juce::Result FirmwareUpgraderBase::MidiInputHandler::uploadFirmware()
{
    if (midiInput == nullptr)
        return juce::Result::fail ("No MIDI input device is open");

    if (midiOutput == nullptr)
        return juce::Result::fail (noOutputText);

    if (firmwareData == nullptr || firmwareSize < minImageSize || firmwareSize > maxImageSize)
        return failUpload ("Firmware may not exist!");

    clearAcks();
    const auto total = (int) firmwareSize + 3;
    OutputPacing pacing;
    pacing.enabled = owner.runsOnWindows10OrLater();

    const auto sendFrame = [&] (Command command, std::uint8_t parameter)
    {
        auto ready = readyToSend();

        if (ready)
            sendCommandFrame (*midiOutput, makeCommandFrame (command, parameter), pacing);

        return ready;
    };

    // Connect
    owner.setUploadProgress (4, 0, total);
    owner.setStatusText ("Connecting...");
    if (auto sent = sendFrame (connectCommand, 0); ! sent)
        return sent;

    if (! waitForFlag (connectAck, commandWaitTicks))
        return failWait ("Could not connect to hardware");

    runMessageLoopOnce();

    // Erase
    owner.setUploadProgress (4, 1, total);
    owner.setStatusText ("Erasing...");
    if (auto sent = sendFrame (eraseCommand, eraseParameter (modelCode)); ! sent)
        return sent;

    if (! waitForFlag (eraseAck, commandWaitTicks))
        return failWait ("Could not erase existing firmware");

    runMessageLoopOnce();

    // Install, one packet at a time, each acknowledged before the next goes out
    owner.setUploadProgress (4, 2, total);
    owner.setStatusText ("Installing...");

    std::uint8_t sequence = 0;

    for (std::uint32_t position = 0; position < firmwareSize; position += (std::uint32_t) packetPayloadSize)
    {
        if (auto ready = readyToSend(); ! ready)
            return ready;

        const auto packet = makeDataPacket (sequence++, firmwareData + position, firmwareSize - position);

        // Cleared first: an acknowledgement that arrives while the last bytes are still
        // being sent counts for this packet.
        blockAck = false;

        sendNibbleBlocks (*midiOutput, packet, [&] { paceMidiOutput (pacing); });

        if (! waitForFlag (blockAck, packetWaitTicks))
            return failWait ("Could not write new firmware");

        owner.setUploadProgress (4, (int) (position + packetPayloadSize), total);
    }

    runMessageLoopOnce();

    // Reset: one attempt; silence counts as success, an end signal alone asks for a power cycle
    owner.setStatusText ("Resetting...");
    resetAck = false;

    if (auto sent = sendFrame (resetCommand, 0); ! sent)
        return sent;

    const auto resetAcknowledged = waitForFlag (resetAck, commandWaitTicks, &endFlag);
    const auto ended = endFlag.load();
    clearAcks();

    if (! resetAcknowledged && ended)
        return juce::Result::fail ("Your firmware has been upgraded! Power off your unit and wait for 5 seconds, "
                                   "then turn back on for changes to take effect");

    runMessageLoopOnce();
    return juce::Result::ok();
}

} // namespace velk
