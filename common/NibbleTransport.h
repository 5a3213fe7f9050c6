#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** The nibble transport: one protocol byte travels as a Note On on MIDI channel 16
    (status 9F) with the high nibble as note number and the low nibble as velocity.
    A low nibble of 0 gives velocity 0 and is sent as it is.
*/
juce::MidiMessage nibbleMessage (std::uint8_t byte);
