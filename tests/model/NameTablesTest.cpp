/*
 * Checks the fixed name tables that label notes, controllers and control-surface functions, plus
 * the label lists, reading each entry through nameAt. Most tests pick sample indexes and compare
 * exact texts. The DAW tests also compare every entry outside the mode-dependent set against table
 * 0, so a shared entry changed in only one table fails. Program and pitch-bend names are filled at
 * run time, so the tests that read them call fillProgramAndPitchBendNames first. allNameTables
 * gathers every table for the checks that run over all of them.
 */
#include "common/Predicates.h"
#include "model/Controls.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
    // One expected entry: the index passed to nameAt and the exact text it must return.
    struct NameCase
    {
        int index;
        const char* text;
    };

    // Each mismatch is reported with its index, and checking goes on afterwards because
    // EXPECT_STREQ does not stop the test.
    void expectNames (const NameTable& table, std::initializer_list<NameCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_STREQ (nameAt (table, c.index), c.text) << "entry " << c.index;
    }

    /** The entries the DAW tables name differently from one another. */
    bool isModeDependentEntry (int i)
    {
        // The indexes tested both ways: each DAW table may name them differently, and tables 5, 6
        // and 7 must leave them empty. Every other index must read the same in each DAW table.
        return inRange (i, 40, 45) || i == 51 || inRange (i, 53, 90) || i == 95 || i == 102 || i == 103
                || i == 113 || i == 114;
    }

    std::vector<const NameTable*> allNameTables()
    {
        // One pointer per fixed table, then one per DAW table. The program and pitch-bend tables
        // hold texts only after fillProgramAndPitchBendNames.
        std::vector<const NameTable*> tables { &huiFunctionNames, &noteNames, &controllerNames, &programNames, &pitchBendNames };

        for (const auto& table : dawFunctionNames)
            tables.push_back (&table);

        return tables;
    }
}

//==============================================================================
TEST (NameTables, NoteNamesFollowThePitchAndOctaveRule)
{
    // The pitch class is the index modulo 12 and the octave is index / 12 - 1, so 61 gives class 1
    // (C#) and octave 4. Natural notes carry a leading space so they are as wide as the sharps: "
    // C(4)" beside "C#(4)".
    expectNames (noteNames, { { 0, " C(-1)" }, { 1, "C#(-1)" }, { 4, " E(-1)" }, { 5, " F(-1)" }, { 10, "A#(-1)" },
                              { 11, " B(-1)" }, { 12, " C(0)" }, { 60, " C(4)" }, { 61, "C#(4)" }, { 69, " A(4)" },
                              { 119, " B(8)" }, { 120, " C(9)" }, { 127, " G(9)" } });
}

TEST (NameTables, ControllerNamesKeepTheirOwnSpellingsAndDashTheRest)
{
    // Named controllers keep the table's exact texts, asterisks and (GM)/(GS)/(Gs) tags included.
    // Unnamed numbers such as 3, 9, 85 and 119 read "--".
    expectNames (controllerNames, { { 0, "Bank MSB*(GS)" }, { 1, "Modulation(GM)" }, { 3, "--" }, { 7, "Volume*(GM)" },
                                    { 9, "--" }, { 11, "Expression*(GM)" }, { 15, "--" }, { 16, "Gp Control #1" },
                                    { 23, "Gp Control #8" }, { 24, "--" }, { 38, "Data Entry LSB" }, { 39, "--" },
                                    { 64, "Hold Pedal #1*(GM)" }, { 65, "Portamento(Gs)" }, { 74, "Sound Brightness" },
                                    { 75, "Sound Control #6" }, { 79, "Sound Control #10" }, { 80, "GP Control #5" },
                                    { 83, "GP Control #8" }, { 84, "Portamento Control(GS)" }, { 85, "--" },
                                    { 90, "--" }, { 91, "Reverb Level(GS)" }, { 98, "Non-RPN*Param LSB(GS)" },
                                    { 101, "RPN*Parameter MSB(GM)" }, { 102, "--" }, { 119, "--" },
                                    { 120, "All Sound Off*(GS)" }, { 121, "Reset All Contorllers(GM)" },
                                    { 127, "Poly Mode On" } });
}

TEST (NameTables, HuiFunctionNames)
{
    // Function groups of eight run back to back: Vol at 0-7, Pan at 9-16, REC at 19-26, then SOLO,
    // MUTE and SEL. Unused high entries such as 119 and 127 are empty, not dashed.
    expectNames (huiFunctionNames, { { 0, "Vol.1" }, { 7, "Vol.8" }, { 8, "Vol.M?" }, { 9, "Pan.1" }, { 16, "Pan.8" },
                                     { 17, "Tape Tspt?" }, { 18, "(nil)" }, { 19, "REC.1" }, { 26, "REC.8" },
                                     { 27, "SOLO.1" }, { 34, "SOLO.8" }, { 35, "MUTE.1" }, { 42, "MUTE.8" },
                                     { 43, "SEL.1" }, { 49, "SEL.7" }, { 50, "SEL.8" }, { 118, "Bypass" },
                                     { 119, "" }, { 127, "" } });
}

TEST (NameTables, EveryDawTableHasTheSharedEntries)
{
    // Runs once per DAW table, and SCOPED_TRACE tags every failure with the table number.
    for (size_t t = 0; t < dawFunctionNames.size(); ++t)
    {
        SCOPED_TRACE (testing::Message() << "table " << t);
        const auto& table = dawFunctionNames[t];

        expectNames (table, { { 0, "REC.1" }, { 7, "REC.8" }, { 8, "SOLO.1" }, { 15, "SOLO.8" }, { 16, "MUTE.1" },
                              { 23, "MUTE.8" }, { 24, "SEL.1" }, { 31, "SEL.8" }, { 32, "Mon1" }, { 39, "Mon8" },
                              { 46, "<<8" }, { 47, "8>>" }, { 48, "1<" }, { 49, ">1" }, { 50, "Flip" },
                              { 52, "Name/Value" }, { 91, "Rewind" }, { 92, "FastFwd" }, { 93, "Stop" },
                              { 94, "Play" }, { 96, "Up" }, { 97, "Down" }, { 98, "Left" }, { 99, "Right" },
                              { 100, "Zoom" }, { 101, "Scrub" }, { 104, "Touch.1" }, { 111, "Touch.8" },
                              { 112, "Touch.M" }, { 115, "" }, { 127, "" } });

        // Every index outside the mode-dependent set must match table 0, so a shared entry edited
        // in one table alone is caught.
        for (int i = 0; i < nameTableSize; ++i)
        {
            if (! isModeDependentEntry (i))
            {
                EXPECT_STREQ (nameAt (table, i), nameAt (dawFunctionNames[0], i)) << "entry " << i;
            }
        }
    }
}

TEST (NameTables, SharedMcpTableNamesTheSteinbergFunctions)
{
    // Table 0's texts for the mode-dependent indexes, with gaps such as 62-69, 73 and 82 left
    // empty.
    expectNames (dawFunctionNames[0], { { 40, "Page<<" }, { 41, "Page>>" }, { 42, "Pan" }, { 43, "Ins" }, { 44, "EQ" },
                                        { 45, "FX-Send" }, { 51, "Edit" }, { 53, "SMPTE/Beats" }, { 54, "F1" },
                                        { 61, "F8" }, { 62, "" }, { 69, "" }, { 70, "Undo" }, { 71, "Redo" },
                                        { 72, "Save" }, { 73, "" }, { 74, "Read" }, { 75, "Write" }, { 76, "" },
                                        { 77, "" }, { 78, "Mixer" }, { 79, "Motor" }, { 80, "VSTi" }, { 81, "Master" },
                                        { 82, "" }, { 83, "Shift" }, { 84, "Trnspt<" }, { 85, "Trnspt>" },
                                        { 86, "Loop" }, { 87, "Punch" }, { 88, "Prev" }, { 89, "Add" }, { 90, "Next" },
                                        { 95, "Record" }, { 102, "Usr B" }, { 103, "Usr A" }, { 113, "SMPTE LED" },
                                        { 114, "Beats LED" } });
}

TEST (NameTables, LogicTableNamesTheMackieControlButtons)
{
    // Table 1 names the same indexes differently and leaves 102 and 103 empty where table 0 names
    // them.
    expectNames (dawFunctionNames[1], { { 40, "Track" }, { 41, "Send" }, { 43, "Plug-in" }, { 45, "Instrument" },
                                        { 51, "Global" }, { 54, "F1" }, { 61, "F8" }, { 62, "MIDI Tracks" },
                                        { 69, "User" }, { 70, "Shift" }, { 73, "Cmd/Alt" }, { 74, "Read/Off" },
                                        { 79, "Group" }, { 80, "Save" }, { 83, "Enter" }, { 84, "Marker" },
                                        { 89, "Click" }, { 90, "Solo" }, { 95, "Record" }, { 102, "" }, { 103, "" } });
}

TEST (NameTables, TablesOfModesWithoutADawLeaveTheModeEntriesEmpty)
{
    // Tables 5, 6 and 7 must hold an empty text at every mode-dependent index.
    for (size_t t : { 5u, 6u, 7u })
    {
        for (int i = 0; i < nameTableSize; ++i)
        {
            if (isModeDependentEntry (i))
            {
                EXPECT_STREQ (nameAt (dawFunctionNames[t], i), "") << "table " << t << ", entry " << i;
            }
        }
    }
}

TEST (NameTables, EveryTextIsPrintableAsciiAndEndsInsideItsField)
{
    // juce::String takes a plain char* as ASCII, so anything else would be garbled in a combo box.
    fillProgramAndPitchBendNames();

    for (const auto* table : allNameTables())
    {
        for (const auto& field : *table)
        {
            const auto end = std::find (field.begin(), field.end(), '\0');
            // Each field is a fixed char array. It must hold a terminator, or reading it as a C
            // string would run past its end.
            ASSERT_NE (end, field.end());
            // Every byte before the terminator must lie between 0x20 and 0x7E.
            EXPECT_TRUE (std::all_of (field.begin(), end, [] (char c) { return c >= 0x20 && c < 0x7F; }))
                << field.data();
        }
    }
}

TEST (NameTables, ProgramAndPitchBendNamesAreDashesAfterTheFill)
{
    // A second fill must leave the same dashes, so calling the fill again leaves the tables as the
    // first call did.
    for (int round = 0; round < 2; ++round)
    {
        fillProgramAndPitchBendNames();

        for (int i = 0; i < nameTableSize; ++i)
        {
            EXPECT_STREQ (nameAt (programNames, i), "--") << "entry " << i;
            EXPECT_STREQ (nameAt (pitchBendNames, i), "--") << "entry " << i;
        }
    }
}

TEST (NameTables, MessageTypeTablesFollowTheMessageTypeIndex)
{
    // msgTypeNameTables is indexed by MsgType, and each slot must point at that type's own table.
    EXPECT_EQ (msgTypeNameTables[MsgType::note], &noteNames);
    EXPECT_EQ (msgTypeNameTables[MsgType::cc], &controllerNames);
    EXPECT_EQ (msgTypeNameTables[MsgType::program], &programNames);
    EXPECT_EQ (msgTypeNameTables[MsgType::pitch], &pitchBendNames);
}

TEST (NameTables, IndexesOutsideTheTableGiveTheEmptyText)
{
    // Both edges and the int extremes must give "", so nameAt checks the index before reading the
    // table.
    for (int i : { -1, nameTableSize, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_STREQ (nameAt (controllerNames, i), "") << "index " << i;
}

//==============================================================================
TEST (LabelLists, OctaveAndTranspositionLabelsStandForTheirIndexMinusFour)
{
    for (const auto* labels : { &octaveLabels, &transpositionLabels })
    {
        // Index 4 stands for zero, and index i reads i - 4 with a plus sign only when the shift is
        // positive. So 5 gives "+1" and 3 gives "-1".
        EXPECT_STREQ ((*labels)[4], "0");

        for (size_t i = 0; i < labels->size(); ++i)
        {
            const juce::String label ((*labels)[i]);
            const auto shift = (int) i - 4;

            EXPECT_EQ (label, (shift > 0 ? "+" : "") + juce::String (shift));
        }
    }
}

TEST (LabelLists, CurveChoiceAndMessageTypeLabels)
{
    // Curve labels count from one: index 0 reads "Curve 1".
    for (size_t i = 0; i < curveLabels.size(); ++i)
        EXPECT_EQ (juce::String (curveLabels[i]), "Curve " + juce::String (i + 1));

    // Each ChoicePair value is the index of its first label in choiceLabels, and the second label
    // comes right after it.
    const std::pair<int, std::pair<const char*, const char*>> pairs[] {
        { ChoicePair::yesNo, { "Yes", "No" } },
        { ChoicePair::onOff, { "On", "Off" } },
        { ChoicePair::instantGradual, { "Instant", "Gradual" } },
        { ChoicePair::steppedReleased, { "when stepped", "when released" } },
    };

    for (const auto& [first, texts] : pairs)
    {
        EXPECT_STREQ (choiceLabels[(size_t) first], texts.first);
        EXPECT_STREQ (choiceLabels[(size_t) first + 1], texts.second);
    }

    EXPECT_STREQ (msgTypeLabels[MsgType::note], "Note");
    EXPECT_STREQ (msgTypeLabels[MsgType::cc], "CC");
    EXPECT_STREQ (msgTypeLabels[MsgType::program], "Program");
    EXPECT_STREQ (msgTypeLabels[MsgType::pitch], "Pitch Bend");
}
