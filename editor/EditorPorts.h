#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The editor's choice of a MIDI output port and of a controller model: the remembered port
    name, the filter that recognises the family's ports, and the conversions between product
    ids and the positions of the five editor models in the model box.
*/

/** The remembered MIDI output port; empty at start, never stored on disk. */
extern juce::String selectedDeviceName;

/** True when the name holds both "orv" and "ane", or both "velk" and "midi", each piece
    sought on its own and ignoring case. */
bool isOurPortName (const juce::String& portName);

/** The system's output port names without repeats (first kept, case-sensitive) and without
    blank names, those that pass `isOurPortName`, in system order. Read afresh on each call. */
juce::StringArray listOurOutputPorts();

/** The first name of `listOurOutputPorts` whose product id satisfies the predicate, or "". */
juce::String firstSupportedPortName (const std::function<bool (int)>& acceptsProductId);

/** The editor's five models: 101, 102, 103, 104 and 125. */
bool isEditorProductId (int productId) noexcept;

constexpr int numEditorModels = 5;

/** The model index 0..4 of a product id: 101..104 give 0..3, 125 gives 4. Any other id,
    including the 0 a mapping file can leave behind, gives 0, the first model. */
int modelIndexFromProductId (int productId) noexcept;

/** The product id of a model index: 101 + index below 4, else 125. */
int productIdFromModelIndex (int modelIndex) noexcept;
