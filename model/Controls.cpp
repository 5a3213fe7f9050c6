/*
 * Sorts the controller's control ids into kinds, maps them to image slots and button indices, and
 * converts kinds, DAW modes and message types between numbers and the texts a mapping document
 * stores. Each name list is a function-local static built on first use and indexed directly by the
 * enum value, so its order must match that enum. Lookups by name fall back to a default instead of
 * failing, and lookups by number outside a list give the empty text.
 */
#include "model/Controls.h"

#include "common/Predicates.h"

bool isPiano (int id) noexcept            { return id == ControlId::keys; }
bool isSustainPedal (int id) noexcept     { return id == ControlId::sustainPedal; }
bool isExpressionPedal (int id) noexcept  { return id == ControlId::expressionPedal; }
bool isPitchWheel (int id) noexcept       { return id == ControlId::pitchWheel; }
bool isModWheel (int id) noexcept         { return id == ControlId::modWheel; }
bool isPedal (int id) noexcept            { return isSustainPedal (id) || isExpressionPedal (id); }
bool isWheel (int id) noexcept            { return isPitchWheel (id) || isModWheel (id); }
bool isPedalOrWheel (int id) noexcept     { return inRange (id, 32, 35); }
bool isJogWheel (int id) noexcept         { return id == ControlId::jogWheel; }
bool isFader (int id) noexcept            { return id == ControlId::fader; }

bool isButton (int id) noexcept
{
    // The jog wheel (17) and the fader (20) are not buttons here, while ids 40 to 43 are, though
    // the document has no node for them.
    return inRange (id, 1, 16) || id == 18 || id == 19 || inRange (id, 40, 43);
}

// Ids 1 to 20 are their own slot, ids 21 to 32 all give 0, and ids 33 to 35 give 1 to 3. So the
// sustain pedal (32) takes slot 0 and the pitch wheel (34) slot 2 of the four pedal and wheel
// records.
const int controlSlotTable[36] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   1, 2, 3 };

int controlSlotTableAt (int i) noexcept
{
    return inRange (i, 0, 35) ? controlSlotTable[i] : 0;
}

int controlSlotOf (int id) noexcept
{
    return inRange (id, 1, 35) ? controlSlotTable[id] : 0;
}

int buttonIndexOf (int id) noexcept
{
    // With the jog wheel counted in, ids 1 to 19 get the consecutive indices 0 to 18; id 40 gives
    // 39 and the fader gives -1.
    return (isButton (id) || isJogWheel (id)) ? id - 1 : -1;
}

//==============================================================================
namespace
{
    const juce::StringArray& kindNames()
    {
        static const juce::StringArray names { "piano", "pedal-and-wheel", "button", "jog-wheel", "fader" };
        return names;
    }

    const juce::StringArray& modeNames()
    {
        static const juce::StringArray names { "Nuendo", "Cubase", "Logic", "Samplitude",
                                               "Ableton Live", "Pro Tools", "User Defined", "Reason" };
        return names;
    }

    const juce::StringArray& modeDisplayNames()
    {
        static const juce::StringArray names { "Nuendo (MCP)", "Cubase (MCP)", "Logic Pro (MCP)", "Samplitude (MCP)",
                                               "Ableton Live (MCP)", "Pro Tools (HUI)", "User Defined (MCP)",
                                               "Reason (MCP)" };
        return names;
    }

    const juce::StringArray& msgTypeNames()
    {
        static const juce::StringArray names { "note", "cc", "program", "pitch" };
        return names;
    }
}

juce::String ControlKind::getName() const
{
    return kindNames()[value];   // StringArray gives the empty text outside its range
}

ControlKind ControlKind::fromName (const juce::String& name)
{
    for (auto kind : { button, pedalAndWheel, jogWheel, fader, piano })
        if (name == kindNames()[kind])
            return kind;

    return button;
}

ControlKind controlKindOf (int id) noexcept
{
    // The tests cover disjoint ids, so their order changes nothing; ids 21 to 30 and unknown ids
    // give none.
    if (isPiano (id))         return ControlKind::piano;
    if (isPedalOrWheel (id))  return ControlKind::pedalAndWheel;
    if (isButton (id))        return ControlKind::button;
    if (isJogWheel (id))      return ControlKind::jogWheel;
    if (isFader (id))         return ControlKind::fader;
    return ControlKind::none;
}

//==============================================================================
juce::String CtMode::getName() const         { return modeNames()[value]; }
juce::String CtMode::getDisplayName() const  { return modeDisplayNames()[value]; }

CtMode CtMode::fromName (const juce::String& name)
{
    const auto trimmed = name.trim();

    // The order matters: 8, 9 and 10 have the empty name, so an empty text gives 8.
    for (auto mode : { 1, 0, 2, 3, 4, 5, 6, 8, 9, 7, 10 })
        if (trimmed == CtMode (mode).getName())
            return mode;

    // Any other non-empty text that names no mode ends here, so "Live" gives 1.
    return cubase;
}

//==============================================================================
const int msgTypeCodes[4] = { 9, 11, 12, 14 };

int MsgType::fromName (const juce::String& name)
{
    const auto index = msgTypeNames().indexOf (name);
    return index >= 0 ? index : note;
}

juce::String MsgType::getName (int index)
{
    return msgTypeNames()[index];
}

int msgTypeCode (int index) noexcept
{
    // Any other index, -1 included, gets the note's code 9.
    return inRange (index, 0, 3) ? msgTypeCodes[index] : msgTypeCodes[MsgType::note];
}

int msgTypeIndexOfCode (int code) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (msgTypeCodes[i] == code)
            return i;

    return -1;
}

juce::String msgTypeNameOfCode (int code)
{
    // For example, code 12 is index 2 and so gives "program"; an unknown code is index -1, which
    // getName turns into the empty text.
    return MsgType::getName (msgTypeIndexOfCode (code));
}
