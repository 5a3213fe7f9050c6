#include "model/WholeMapping.h"

#include "common/DocumentKeys.h"
#include "common/Predicates.h"
#include "model/MappingDocument.h"

#include <array>
#include <vector>

namespace
{
    /** A number setting and the values its box offers. */
    struct Setting
    {
        juce::Identifier key;
        int lowest, highest;
    };

    /** The number settings of a control's node. */
    std::vector<Setting> numberSettingsOf (int id)
    {
        std::vector<Setting> settings { { Keys::chan, 1, 16 }, { Keys::value, 0, 127 } };

        if (isPiano (id))
            settings.insert (settings.end(), { { Keys::octave, 4, 16 }, { Keys::transposition, 0, 12 }, { Keys::curve, 0, 6 } });
        else if (isSustainPedal (id))
            settings.push_back ({ Keys::sustain, 0, 1 });
        else if (isWheel (id))
            settings.push_back ({ Keys::othervalue, 0, 1 });
        else if (id == ControlId::jogWheel || id == 19)
            settings.push_back ({ Keys::clockwise, 0, 1 });
        else if (isFader (id))
            settings.push_back ({ Keys::faderOperatingMode, 0, 1 });

        return settings;
    }

    /** True for decimal digits with blanks around them whose value, as `juce::var` reads it
        (leading blanks skipped, reading stopped at the first other character), lies in the range.
        Digits past nine that are not leading zeros would wrap around in that reading. */
    bool isNumberIn (const juce::var& number, int lowest, int highest)
    {
        const auto digits = number.toString().trim();

        return digits.isNotEmpty() && digits.containsOnly ("0123456789")
            && digits.trimCharactersAtStart ("0").length() <= 9
            && inRange ((int) number, lowest, highest);
    }

    bool holdsNumberIn (const juce::ValueTree& tree, const Setting& setting)
    {
        return ! tree.hasProperty (setting.key) || isNumberIn (tree[setting.key], setting.lowest, setting.highest);
    }

    /** The id a node of "controls" stands for: 1 to 35 for a "control" node whose "id" is written
        as that number (as the look-up by id compares it), 0 for anything else. */
    int controlIdOf (const juce::ValueTree& node)
    {
        const auto text = node[Keys::id].toString();
        const auto id = text.getIntValue();

        return node.hasType (Keys::control) && inRange (id, ControlId::firstDocumentId, ControlId::lastDocumentId)
                   && text == juce::String (id) ? id : 0;
    }

    bool holdsOwnKindAndType (const juce::ValueTree& node, int id)
    {
        if (node.hasProperty (Keys::kind) && node[Keys::kind].toString() != controlKindOf (id).getName())
            return false;

        if (! node.hasProperty (Keys::type))
            return true;

        const auto type = node[Keys::type].toString();
        const auto index = MsgType::fromName (type);
        return MsgType::getName (index) == type && (index == MsgType::note || ! isPiano (id));
    }

    bool isWholeNode (const juce::ValueTree& node, int id)
    {
        if (! holdsOwnKindAndType (node, id))
            return false;

        for (const auto& setting : numberSettingsOf (id))
            if (! holdsNumberIn (node, setting))
                return false;

        return true;
    }

    /** The index before the first node of a higher id, where the node of `id` belongs. */
    int placeOf (const juce::ValueTree& controls, int id)
    {
        for (int i = 0; i < controls.getNumChildren(); ++i)
            if ((int) controls.getChild (i)[Keys::id] > id)
                return i;

        return controls.getNumChildren();
    }
}

bool namesAMode (const juce::ValueTree& map)
{
    return juce::isPositiveAndBelow ((int) MappingDocument (map).getCtMode(), CtMode::numChoosableModes);
}

bool makeWholeMapping (juce::ValueTree map, const juce::ValueTree& defaultMap)
{
    if (! holdsNumberIn (map, { Keys::btntogg, 0, 1 }))
        return false;

    std::array<bool, ControlId::lastDocumentId + 1> hasNode {};

    for (const auto& node : map.getChildWithName (Keys::controls))
    {
        const auto id = controlIdOf (node);

        if (id == 0 || hasNode[(size_t) id] || ! isWholeNode (node, id))
            return false;

        hasNode[(size_t) id] = true;
    }

    auto controls = map.getOrCreateChildWithName (Keys::controls, nullptr);
    const MappingDocument defaults (defaultMap);

    for (int id = ControlId::firstDocumentId; id <= ControlId::lastDocumentId; ++id)
        if (! hasNode[(size_t) id])
            controls.addChild (defaults.getControlById (id).createCopy(), placeOf (controls, id), nullptr);

    return true;
}
