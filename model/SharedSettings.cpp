#include "model/SharedSettings.h"

#include "common/DocumentKeys.h"
#include "model/MappingDocument.h"

#include <algorithm>

namespace
{
    /** Stands for the map itself where a control id is asked for. */
    constexpr int mapItself = 0;

    /** The controls that hold shared settings. */
    constexpr int sharedControlIds[] = { ControlId::fader, ControlId::keys, ControlId::sustainPedal,
                                         ControlId::expressionPedal, ControlId::pitchWheel, ControlId::modWheel };

    /** The shared settings of a control's node, or of the map itself; none for any other control. */
    const std::vector<juce::Identifier>& sharedKeysOf (int controlId)
    {
        static const std::vector<juce::Identifier> none, map { Keys::btntogg },
            fader { Keys::faderOperatingMode },
            keys { Keys::chan, Keys::octave, Keys::transposition, Keys::curve },
            sustainPedal { Keys::type, Keys::chan, Keys::value, Keys::sustain },
            expressionPedal { Keys::type, Keys::chan, Keys::value },
            wheel { Keys::type, Keys::chan, Keys::value, Keys::othervalue };

        if (controlId == mapItself)         return map;
        if (isFader (controlId))            return fader;
        if (isPiano (controlId))            return keys;
        if (isSustainPedal (controlId))     return sustainPedal;
        if (isExpressionPedal (controlId))  return expressionPedal;
        if (isWheel (controlId))            return wheel;
        return none;
    }

    /** The map itself, or the node of the control in it (invalid when it has none). */
    juce::ValueTree holderIn (const juce::ValueTree& map, int controlId)
    {
        return controlId == mapItself ? map : MappingDocument (map).getControlById (controlId);
    }

    bool isSharedKey (int controlId, const juce::Identifier& key)
    {
        const auto& keys = sharedKeysOf (controlId);
        return std::find (keys.begin(), keys.end(), key) != keys.end();
    }

    /** One setting of `from` (a map, or a control's node in it) into `to`: a setting it lacks
        is removed. */
    void copySetting (const juce::ValueTree& from, juce::ValueTree to, const juce::Identifier& key)
    {
        if (from.hasProperty (key))
            to.setProperty (key, from[key], nullptr);
        else
            to.removeProperty (key, nullptr);
    }

    /** Calls `use (controlId, key)` for every shared setting, the map's own first. */
    template <typename Use>
    void forEachSharedSetting (Use&& use)
    {
        for (const auto& key : sharedKeysOf (mapItself))
            use (mapItself, key);

        for (int controlId : sharedControlIds)
            for (const auto& key : sharedKeysOf (controlId))
                use (controlId, key);
    }
}

SharedSettingsKeeper::SharedSettingsKeeper (juce::ValueTree modesToKeep)
    : modes (std::move (modesToKeep))
{
    modes.addListener (this);
}

SharedSettingsKeeper::~SharedSettingsKeeper()
{
    modes.removeListener (this);
}

void copySharedSettings (const juce::ValueTree& fromMap, juce::ValueTree toMap)
{
    forEachSharedSetting ([&] (int controlId, const juce::Identifier& key)
    {
        const auto from = holderIn (fromMap, controlId);
        const auto to = holderIn (toMap, controlId);

        if (from.isValid() && to.isValid())
            copySetting (from, to, key);
    });
}

void SharedSettingsKeeper::copyToOtherMaps (const juce::ValueTree& map, int controlId, const juce::Identifier& key)
{
    const auto from = holderIn (map, controlId);

    if (! from.isValid())
        return;

    const juce::ScopedValueSetter<bool> copyingNow (copying, true);

    for (auto other : modes)
        if (other != map)
            if (auto to = holderIn (other, controlId); to.isValid())
                copySetting (from, to, key);
}

void SharedSettingsKeeper::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (copying)
        return;

    if (tree.getParent() == modes)
    {
        if (isSharedKey (mapItself, key))
            copyToOtherMaps (tree, mapItself, key);

        return;
    }

    // A control node: a child of a map's "controls", and the node that readers find by its id.
    const auto map = tree.getParent().getParent();
    const int controlId = tree[Keys::id];

    if (map.getParent() == modes && isSharedKey (controlId, key) && holderIn (map, controlId) == tree)
        copyToOtherMaps (map, controlId, key);
}

void SharedSettingsKeeper::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A map that takes a mode's place (a loaded file) brings its settings to every other map.
    if (parent != modes || copying)
        return;

    forEachSharedSetting ([&] (int controlId, const juce::Identifier& key) { copyToOtherMaps (child, controlId, key); });
}
