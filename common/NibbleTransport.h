#pragma once

#include "common/MidiPorts.h"

#include <cstdint>
#include <type_traits>

/** The nibble transport: one protocol byte travels as a Note On on MIDI channel 16
    (status 9F) with the high nibble as note number and the low nibble as velocity.
    A low nibble of 0 gives velocity 0 and is sent as it is.
*/
juce::MidiMessage nibbleMessage (std::uint8_t byte);

/** Sends each byte as its nibble message in a block of its own, the way the controller and a
    unit in upgrade mode take data, and calls `afterEach` (a pause) after every block. An
    `afterEach` that returns a bool stops the sending with false; the result is false when the
    sending stopped before the last byte. */
template <typename Bytes, typename AfterEach>
bool sendNibbleBlocks (MidiOutputPort& output, const Bytes& bytes, AfterEach&& afterEach)
{
    juce::MidiBuffer buffer;

    for (const std::uint8_t byte : bytes)
    {
        buffer.addEvent (nibbleMessage (byte), 0);
        output.sendBlockOfMessagesNow (buffer);
        buffer.clear();

        if constexpr (std::is_same_v<decltype (afterEach()), bool>)
        {
            if (! afterEach())
                return false;
        }
        else
        {
            afterEach();
        }
    }

    return true;
}
