/*
 * Holds the one controller image of the process and the factory contents it starts from and is
 * reset to. Readers such as channelOf and valueOf find a control's row through tableForMode, which
 * maps any mode value to some table. Keys, pedals and wheels are read from their own records
 * instead. payload lays the image out in a fixed 142-byte order. makeHeaderSysex writes the
 * product id and mode into a copy of the stored header.
 */
#include "model/ControllerImage.h"

#include "common/Predicates.h"

const std::array<Byte, 5> factoryPianoSettings { 0x90, 0x08, 0x08, 0x00, 0xF1 };

const std::array<PedalWheelRecord, 4> factoryPedalWheelRecords {{
    { 0x0B, 0xB0, 0x40, 0x00, 0x7F, 0xF1 },   // sustain pedal: CC 64
    { 0x0B, 0xB0, 0x0B, 0x00, 0x7F, 0xF1 },   // expression pedal: CC 11
    { 0x1E, 0xE0, 0x01, 0x01, 0x00, 0x00 },   // pitch wheel, returns to centre
    { 0x1B, 0xB0, 0x01, 0x00, 0x00, 0x00 },   // modulation wheel: CC 1
}};

namespace
{
    constexpr Byte initialHeader[headerSize] = { 0xF0, 0x1D, 0x03, 0x00, 0x65, 0x00, 0x01, 0x7F, 0xF7 };

    /** Table A with the number bytes of some rows and byte 4 of some rows replaced. */
    ControlTable withChanges (std::initializer_list<std::pair<int, Byte>> numbers,
                              std::initializer_list<std::pair<int, Byte>> secondValues)
    {
        // Only the rows named are changed, and their indices must lie in 0..22.
        auto table = tableA;

        for (auto [row, number] : numbers)
            table[(size_t) row][2] = number;

        for (auto [row, value] : secondValues)
            table[(size_t) row][4] = value;

        return table;
    }
}

const ControlTable tableA {{
    { 0x09, 0x90, 0x32, 0x7F, 0x00 },   // 0
    { 0x09, 0x90, 0x4A, 0x7F, 0x00 },
    { 0x09, 0x90, 0x4B, 0x7F, 0x00 },
    { 0x09, 0x90, 0x5B, 0x7F, 0x00 },
    { 0x09, 0x90, 0x5C, 0x7F, 0x00 },
    { 0x09, 0x90, 0x56, 0x7F, 0x00 },   // 5
    { 0x09, 0x90, 0x5D, 0x7F, 0x00 },
    { 0x09, 0x90, 0x5E, 0x7F, 0x00 },
    { 0x09, 0x90, 0x5F, 0x7F, 0x00 },
    { 0x09, 0x90, 0x17, 0x7F, 0x00 },
    { 0x09, 0x90, 0x00, 0x7F, 0x00 },   // 10
    { 0x09, 0x90, 0x17, 0x7F, 0x00 },
    { 0x09, 0x90, 0x08, 0x7F, 0x00 },
    { 0x09, 0x90, 0x2E, 0x7F, 0x00 },
    { 0x09, 0x90, 0x10, 0x7F, 0x00 },
    { 0x09, 0x90, 0x2F, 0x7F, 0x00 },   // 15
    { 0x09, 0x90, 0x20, 0x7F, 0x00 },
    { 0x0B, 0xB0, 0x10, 0x00, 0x40 },   // jog wheel
    { 0x0C, 0xC0, 0x00, 0x00, 0x00 },
    { 0x0B, 0xB0, 0x3C, 0x00, 0x40 },
    { 0x0E, 0xE0, 0x1C, 0x00, 0x00 },   // 20: fader
    { 0x1E, 0xE0, 0x01, 0x00, 0x00 },
    { 0x1B, 0xB0, 0x01, 0x00, 0x00 },
}};

// This is built during static initialisation from tableA, so tableA must be defined above it in
// this file, because definitions in one file initialise in order.
const ControlTable mode7Table = withChanges ({ { 5, 0x59 }, { 9, 0x60 }, { 11, 0x61 }, { 13, 0x30 }, { 15, 0x31 } }, {});

const ControlTable factoryUserDefinedTable = withChanges ({ { 3, 0x5D }, { 4, 0x5B }, { 5, 0x5C },
                                                           { 6, 0x5E }, { 7, 0x5F }, { 8, 0x56 } },
                                                         { { 17, 0x80 }, { 19, 0x80 } });

//==============================================================================
ControllerImage::ControllerImage() noexcept
    : pianoSettings (factoryPianoSettings),
      pedalWheelRecords (factoryPedalWheelRecords),
      userDefinedTable (factoryUserDefinedTable),
      mode0Table (factoryUserDefinedTable),
      mode1Table (factoryUserDefinedTable)
{
    std::copy (std::begin (initialHeader), std::end (initialHeader), headerSysex.begin());
}

std::array<const ControlTable*, 8> ControllerImage::modeTablePointers() const noexcept
{
    // Modes 0 and 5 share mode0Table, and modes 2, 3 and 4 share tableA.
    return { &mode0Table, &mode1Table, &tableA, &tableA, &tableA, &mode0Table, &userDefinedTable, &mode7Table };
}

const ControlTable& ControllerImage::tableForMode (CtMode mode) const noexcept
{
    if (inRange (mode.getValue(), 0, 7))
        return *modeTablePointers()[(size_t) mode.getValue()];

    if (inRange (mode.getValue(), 8, 10))
        return tableA;

    return mode1Table;
}

std::array<Byte, payloadSize> ControllerImage::payload() const noexcept
{
    std::array<Byte, payloadSize> bytes {};
    auto out = bytes.begin();

    out = std::copy (pianoSettings.begin(), pianoSettings.end(), out);
    out = std::copy (pedalWheelRecords[0].begin(), pedalWheelRecords[0].end(), out);
    out = std::copy (pedalWheelRecords[1].begin(), pedalWheelRecords[1].end(), out);
    // The wheels' sixth byte is not sent.
    out = std::copy (pedalWheelRecords[2].begin(), pedalWheelRecords[2].begin() + 5, out);
    out = std::copy (pedalWheelRecords[3].begin(), pedalWheelRecords[3].begin() + 5, out);

    for (const auto& row : userDefinedTable)
        out = std::copy (row.begin(), row.end(), out);

    // The counts add up as 5 + 6 + 6 + 5 + 5 = 27, plus 23 rows of 5 = 115, which makes 142. The
    // assertion catches a layout change that breaks this sum.
    jassert (out == bytes.end());
    return bytes;
}

ControllerImage& controllerImage() noexcept
{
    // The image is created on the first call, after this file's tables are initialised, and every
    // call returns the same object.
    static ControllerImage image;
    return image;
}

//==============================================================================
namespace
{
    const ControlRecord& rowOf (CtMode mode, int id) noexcept
    {
        return controllerImage().tableForMode (mode)[(size_t) controlSlotOf (id)];
    }

    const PedalWheelRecord& pedalWheelRecordOf (int id) noexcept
    {
        return controllerImage().pedalWheelRecords[(size_t) controlSlotOf (id)];
    }
}

int channelOf (CtMode mode, int id) noexcept
{
    const auto& image = controllerImage();

    // A status byte keeps the channel 0..15 in its low nibble, and adding 1 gives 1..16. For
    // example, 0x90 gives channel 1.
    if (isPiano (id))
        return lowNibble (image.pianoSettings[0]) + 1;

    if (isPedalOrWheel (id))
        return lowNibble (pedalWheelRecordOf (id)[1]) + 1;

    if (mode.isHui())
        return 1;

    return lowNibble (rowOf (mode, id)[1]) + 1;
}

int msgTypeCodeOf (CtMode mode, int id) noexcept
{
    if (isPiano (id))
        return 9;

    // Only the low nibble of byte 0 is returned, so higher bits set in the type code do not appear
    // in the result.
    if (isPedalOrWheel (id))
        return lowNibble (pedalWheelRecordOf (id)[0]);

    if (mode.isHui())
        return 11;

    return rowOf (mode, id)[0];
}

int valueOf (CtMode mode, int id) noexcept
{
    if (isPedalOrWheel (id))
        return pedalWheelRecordOf (id)[2];

    if (mode.isHui())
        return isButton (id) ? controlSlotOf (id) : 0;

    if (isPiano (id))
        return 0;

    // An id is one above its button index, so the - 1 here is undone by the + 1 in
    // buttonNumberInMode. Byte 2 of the row is returned.
    return buttonNumberInMode (mode, id - 1);
}

int buttonNumberInMode (CtMode mode, int buttonIndex) noexcept
{
    return controllerImage().tableForMode (mode)[(size_t) controlSlotOf (buttonIndex + 1)][2];
}

int sustainOf (CtMode, int id) noexcept
{
    // This always reads the first pedal record. Byte 3 is non-zero after writeSustainChoice with a
    // non-zero choice, and then this gives 1.
    return (isSustainPedal (id) && controllerImage().pedalWheelRecords[0][3] != 0) ? 1 : 0;
}

int otherValueOf (CtMode, int id) noexcept
{
    return isWheel (id) ? pedalWheelRecordOf (id)[3] : 0;
}

int clockwiseOf (CtMode mode, int id) noexcept
{
    // Only ids 17 and 19 have this setting. writeClockwiseChoice clears byte 4 for a non-zero
    // choice, so that choice reads back here as 1.
    return ((id == 17 || id == 19) && rowOf (mode, id)[4] == 0) ? 1 : 0;
}

namespace
{
    bool headerFlagSet (Byte flag) noexcept
    {
        return (controllerImage().headerSysex[HeaderFlag::byteIndex] & flag) != 0;
    }
}

void ControllerImage::setHeaderFlag (Byte flag, bool on) noexcept
{
    auto& flags = headerSysex[HeaderFlag::byteIndex];
    flags = (Byte) (on ? (flags | flag) : (flags & ~flag));
}

int faderOperatingMode() noexcept  { return headerFlagSet (HeaderFlag::faderInstant) ? 0 : 1; }
int buttonToggleOf() noexcept      { return headerFlagSet (HeaderFlag::buttonToggleOn) ? 0 : 1; }

void resetImageFromFactory (CtMode mode) noexcept
{
    auto& image = controllerImage();

    if (mode.isMcp())
    {
        image.pianoSettings = factoryPianoSettings;
        image.pedalWheelRecords = factoryPedalWheelRecords;
        image.mode1Table = factoryUserDefinedTable;
        image.mode0Table = factoryUserDefinedTable;
    }

    if (mode.isUserDefined())
        image.userDefinedTable = factoryUserDefinedTable;

    // The header flags are cleared in every mode, including one that is neither MCP nor User
    // Defined, where nothing else changes.
    image.headerSysex[HeaderFlag::byteIndex] = 0;
}

void writeSustainChoice (PedalWheelRecord& record, int choice) noexcept
{
    // Both bytes are always written as a pair, one 0x7f and the other 0. Any non-zero choice acts
    // as 1.
    record[3] = choice != 0 ? 0x7f : 0;
    record[4] = choice != 0 ? 0 : 0x7f;
}

void writeClockwiseChoice (ControlRecord& record, int choice) noexcept
{
    record[3] = choice != 0 ? 0x80 : 0;
    // As with the sustain choice, the two bytes swap between 0x80 and 0, and any non-zero choice
    // acts as 1.
    record[4] = choice != 0 ? 0 : 0x80;
}

juce::MidiMessage makeHeaderSysex (int productId, CtMode mode)
{
    // This works on a copy, so the stored header keeps its own bytes 3, 4 and 6.
    auto bytes = controllerImage().headerSysex;
    // The id is split into a high byte and a low 7-bit byte. For example, 300 gives 2 and 44.
    bytes[3] = (Byte) (productId >> 7);
    bytes[4] = (Byte) (productId & 0x7F);
    bytes[6] = (Byte) mode.getSysexByte();
    return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0);
}

juce::MidiMessage makeEndMarker()
{
    // JUCE numbers channels 1..16, so this is a note-on on channel 15 with note and velocity both
    // 127.
    return juce::MidiMessage::noteOn (15, 127, (juce::uint8) 127);
}
