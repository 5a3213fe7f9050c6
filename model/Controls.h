#pragma once

#include <juce_core/juce_core.h>

/** The controller's vocabulary: control ids and their kinds, the DAW control modes and the
    MIDI message types, with the texts under which a mapping document stores them.
    Everything here is a pure function or a constant.
*/

//==============================================================================
/** Control ids: 1-16, 18, 19 buttons; 17 jog wheel; 20 fader; 21-30 unassigned; 31 keys;
    32 sustain pedal; 33 expression pedal; 34 pitch wheel; 35 modulation wheel;
    40-43 further buttons of the panel picture (no node in the document). */
namespace ControlId
{
    constexpr int firstDocumentId = 1;
    constexpr int lastDocumentId  = 35;
    constexpr int numDocumentControls = 35;
    constexpr int jogWheel = 17;
    constexpr int fader = 20;
    constexpr int keys = 31;
    constexpr int sustainPedal = 32;
    constexpr int expressionPedal = 33;
    constexpr int pitchWheel = 34;
    constexpr int modWheel = 35;
}

bool isPiano (int id) noexcept;
bool isSustainPedal (int id) noexcept;
bool isExpressionPedal (int id) noexcept;
bool isPitchWheel (int id) noexcept;
bool isModWheel (int id) noexcept;
bool isPedal (int id) noexcept;
bool isWheel (int id) noexcept;
bool isPedalOrWheel (int id) noexcept;
bool isButton (int id) noexcept;
bool isJogWheel (int id) noexcept;
bool isFader (int id) noexcept;

/** Where a control's bytes lie in the image, indexed by id 0..35. */
extern const int controlSlotTable[36];

int controlSlotTableAt (int i) noexcept;
/** The slot of an id; 0 for ids outside 1..35. */
int controlSlotOf (int id) noexcept;
/** id - 1 for a button or the jog wheel, else -1. */
int buttonIndexOf (int id) noexcept;

//==============================================================================
/** Kind of a physical control: piano 0, pedal-and-wheel 1, button 2, jog-wheel 3, fader 4, none -1. */
class ControlKind final
{
public:
    enum : int { none = -1, piano = 0, pedalAndWheel = 1, button = 2, jogWheel = 3, fader = 4 };

    constexpr ControlKind (int v = none) noexcept : value (v) {}
    constexpr operator int() const noexcept { return value; }

    /** The document text of the kind; the empty text outside 0..4. */
    juce::String getName() const;

    /** The kind named by a document text; any unknown text (the empty one too) is a button. */
    static ControlKind fromName (const juce::String& name);

private:
    int value;
};

ControlKind controlKindOf (int id) noexcept;

//==============================================================================
/** DAW control mode 0..10; 5 is HUI (Pro Tools), 6 User Defined, every other mode MCP. */
class CtMode final
{
public:
    enum : int { nuendo = 0, cubase = 1, logic = 2, samplitude = 3, abletonLive = 4,
                 proTools = 5, userDefined = 6, reason = 7 };

    static constexpr int numChoosableModes = 8;

    constexpr CtMode (int v = cubase) noexcept : value (v) {}
    constexpr operator int() const noexcept { return value; }
    constexpr int getValue() const noexcept { return value; }

    /** The document name ("Cubase"); empty outside 0..7. */
    juce::String getName() const;
    /** The display name ("Cubase (MCP)"); empty outside 0..7. */
    juce::String getDisplayName() const;
    /** The mode byte of the SysEx header: value + 1. */
    constexpr int getSysexByte() const noexcept { return value + 1; }

    constexpr bool isHui() const noexcept         { return value == proTools; }
    constexpr bool isMcp() const noexcept         { return value != proTools; }
    constexpr bool isUserDefined() const noexcept { return value == userDefined; }

    /** The mode of a document text, blanks around it ignored; 1 when unknown, 8 when empty. */
    static CtMode fromName (const juce::String& name);

private:
    int value;
};

//==============================================================================
/** Message type of a control: index 0..3 for "note", "cc", "program", "pitch". */
struct MsgType final
{
    enum : int { note = 0, cc = 1, program = 2, pitch = 3 };

    /** Index from a document name; any other text gives 0 (note). */
    static int fromName (const juce::String& name);
    /** Document name of an index; empty outside 0..3. */
    static juce::String getName (int index);
};

/** The status codes in index order: 9, 11, 12, 14. */
extern const int msgTypeCodes[4];

/** The status code at an index 0..3. */
int msgTypeCode (int index) noexcept;
/** Index of a status code, or -1 when it is none of the four. */
int msgTypeIndexOfCode (int code) noexcept;
/** Document name of a status code, or the empty text. */
juce::String msgTypeNameOfCode (int code);
