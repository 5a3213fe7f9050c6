#include "support/SimulatedUnit.h"

#include <algorithm>

namespace
{
    constexpr std::uint8_t frameStart[] = { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                            0x1D, 0x03, 0x00, 0x49 };

    constexpr std::size_t frameSize = 17, packetSize = 530, packetHeaderSize = 17;
    constexpr std::uint8_t dataCode = 0x01;

    bool isSync (const juce::uint8* bytes, int size)
    {
        return size == 3 && bytes[0] == 0x8F && bytes[1] == 0x7F && bytes[2] == 0x7F;
    }

    bool isEnterUpgradeRequest (const juce::MidiMessage& message)
    {
        const auto* bytes = message.getRawData();
        const auto size = message.getRawDataSize();
        return message.isSysEx() && (size == 8 || size == 9) && bytes[1] == 0x1D && bytes[2] == 0x03;
    }

    juce::String hexOf (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize());
    }
}

SimulatedUnit::SimulatedUnit (SimulatedMidiSystem& midiSystem, const juce::String& normalPortName,
                              const juce::String& upgradePortName)
    : system (midiSystem), normalName (normalPortName), upgradeName (upgradePortName)
{
    system.addOutput (normalName, this);
    system.addInput (normalName);
    thread = std::thread ([this] { run(); });
}

SimulatedUnit::~SimulatedUnit()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    wakeUp.notify_all();
    thread.join();
    hidePorts();
}

void SimulatedUnit::run()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        if (actions.empty())
        {
            wakeUp.wait (guard);
            continue;
        }

        const auto next = actions.begin();

        if (Clock::now() < next->first)
        {
            wakeUp.wait_until (guard, next->first);
            continue;
        }

        auto action = std::move (next->second);
        actions.erase (next);

        // The system's lock is taken by the action; never while holding ours.
        guard.unlock();
        action();
        guard.lock();
    }
}

void SimulatedUnit::schedule (std::function<void()> action)
{
    actions.emplace (Clock::now() + std::chrono::milliseconds (replyDelayMs), std::move (action));
    wakeUp.notify_all();
}

void SimulatedUnit::answer (std::vector<juce::MidiMessage> messages)
{
    schedule ([this, messages]
    {
        for (const auto& message : messages)
            system.sendFromDevice (upgradeName, message);
    });
}

void SimulatedUnit::switchMode (bool toUpgradeMode)
{
    const std::lock_guard<std::mutex> portsGuard (portsLock);

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! present || upgradeMode == toUpgradeMode)
            return;
    }

    // The old ports go before the mode changes: a message still sent to them is lost, as with a
    // unit that restarts, instead of reaching the unit in its other mode.
    const auto& oldName = toUpgradeMode ? normalName : upgradeName;
    const auto& newName = toUpgradeMode ? upgradeName : normalName;
    system.removeOutput (oldName);
    system.removeInput (oldName);

    {
        const std::lock_guard<std::mutex> guard (lock);
        upgradeMode = toUpgradeMode;
        pending.clear();
        syncSeen = false;
    }

    system.addOutput (newName, this);
    system.addInput (newName);
}

void SimulatedUnit::hidePorts()
{
    const std::lock_guard<std::mutex> portsGuard (portsLock);
    juce::String name;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! present)
            return;

        present = false;
        name = upgradeMode ? upgradeName : normalName;
    }

    system.removeOutput (name);
    system.removeInput (name);
}

void SimulatedUnit::enterUpgradeMode()
{
    switchMode (true);
}

bool SimulatedUnit::isInUpgradeMode() const
{
    const std::lock_guard<std::mutex> portsGuard (portsLock);
    const std::lock_guard<std::mutex> guard (lock);
    return upgradeMode;
}

bool SimulatedUnit::isPresent() const
{
    const std::lock_guard<std::mutex> portsGuard (portsLock);
    const std::lock_guard<std::mutex> guard (lock);
    return present;
}

void SimulatedUnit::setReplyDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    replyDelayMs = juce::jmax (0, milliseconds);
}

void SimulatedUnit::setReaction (Stage stage, Reaction reaction, int packetIndex)
{
    const std::lock_guard<std::mutex> guard (lock);
    reactions[{ stage, stage == Stage::packet ? packetIndex : -1 }] = reaction;
}

std::vector<std::uint8_t> SimulatedUnit::receivedImage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return image;
}

std::vector<int> SimulatedUnit::sequenceNumbers() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return sequences;
}

std::vector<SimulatedUnit::Command> SimulatedUnit::receivedCommands() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return commands;
}

int SimulatedUnit::numEnterRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return enterRequests;
}

juce::StringArray SimulatedUnit::protocolErrors() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return errors;
}

//==============================================================================
void SimulatedUnit::receive (const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! present)
        return;

    if (upgradeMode)
    {
        decode (message);
    }
    else if (isEnterUpgradeRequest (message))
    {
        // The unit restarts in upgrade mode a moment later; a second request changes nothing.
        ++enterRequests;
        schedule ([this] { switchMode (true); });
    }
}

void SimulatedUnit::decode (const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();

    if (isSync (bytes, size))
    {
        if (! pending.empty())
            errors.add ("sync in the middle of a message");

        pending.clear();
        syncSeen = true;
        return;
    }

    if (size != 3 || bytes[0] != 0x9F || bytes[1] > 0x0F || bytes[2] > 0x0F)
    {
        errors.add ("not a nibble message: " + hexOf (message));
        pending.clear();
        return;
    }

    pending.push_back (static_cast<std::uint8_t> ((bytes[1] << 4) | bytes[2]));

    if (pending.size() < 15)
        return;

    const auto expected = pending[14] == dataCode ? packetSize : frameSize;

    if (pending.size() == expected)
    {
        const auto block = std::move (pending);
        pending.clear();
        handleBlock (block);
        syncSeen = false;
    }
}

void SimulatedUnit::handleBlock (const std::vector<std::uint8_t>& bytes)
{
    if (! std::equal (std::begin (frameStart), std::end (frameStart), bytes.begin()))
    {
        errors.add ("wrong start of a frame or packet");
        return;
    }

    unsigned int sum = 0;

    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];

    if ((sum & 0xFF) != bytes.back())
    {
        errors.add ("wrong checksum");
        return;
    }

    if (bytes.size() == frameSize)
    {
        if (! syncSeen)
        {
            errors.add ("command frame without a sync message");
            return;
        }

        const Command command { bytes[14], bytes[15] };
        commands.push_back (command);

        switch (command.code)
        {
            case 0x7F:  react (Stage::connect, command.code, -1); break;
            case 0x00:  image.clear(); sequences.clear(); react (Stage::erase, command.code, -1); break;
            case 0x02:  react (Stage::reset, command.code, -1); break;
            default:    errors.add ("unknown command " + juce::String::toHexString (command.code)); break;
        }

        return;
    }

    if (syncSeen)
        errors.add ("data packet after a sync message");

    if (bytes[16] != 0)
        errors.add ("data packet with a nonzero byte 16");

    const auto index = (int) sequences.size();
    sequences.push_back (bytes[15]);
    image.insert (image.end(), bytes.begin() + (std::ptrdiff_t) packetHeaderSize, bytes.end() - 1);
    react (Stage::packet, dataCode, index);
}

SimulatedUnit::Reaction SimulatedUnit::reactionFor (Stage stage, int packetIndex) const
{
    for (auto index : { packetIndex, -1 })
    {
        const auto found = reactions.find ({ stage, index });

        if (found != reactions.end())
            return found->second;
    }

    return Reaction::acknowledge;
}

void SimulatedUnit::react (Stage stage, std::uint8_t code, int packetIndex)
{
    switch (reactionFor (stage, packetIndex))
    {
        case Reaction::acknowledge:
            answer ({ juce::MidiMessage (0x9F, code, 0x00, 0.0) });

            if (stage == Stage::reset)
                schedule ([this] { switchMode (false); });

            break;

        case Reaction::stayQuiet:
            break;

        case Reaction::sendEndSignal:
            answer ({ juce::MidiMessage (0x9F, code, 0x7F, 0.0) });
            break;

        case Reaction::sendGarbage:
        {
            const std::uint8_t sysex[] = { 0xF0, 0x7E, code, 0xF7 };
            answer ({ juce::MidiMessage (0x9E, code, 0x00, 0.0),        // another channel
                      juce::MidiMessage (0x8F, code, 0x00, 0.0),        // a Note Off
                      juce::MidiMessage (0x9F, 0x05, 0x00, 0.0),        // no such command
                      juce::MidiMessage (0x9F, 0x03, 0x00, 0.0),        // acknowledges nothing waited for
                      juce::MidiMessage (sysex, (int) sizeof (sysex)) });
            break;
        }

        case Reaction::disappear:
            schedule ([this] { hidePorts(); });
            break;
    }
}
