/*
 * Narrows the system's MIDI outputs to the family's ports by name and converts between product ids
 * and the five model-box positions; unknown ids fall to model 0 and indices of 4 or more to id
 * 125.
 */
#include "editor/EditorPorts.h"

#include "common/MidiPorts.h"
#include "upgrader/ProductTable.h"

#include <array>

juce::String selectedDeviceName;

bool isOurPortName (const juce::String& portName)
{
    const auto has = [&portName] (const char* piece) { return portName.containsIgnoreCase (piece); };
    return (has ("orv") && has ("ane")) || (has ("velk") && has ("midi"));
}

juce::StringArray listOurOutputPorts()
{
    auto names = midiPorts().getOutputNames();
    // false keeps the comparison case-sensitive, so names differing only in case both stay.
    names.removeDuplicates (false);

    juce::StringArray ours;

    for (const auto& name : names)
        if (name.trim().isNotEmpty() && isOurPortName (name))
            ours.add (name);

    return ours;
}

juce::String firstSupportedPortName (const std::function<bool (int)>& acceptsProductId)
{
    for (const auto& name : listOurOutputPorts())
        if (acceptsProductId (portNameToProductId (name).value()))
            return name;

    return {};
}

bool isEditorProductId (int productId) noexcept
{
    return (productId >= 101 && productId <= 104) || productId == 125;
}

int modelIndexFromProductId (int productId) noexcept
{
    // One entry per id from 101 to 125; the ids between 104 and 125 are no editor model.
    static constexpr std::array<int, 25> table { 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4 };
    const auto offset = productId - 101;
    // Example: 103 gives offset 2 and model 2; 110 gives offset 9, a zero entry, so model 0; 0
    // gives offset -101, out of range, so model 0.
    return juce::isPositiveAndBelow (offset, (int) table.size()) ? table[(size_t) offset] : 0;
}

int productIdFromModelIndex (int modelIndex) noexcept
{
    // Example: index 2 gives 103; index 4 or more gives 125.
    return modelIndex < 4 ? 101 + modelIndex : 125;
}
