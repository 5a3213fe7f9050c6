/*
 * Builds the byte-level messages of the firmware upgrade protocol and reads the unit's replies.
 * Command frames and data packets share one 14-byte preamble, put a command code at byte 14 and a
 * parameter or sequence at byte 15, and close with a byte-sum checksum over everything before it.
 * decodeUnitMessage maps the unit's note-on replies back to the command they acknowledge.
 */
#include "upgrader/UpgradeProtocol.h"

#include "upgrader/ProductTable.h"

#include <algorithm>
#include <cstring>

namespace UpgradeProtocol
{
    namespace
    {
        // The ten sync bytes and the address that open every frame and packet.
        constexpr std::uint8_t preamble[] = { 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                              0x1D, 0x03, 0x00, 0x49 };

        // Model codes 0 to 199 index the erase table; eraseParameter gives 0x70 for any other
        // code.
        constexpr int eraseTableSize = 200;
    }

    juce::MidiMessage syncMessage()
    {
        // A channel-16 note-off with note and velocity 127, built fresh on each call.
        return juce::MidiMessage (0x8F, 0x7F, 0x7F, 0.0);
    }

    juce::MidiMessage makeEnterUpgradeSysex (int modelCode, int length)
    {
        const auto family = firmwareFamilyCode (modelCode);
        // Masked so that every data byte stays below 0x80 whatever the code.
        const auto high = static_cast<std::uint8_t> ((family >> 7) & 0x7F);
        // The code is split into two 7-bit bytes: a family code of 300 gives high 2 and low 44.
        const auto low = static_cast<std::uint8_t> (family & 0x7F);

        if (length == 8)
        {
            const std::uint8_t bytes[] = { 0xF0, 0x1D, 0x03, high, low, 0x55, 0x7F, 0xF7 };
            return juce::MidiMessage (bytes, (int) sizeof (bytes));
        }

        // Every length other than 8 lands here, so both makeEnterUpgradeSysexLong's 9 and any
        // other value give this form.
        const std::uint8_t bytes[] = { 0xF0, 0x1D, 0x03, high, low, 0x00, 0x7F, 0x7F, 0xF7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes));
    }

    juce::MidiMessage makeEnterUpgradeSysexLong (int modelCode)
    {
        return makeEnterUpgradeSysex (modelCode, 9);
    }

    std::uint8_t eraseParameter (int modelCode) noexcept
    {
        // The table is a function-local static, built on the first call and reused by later ones.
        static const auto table = []
        {
            std::array<std::uint8_t, eraseTableSize> entries {};
            entries.fill (0x70);

            for (auto code : { 94, 130, 182, 183 })
                entries[(std::size_t) code] = 0x71;

            return entries;
        }();

        return juce::isPositiveAndBelow (modelCode, eraseTableSize) ? table[(std::size_t) modelCode] : std::uint8_t (0x70);
    }

    std::uint8_t checksum (const std::uint8_t* bytes, std::size_t count) noexcept
    {
        // The sum is kept in an unsigned int and truncated, so 0xFF plus 0x02 gives 0x01.
        unsigned int sum = 0;

        for (std::size_t i = 0; i < count; ++i)
            sum += bytes[i];

        return static_cast<std::uint8_t> (sum & 0xFF);
    }

    Frame makeCommandFrame (Command command, std::uint8_t parameter) noexcept
    {
        Frame frame {};
        std::memcpy (frame.data(), preamble, sizeof (preamble));
        frame[14] = command;
        frame[15] = parameter;
        // Bytes 0 to 15 are summed into byte 16, the last of the frame's 17.
        frame[16] = checksum (frame.data(), 16);
        return frame;
    }

    Packet makeDataPacket (std::uint8_t sequence, const std::uint8_t* data, std::size_t available) noexcept
    {
        Packet packet {};    // the filler after a short image's end stays 0
        std::memcpy (packet.data(), preamble, sizeof (preamble));
        packet[14] = dataCommand;
        packet[15] = sequence;
        // Byte 16 stays zero, so the payload runs from packetHeaderSize 17 to 528 and byte 529
        // holds the checksum: 17 + 512 + 1 = 530.
        packet[16] = 0x00;

        // A null pointer leaves an all-filler payload, and an `available` above 512 is capped at
        // 512.
        if (data != nullptr)
            std::memcpy (packet.data() + packetHeaderSize, data, std::min (available, packetPayloadSize));

        packet[packetSize - 1] = checksum (packet.data(), packetSize - 1);
        return packet;
    }

    UnitSignal decodeUnitMessage (const juce::MidiMessage& message) noexcept
    {
        if (message.getRawDataSize() < 3)
            return UnitSignal::none;

        const auto* bytes = message.getRawData();

        if (bytes[0] != 0x9F)
            return UnitSignal::none;

        // The velocity test comes before the note switch, so velocity 127 gives endSignal even on
        // note 0x7F.
        if (bytes[2] == 0x7F)
            return UnitSignal::endSignal;

        switch (bytes[1])
        {
            case connectCommand:    return UnitSignal::connectAck;
            case eraseCommand:      return UnitSignal::eraseAck;
            case dataCommand:       return UnitSignal::blockAck;
            case resetCommand:      return UnitSignal::resetAck;
            case 0x03:              return UnitSignal::code3Ack;
            default:                return UnitSignal::none;
        }
    }
}
