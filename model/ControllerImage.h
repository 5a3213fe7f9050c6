#pragma once

#include "model/Controls.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The controller data image: the editor's copy of what the controller stores for a mapping.
    Its byte layouts are the controller's format and go to the hardware unchanged.
*/

using Byte = std::uint8_t;

/** Five bytes: type code, status byte, number, first value, second value. */
using ControlRecord = std::array<Byte, 5>;
/** One row per slot: rows 1-20 belong to ids 1-20, row 0 to ids without a row of their own. */
using ControlTable = std::array<ControlRecord, 23>;
/** Type code, status byte, number, two values (pedals) or return setting (wheels), end byte. */
using PedalWheelRecord = std::array<Byte, 6>;

constexpr int headerSize = 9;
constexpr int payloadSize = 142;

/** Header flag bits in byte 5. */
namespace HeaderFlag
{
    constexpr Byte buttonToggleOn = 0x40;
    constexpr Byte faderInstant   = 0x20;
    constexpr int  byteIndex      = 5;
}

//==============================================================================
/** Read-only factory contents. */
extern const std::array<Byte, 5> factoryPianoSettings;
extern const std::array<PedalWheelRecord, 4> factoryPedalWheelRecords;
extern const ControlTable factoryUserDefinedTable;
/** The DAW table shared by modes 2, 3, 4, 8, 9 and 10. */
extern const ControlTable tableA;
extern const ControlTable mode7Table;

//==============================================================================
/** The one image of the process, held as named tables. */
struct ControllerImage final
{
    ControllerImage() noexcept;

    std::array<Byte, headerSize> headerSysex;
    std::array<Byte, 5> pianoSettings;
    std::array<PedalWheelRecord, 4> pedalWheelRecords;

    ControlTable userDefinedTable;
    /** Copies of the User Defined table taken at each reset; nothing else writes them. */
    ControlTable mode0Table;
    ControlTable mode1Table;

    /** The tables the readers use for modes 0..7. */
    std::array<const ControlTable*, 8> modeTablePointers() const noexcept;

    /** The table a reader uses for any mode value: modes 0..7 as `modeTablePointers`, 8..10
        the DAW tables, anything else the mode-1 table, so no lookup ever reads outside a table. */
    const ControlTable& tableForMode (CtMode mode) const noexcept;

    /** The 142 bytes that follow the header when the image is sent. */
    std::array<Byte, payloadSize> payload() const noexcept;

    /** Sets or clears one of the `HeaderFlag` bits, leaving the others. */
    void setHeaderFlag (Byte flag, bool on) noexcept;
};

/** The process's image; tests may assign a fresh `ControllerImage` to it. */
ControllerImage& controllerImage() noexcept;

//==============================================================================
int channelOf (CtMode mode, int id) noexcept;
int msgTypeCodeOf (CtMode mode, int id) noexcept;
int valueOf (CtMode mode, int id) noexcept;
int buttonNumberInMode (CtMode mode, int buttonIndex) noexcept;
int sustainOf (CtMode mode, int id) noexcept;
int otherValueOf (CtMode mode, int id) noexcept;
int clockwiseOf (CtMode mode, int id) noexcept;
int faderOperatingMode() noexcept;
int buttonToggleOf() noexcept;

/** Restores from the factory copies what a reset of the mode's mapping resets, and clears the
    header flags: in an MCP mode the keys' settings and the pedal and wheel records, and in the
    User Defined mode its table too. A reset in another mode leaves the User Defined table to the
    User Defined mapping, which it belongs to and which is sent in every mode. */
void resetImageFromFactory (CtMode mode) noexcept;

/** The two pedal values of the "Sustain" choice: non-zero is "when released". */
void writeSustainChoice (PedalWheelRecord& record, int choice) noexcept;
/** The two values of the "Clockwise" choice of a control record: non-zero is "No". */
void writeClockwiseChoice (ControlRecord& record, int choice) noexcept;

juce::MidiMessage makeHeaderSysex (int productId, CtMode mode);
juce::MidiMessage makeEndMarker();
