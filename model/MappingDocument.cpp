/*
 * Keeps one mapping in a ValueTree: root properties for the mode, the name and the button toggle,
 * and a "controls" child with 35 control nodes. Construction runs buildControls, which writes
 * Cubase defaults, and may switch the mode before loadFromImage runs. loadFromImage resets the
 * shared controller image from the factory tables and reads each control back from it, so building
 * a document discards whatever the image held. The helpers at the end group and order the nodes by
 * their "id" property.
 */
#include "model/MappingDocument.h"

#include "common/DocumentKeys.h"
#include "model/ControllerImage.h"
#include "model/Varnel.h"

namespace
{
    struct ById
    {
        // juce::Array::sort calls compareElements on the object it is given; this adapter forwards
        // to compareControlsById.
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) { return compareControlsById (a, b); }
    };

    void sortById (juce::Array<juce::ValueTree>& nodes)
    {
        ById comparator;
        // Passing true keeps nodes with equal ids in the order they were found.
        nodes.sort (comparator, true);
    }
}

int compareControlsById (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const int idA = a[Keys::id], idB = b[Keys::id];
    return idA < idB ? -1 : (idA > idB ? 1 : 0);
}

MappingDocument::MappingDocument()
    : tree (Keys::map)
{
    buildControls();
    loadFromImage();
}

MappingDocument::MappingDocument (CtMode mode)
    : tree (Keys::map)
{
    buildControls();
    juce::ignoreUnused (Varnel::getInstance());

    // The mode is set before the fill, so a mode's document carries that mode's own values.
    tree.setProperty (Keys::mode, mode.getName(), nullptr);
    tree.setProperty (Keys::name, mode.getDisplayName(), nullptr);
    loadFromImage();
    tree.setProperty (Keys::btntogg, buttonToggleOf(), nullptr);
}

MappingDocument::MappingDocument (const juce::ValueTree& existingTree)
    : tree (existingTree)
{
}

CtMode MappingDocument::getCtMode() const
{
    // Through CtMode::fromName, a mode text with blanks around it still resolves, an unknown text
    // gives Cubase and an empty one gives 8.
    return CtMode::fromName (tree[Keys::mode].toString());
}

juce::ValueTree MappingDocument::getControl (int index) const
{
    // The index is a child position, not an id; after buildControls, position i holds id i + 1.
    return tree.getChildWithName (Keys::controls).getChild (index);
}

juce::ValueTree MappingDocument::getControlById (int controlId) const
{
    return tree.getChildWithName (Keys::controls).getChildWithProperty (Keys::id, controlId);
}

void MappingDocument::buildControls()
{
    // The first document of the run creates the model here.
    juce::ignoreUnused (Varnel::getInstance());

    const CtMode cubase (CtMode::cubase);
    tree.setProperty (Keys::mode, cubase.getName(), nullptr);
    tree.setProperty (Keys::name, cubase.getDisplayName(), nullptr);
    tree.setProperty (Keys::btntogg, buttonToggleOf(), nullptr);

    auto controls = tree.getOrCreateChildWithName (Keys::controls, nullptr);
    // Clearing first makes a second call rebuild the 35 nodes instead of adding 35 more.
    controls.removeAllChildren (nullptr);

    for (int i = 0; i < ControlId::numDocumentControls; ++i)
    {
        juce::ValueTree node (Keys::control);
        node.setProperty (Keys::id, i + 1, nullptr);
        // Ids 21 to 30 have kind none, whose name is the empty text; getControlsByKind later files
        // such nodes as buttons.
        node.setProperty (Keys::kind, controlKindOf (i + 1).getName(), nullptr);
        node.setProperty (Keys::type, MsgType::getName (MsgType::note), nullptr);
        node.setProperty (Keys::chan, 1, nullptr);
        node.setProperty (Keys::value, 0, nullptr);
        controls.addChild (node, i, nullptr);
    }
}

namespace
{
    /** The keys' settings are back at the factory's in the image: the node loses the edits it still
        held, so that a later save does not bring them back. */
    void forgetKeysSettings (juce::ValueTree& keys)
    {
        keys.removeProperty (Keys::octave, nullptr);
        keys.removeProperty (Keys::transposition, nullptr);
        keys.removeProperty (Keys::curve, nullptr);
    }
}

void MappingDocument::loadFromImage()
{
    const auto mode = getCtMode();
    // The reset comes before any read, so the values below are this mode's factory values, not
    // edits an earlier document put into the image.
    resetImageFromFactory (mode);

    for (int i = 0; i < getNumControls(); ++i)
    {
        auto node = getControl (i);

        if (! node.isValid())
            continue;

        // A node without an id is taken as the one built at this position.
        const int controlId = node.hasProperty (Keys::id) ? (int) node[Keys::id] : i + 1;

        node.setProperty (Keys::type, msgTypeNameOfCode (msgTypeCodeOf (mode, controlId)), nullptr);
        node.setProperty (Keys::chan, channelOf (mode, controlId), nullptr);
        node.setProperty (Keys::value, valueOf (mode, controlId), nullptr);

        // Only the sustain pedal, the wheels 34 and 35, controls 17 and 19 and the fader get an
        // extra setting. The expression pedal gets none, and the keys drop their stored settings
        // in MCP modes but keep them in HUI mode.
        if (isSustainPedal (controlId))
            node.setProperty (Keys::sustain, sustainOf (mode, controlId), nullptr);
        else if (isWheel (controlId))
            node.setProperty (Keys::othervalue, otherValueOf (mode, controlId), nullptr);
        else if (controlId == 17 || controlId == 19)
            node.setProperty (Keys::clockwise, clockwiseOf (mode, controlId), nullptr);
        else if (isFader (controlId))
            node.setProperty (Keys::faderOperatingMode, faderOperatingMode(), nullptr);
        else if (isPiano (controlId) && mode.isMcp())
            forgetKeysSettings (node);
    }

    tree.setProperty (Keys::btntogg, buttonToggleOf(), nullptr);
}

void MappingDocument::getControlsByKind (juce::Array<juce::ValueTree>& buttonNodes,
                                         juce::Array<juce::ValueTree>& pedalAndWheelNodes,
                                         juce::Array<juce::ValueTree>& jogWheelNodes,
                                         juce::Array<juce::ValueTree>& faderNodes,
                                         juce::Array<juce::ValueTree>& pianoNodes) const
{
    // The lists are appended to, not cleared, so whatever the caller already holds in them is
    // sorted along with the new nodes.
    for (const auto& node : tree.getChildWithName (Keys::controls))
    {
        switch (ControlKind::fromName (node[Keys::kind].toString()))
        {
            case ControlKind::pedalAndWheel:  pedalAndWheelNodes.add (node); break;
            case ControlKind::jogWheel:       jogWheelNodes.add (node); break;
            case ControlKind::fader:          faderNodes.add (node); break;
            case ControlKind::piano:          pianoNodes.add (node); break;
            default:                          buttonNodes.add (node); break;
        }
    }

    for (auto* list : { &buttonNodes, &pedalAndWheelNodes, &jogWheelNodes, &faderNodes, &pianoNodes })
        sortById (*list);
}

void MappingDocument::getControlsSorted (juce::Array<juce::ValueTree>& nodes) const
{
    for (const auto& node : tree.getChildWithName (Keys::controls))
        nodes.add (node);

    sortById (nodes);
}
