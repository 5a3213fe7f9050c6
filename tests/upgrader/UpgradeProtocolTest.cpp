/*
 * Checks the byte-level upgrade protocol against fixed bytes: command frames, erase parameters,
 * sync and enter-upgrade messages, data packets, and the decoding of the unit's replies. Command
 * frames and data packets share one layout, which frameBytes builds: a fixed 14-byte head, the
 * content, and a final checksum byte. The checksum is the low 8 bits of the sum of every byte
 * before it, which the data-packet test recomputes with std::accumulate.
 */
#include "upgrader/UpgradeProtocol.h"

#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace UpgradeProtocol;

namespace
{
    template <typename Container>
    std::vector<int> bytesOf (const Container& bytes)
    {
        return { bytes.begin(), bytes.end() };
    }

    // Ten 0x55 bytes and four fixed bytes form the 14-byte head. The tail is appended as given,
    // checksum included.
    std::vector<int> frameBytes (std::initializer_list<int> tail)
    {
        std::vector<int> bytes (10, 0x55);
        bytes.insert (bytes.end(), { 0x1D, 0x03, 0x00, 0x49 });
        bytes.insert (bytes.end(), tail);
        return bytes;
    }
}

TEST (UpgraderProtocol, CommandFramesByteForByte)
{
    // Worked checksum: the head sums to 955, adding 0x7F and 0x00 gives 1082, and 1082 mod 256 is
    // 58, which is 0x3A. Reset gives 957, so 0xBD.
    EXPECT_EQ (bytesOf (makeCommandFrame (connectCommand, 0)), frameBytes ({ 0x7F, 0x00, 0x3A }));
    EXPECT_EQ (bytesOf (makeCommandFrame (resetCommand, 0)), frameBytes ({ 0x02, 0x00, 0xBD }));
    EXPECT_EQ (bytesOf (makeCommandFrame (eraseCommand, eraseParameter (101))), frameBytes ({ 0x00, 0x70, 0x2B }));
    EXPECT_EQ (bytesOf (makeCommandFrame (eraseCommand, eraseParameter (130))), frameBytes ({ 0x00, 0x71, 0x2C }));
}

TEST (UpgraderProtocol, EraseParameters)
{
    for (int code = 0; code < 200; ++code)
    {
        // Only these four codes take 0x71; every other code from 0 to 199 takes 0x70.
        const bool special = code == 94 || code == 130 || code == 182 || code == 183;
        EXPECT_EQ (eraseParameter (code), special ? 0x71 : 0x70) << code;
    }

    // Outside the table the common parameter applies.
    EXPECT_EQ (eraseParameter (-1), 0x70);
    EXPECT_EQ (eraseParameter (200), 0x70);
    EXPECT_EQ (eraseParameter (2000), 0x70);
}

TEST (UpgraderProtocol, SyncAndEnterUpgradeMessages)
{
    EXPECT_EQ (bytesOf (syncMessage()), (std::vector<int> { 0x8F, 0x7F, 0x7F }));

    // 101 is 0x65. The second argument picks the form: 8 gives the shorter message ending 0x55
    // 0x7F, and 9 gives the same bytes as the long form.
    EXPECT_EQ (bytesOf (makeEnterUpgradeSysexLong (101)), (std::vector<int> { 0xF0, 0x1D, 0x03, 0x00, 0x65, 0x00, 0x7F, 0x7F, 0xF7 }));
    EXPECT_EQ (bytesOf (makeEnterUpgradeSysex (101, 8)), (std::vector<int> { 0xF0, 0x1D, 0x03, 0x00, 0x65, 0x55, 0x7F, 0xF7 }));
    EXPECT_EQ (bytesOf (makeEnterUpgradeSysex (101, 9)), bytesOf (makeEnterUpgradeSysexLong (101)));

    // The family code goes in two 7-bit bytes: 176 and 177 share 176 = 1 × 128 + 48.
    EXPECT_EQ (bytesOf (makeEnterUpgradeSysex (177, 9)), (std::vector<int> { 0xF0, 0x1D, 0x03, 0x01, 0x30, 0x00, 0x7F, 0x7F, 0xF7 }));
    // 81 belongs to family 85, so 0x00 0x55 (85) fills the code bytes, not 81.
    EXPECT_EQ (bytesOf (makeEnterUpgradeSysex (81, 8)), (std::vector<int> { 0xF0, 0x1D, 0x03, 0x00, 0x55, 0x55, 0x7F, 0xF7 }));

    // Whatever the code, the data bytes stay below 0x80.
    for (auto code : { -1, 2000, 100000 })
    {
        const auto message = makeEnterUpgradeSysexLong (code);

        // Only the bytes between F0 and F7 are checked, since those are the sysex data bytes that
        // must stay below 0x80.
        for (int i = 1; i < message.getRawDataSize() - 1; ++i)
            EXPECT_LT (message.getRawData()[i], 0x80) << code;
    }
}

TEST (UpgraderProtocol, DataPacketCarriesSequencePayloadFillerAndChecksum)
{
    std::vector<std::uint8_t> image (488);
    std::iota (image.begin(), image.end(), std::uint8_t (1));

    // The 488 image bytes start at index 17 and are padded with zeros up to index 528. The
    // checksum sits at index 529, making 530 bytes.
    const auto packet = makeDataPacket (1, image.data(), image.size());

    std::vector<int> expected = frameBytes ({ 0x01, 0x01, 0x00 });
    expected.insert (expected.end(), image.begin(), image.end());
    expected.resize (529, 0);
    expected.push_back (std::accumulate (expected.begin(), expected.end(), 0) & 0xFF);

    EXPECT_EQ (bytesOf (packet), expected);

    // A full packet takes exactly 512 bytes, however many are available.
    std::vector<std::uint8_t> more (600, 0xAB);
    const auto full = makeDataPacket (7, more.data(), more.size());
    // Byte 15 carries the sequence number, where the first packet had 0x01. Index 528 is the last
    // of the 512 taken bytes.
    EXPECT_EQ (full[15], 7);
    EXPECT_EQ (full[17 + 511], 0xAB);
    EXPECT_EQ (full[529], checksum (full.data(), 529));
}

TEST (UpgraderProtocol, UnitMessagesDecode)
{
    struct Case
    {
        int status, note, velocity;
        UnitSignal expected;
    };

    const Case cases[] =
    {
        { 0x9F, 0x7F, 0x00, UnitSignal::connectAck },
        { 0x9F, 0x00, 0x00, UnitSignal::eraseAck },
        { 0x9F, 0x01, 0x40, UnitSignal::blockAck },
        { 0x9F, 0x02, 0x7E, UnitSignal::resetAck },
        { 0x9F, 0x03, 0x00, UnitSignal::code3Ack },
        { 0x9F, 0x04, 0x00, UnitSignal::none },
        { 0x9F, 0x7E, 0x00, UnitSignal::none },
        // Velocity 127 ends, whatever the note, and acknowledges nothing.
        { 0x9F, 0x7F, 0x7F, UnitSignal::endSignal },
        { 0x9F, 0x02, 0x7F, UnitSignal::endSignal },
        { 0x9F, 0x55, 0x7F, UnitSignal::endSignal },
        // Only Note On on channel 16 counts.
        { 0x9E, 0x7F, 0x00, UnitSignal::none },
        { 0x8F, 0x01, 0x00, UnitSignal::none },
        { 0x8F, 0x7F, 0x7F, UnitSignal::none },
        { 0xBF, 0x7F, 0x00, UnitSignal::none },
    };

    // The acknowledgements arrive as Note On with velocity 0, which JUCE's isNoteOn() by default
    // does not report as a Note On. These rows require such messages on status 0x9F to decode as
    // acknowledgements.
    for (const auto& c : cases)
        EXPECT_EQ (decodeUnitMessage (juce::MidiMessage (c.status, c.note, c.velocity)), c.expected)
            << std::hex << c.status << " " << c.note << " " << c.velocity;

    // A sysex whose data bytes look like a channel-16 Note On must still decode to nothing.
    const std::uint8_t sysex[] = { 0xF0, 0x9F, 0x01, 0x00, 0xF7 };
    EXPECT_EQ (decodeUnitMessage (juce::MidiMessage (sysex, (int) sizeof (sysex))), UnitSignal::none);
    EXPECT_EQ (decodeUnitMessage (juce::MidiMessage::programChange (16, 1)), UnitSignal::none);
}
