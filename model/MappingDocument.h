#pragma once

#include "model/Controls.h"

#include <juce_data_structures/juce_data_structures.h>

/** One mapping as named properties: a handle on a "map" tree with the mode, its display
    name, the buttons' toggle choice and one "control" node per control id 1 to 35.
    Copies share the tree, so a change through one is seen through all.
*/
class MappingDocument final
{
public:
    /** A new document with its controls built and filled from the controller data image. */
    MappingDocument();

    /** A new document for a mode, filled with that mode's values from the image. */
    explicit MappingDocument (CtMode mode);

    /** A document on an existing tree (shared, not copied, not checked). */
    explicit MappingDocument (const juce::ValueTree& existingTree);

    const juce::ValueTree& getTree() const noexcept { return tree; }
    bool isValid() const noexcept                   { return tree.isValid(); }

    CtMode getCtMode() const;

    int getNumControls() const noexcept { return ControlId::numDocumentControls; }
    /** The i-th control node, or an invalid tree. */
    juce::ValueTree getControl (int index) const;
    /** The first control node with this id, or an invalid tree (as for ids 40 to 43). */
    juce::ValueTree getControlById (int controlId) const;

    /** Sets the root properties to Cubase's and rebuilds the 35 control nodes with defaults. */
    void buildControls();
    /** Resets the image from its factory tables for the document's mode and fills the controls from it. */
    void loadFromImage();
    void reset() { loadFromImage(); }

    /** Each control node into the list of its kind (unknown kinds count as buttons), sorted by id. */
    void getControlsByKind (juce::Array<juce::ValueTree>& buttonNodes,
                            juce::Array<juce::ValueTree>& pedalAndWheelNodes,
                            juce::Array<juce::ValueTree>& jogWheelNodes,
                            juce::Array<juce::ValueTree>& faderNodes,
                            juce::Array<juce::ValueTree>& pianoNodes) const;

    /** All control nodes, sorted by id. */
    void getControlsSorted (juce::Array<juce::ValueTree>& nodes) const;

private:
    juce::ValueTree tree;
};

/** Negative, zero or positive as node a's "id" is below, equal to or above node b's. */
int compareControlsById (const juce::ValueTree& a, const juce::ValueTree& b);
