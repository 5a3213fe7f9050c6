#pragma once

#include <array>
#include <cstddef>

/** The texts the editor offers as choices: the name tables (one text per MIDI number) and
    the short label lists of the other parameters.

    A name table has 128 entries of fixed 40-character fields, each a NUL-terminated text of
    at most 39 characters (an empty field is the empty text). All tables are constant and
    built at compile time, except `programNames` and `pitchBendNames`, which start empty and
    are filled once by `fillProgramAndPitchBendNames` at start-up.
*/

constexpr int nameTableSize = 128;
constexpr int nameFieldSize = 40;
constexpr int maxNameLength = nameFieldSize - 1;

using NameField = std::array<char, (std::size_t) nameFieldSize>;
using NameTable = std::array<NameField, (std::size_t) nameTableSize>;

/** The text of entry i; the empty text for an index outside 0..127. */
const char* nameAt (const NameTable& table, int i) noexcept;

//==============================================================================
/** The eight function tables of the MCP modes, indexed by MCP note number. Table 0 serves
    modes 0, 1 and 6 (and any mode value without a table of its own); tables 1 to 7 serve
    modes 2, 3, 4, 7, 8, 9 and 10 in that order. Use `dawFunctionName` to look one up by mode. */
extern const std::array<NameTable, 8> dawFunctionNames;

/** The HUI functions by HUI function number (the Pro Tools mode). */
extern const NameTable huiFunctionNames;

/** " C(-1)" .. " G(9)": a sharp as letter + "#", a natural as blank + letter, then the octave. */
extern const NameTable noteNames;

/** Controller names by controller number; "--" for a number without a name of its own. */
extern const NameTable controllerNames;

/** "--" in every entry once `fillProgramAndPitchBendNames` has run; empty texts before. */
extern const NameTable& programNames;
extern const NameTable& pitchBendNames;

/** Fills every entry of `programNames` and `pitchBendNames` with "--". The application calls
    it once at start-up, before anything reads them; calling it again changes nothing. */
void fillProgramAndPitchBendNames() noexcept;

/** The name table of each message type, by MsgType index: notes, controllers, programs, pitch bend. */
extern const std::array<const NameTable*, 4> msgTypeNameTables;

//==============================================================================
/** Octave shift: index i stands for i - 4 and is stored in the image as i + 4. */
inline constexpr std::array<const char*, 13> octaveLabels { "-4", "-3", "-2", "-1", "0", "+1", "+2",
                                                            "+3", "+4", "+5", "+6", "+7", "+8" };

/** Transposition: the same texts and meaning as `octaveLabels`, kept as a list of its own. */
inline constexpr std::array<const char*, 13> transpositionLabels = octaveLabels;

/** Velocity curve: index = the curve byte 0..6. */
inline constexpr std::array<const char*, 7> curveLabels { "Curve 1", "Curve 2", "Curve 3", "Curve 4",
                                                          "Curve 5", "Curve 6", "Curve 7" };

/** Four two-way choices; in each pair the first text is choice 0, the second choice 1. */
inline constexpr std::array<const char*, 8> choiceLabels { "Yes", "No", "On", "Off", "Instant", "Gradual",
                                                           "when stepped", "when released" };

/** Where each pair of `choiceLabels` starts. */
namespace ChoicePair
{
    constexpr int yesNo = 0;            // the jog wheel's "Clockwise"
    constexpr int onOff = 2;            // the buttons' "Toggle", the wheels' return settings
    constexpr int instantGradual = 4;   // the fader's "Operating Mode"
    constexpr int steppedReleased = 6;  // the pedals' "Sustain"
}

/** Message types by MsgType index. */
inline constexpr std::array<const char*, 4> msgTypeLabels { "Note", "CC", "Program", "Pitch Bend" };
