#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>

/** The messages of the firmware upgrade protocol. The enter-upgrade SysEx and the sync message
    are plain MIDI; command frames and data packets travel byte by byte in the nibble transport.
*/
namespace UpgradeProtocol
{
    /** Command codes of the frames; a unit acknowledges a frame with its code as note number. */
    enum Command : std::uint8_t
    {
        eraseCommand   = 0x00,
        dataCommand    = 0x01,  // the code that data packets carry
        resetCommand   = 0x02,
        connectCommand = 0x7F
    };

    inline constexpr std::size_t frameSize = 17;
    inline constexpr std::size_t packetSize = 530;
    inline constexpr std::size_t packetPayloadSize = 512;
    inline constexpr std::size_t packetHeaderSize = 17;

    /** Images of at least 512 and fewer than 63,488 bytes (at most 124 packets) are uploaded. */
    inline constexpr std::size_t minImageSize = 512;
    inline constexpr std::size_t maxImageSize = 63487;

    using Frame = std::array<std::uint8_t, frameSize>;
    using Packet = std::array<std::uint8_t, packetSize>;

    /** 8F 7F 7F, sent before every command frame. */
    juce::MidiMessage syncMessage();

    /** The enter-upgrade SysEx for a product: the 8-byte short form for length 8, else the
        9-byte long form. */
    juce::MidiMessage makeEnterUpgradeSysex (int modelCode, int length);
    juce::MidiMessage makeEnterUpgradeSysexLong (int modelCode);

    /** The erase parameter of a model: 0x71 for 94, 130, 182 and 183, 0x70 for every other
        code (also for codes outside the table of 0 to 199). */
    std::uint8_t eraseParameter (int modelCode) noexcept;

    /** The sum of the bytes, modulo 256. */
    std::uint8_t checksum (const std::uint8_t* bytes, std::size_t count) noexcept;

    /** A command frame with its checksum. */
    Frame makeCommandFrame (Command command, std::uint8_t parameter) noexcept;

    /** A data packet carrying up to 512 bytes of the image from `data`; when fewer are
        available the rest of the payload is zero filler, which the checksum covers. */
    Packet makeDataPacket (std::uint8_t sequence, const std::uint8_t* data, std::size_t available) noexcept;

    /** What a message from the unit says. */
    enum class UnitSignal
    {
        none,           // not addressed to the upgrader, or an unknown note
        connectAck,
        eraseAck,
        blockAck,
        resetAck,
        code3Ack,
        endSignal       // velocity 127, whatever the note
    };

    UnitSignal decodeUnitMessage (const juce::MidiMessage& message) noexcept;
}
