#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keeps the settings that the controller data image holds once for every mode the same in
    every mode's mapping: the buttons' toggle ("btntogg"), the fader's operating mode, the keys'
    channel, octave, transposition and curve, and the type, channel, number, sustain and return
    settings of the pedals and wheels. Whoever changes one of them in one map (an edit, a reset,
    a loaded file taking a map's place) changes it in all the others too, so whichever mode is
    saved holds what the page showed and the controller was sent.

    A setting that the changed map lacks is removed from the others: a missing setting reads as
    the default mapping's everywhere. A control node that a map lacks is left alone.
*/
/** Sets in `toMap` the shared settings as `fromMap` holds them, as the keeper does when
    `fromMap` takes a mode's place. */
void copySharedSettings (const juce::ValueTree& fromMap, juce::ValueTree toMap);

class SharedSettingsKeeper final : private juce::ValueTree::Listener
{
public:
    /** Keeps the maps among the children of `modes` in step from now on. */
    explicit SharedSettingsKeeper (juce::ValueTree modes);
    ~SharedSettingsKeeper() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    /** Copies one setting of a map, or of a control node of that map, into every other map. */
    void copyToOtherMaps (const juce::ValueTree& map, int controlId, const juce::Identifier& key);

    juce::ValueTree modes;
    bool copying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedSettingsKeeper)
};
