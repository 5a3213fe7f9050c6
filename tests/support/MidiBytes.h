#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The raw bytes of a message, as ints, for comparing with expected byte lists. */
inline std::vector<int> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}
