#include "common/NibbleTransport.h"

#include "common/Predicates.h"

juce::MidiMessage nibbleMessage (std::uint8_t byte)
{
    const auto [high, low] = splitNibbles (byte);
    // Built from raw bytes: MidiMessage::noteOn would not keep a zero velocity apart.
    return juce::MidiMessage (0x9F, high, low, 0.0);
}
