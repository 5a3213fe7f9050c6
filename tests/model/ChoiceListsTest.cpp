/*
 * Checks the choice-list functions that turn a mode value and a control kind into a number of
 * choices, a name for each choice, a value for each choice, and the reverse lookup from a value to
 * a choice index. Each test walks tables of modes, kinds and indices, including unnamed modes, an
 * unnamed kind and the int extremes. It compares results with expected texts or numbers. Mode 5
 * (CtMode::proTools) stands apart throughout: buttons offer 50 choices, other kinds offer none,
 * and non-table kinds always show entry 0. The program and pitch-bend name tables are filled once
 * for the whole suite, before any test runs.
 */
#include "model/ChoiceLists.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The int extremes serve as modes and as choice indices, to show that lookups stay bounded for
    // any int.
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();

    // Every mode from 0 to 10 except 5, the HUI mode that follows its own rules.
    const int mcpModes[] { 0, 1, 2, 3, 4, 6, 7, 8, 9, 10 };
    /** Every mode a caller might pass, including values no mode text produces. */
    const int anyModes[] { intMin, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, intMax };

    // ControlKind (7) is outside the named kinds; the tests expect it to behave like the named
    // non-button kinds.
    const ControlKind allKinds[] { ControlKind::none, ControlKind::piano, ControlKind::pedalAndWheel,
                                   ControlKind::button, ControlKind::jogWheel, ControlKind::fader, ControlKind (7) };
    // The kinds whose choice value equals the choice index, as
    // ItemValueIsTheIndexForTableKindsOnly checks.
    const ControlKind tableKinds[] { ControlKind::button, ControlKind::jogWheel, ControlKind::fader };

    // These equal msgTypeCode of note, cc, program and pitch (ControlsTest shows msgTypeCode (3)
    // == 14).
    constexpr int note = 9, cc = 11, program = 12, pitchBend = 14;

    class ChoiceListsTest : public testing::Test
    {
    protected:
        // Runs once before the first test of the suite, so every test sees the name tables already
        // filled.
        static void SetUpTestSuite() { fillProgramAndPitchBendNames(); }
    };
}

//==============================================================================
TEST_F (ChoiceListsTest, ItemCountOffersNamedChoicesOnly)
{
    // HUI buttons choose among the first 50 HUI functions, each of which has a name.
    const auto huiButtons = itemCount (CtMode::proTools, ControlKind::button);
    // 50 is both the number of HUI button choices and the first value that has no choice.
    EXPECT_EQ (huiButtons, 50);

    for (int i = 0; i < huiButtons; ++i)
        EXPECT_STRNE (itemName (CtMode::proTools, ControlKind::button, i), "") << "choice " << i;

    // Value 50 is one past the last offered choice, so the lookup reports -1 (not found).
    EXPECT_EQ (itemIndexOfValue (CtMode::proTools, ControlKind::button, huiButtons), -1);

    // Other HUI controls have no numbered choice; every MCP mode, and any other mode value,
    // offers the whole table.
    for (auto kind : allKinds)
    {
        // In the HUI mode every kind except button offers zero choices, ControlKind (7) included.
        if (kind != ControlKind::button)
        {
            EXPECT_EQ (itemCount (CtMode::proTools, kind), 0) << (int) kind;
        }
    }

    // Mode 5 is left out; any other value, named or not, gives nameTableSize choices for every
    // kind, including piano and none.
    for (int mode : { intMin, -1, 0, 1, 4, 6, 7, 10, 11, intMax })
        for (auto kind : allKinds)
            EXPECT_EQ (itemCount (mode, kind), nameTableSize) << "mode " << mode << ", kind " << (int) kind;
}

// itemValue ignores the mode: table kinds return the index itself (17 gives 17), and every other
// kind returns 0.
TEST_F (ChoiceListsTest, ItemValueIsTheIndexForTableKindsOnly)
{
    for (int mode : anyModes)
    {
        for (auto kind : tableKinds)
            EXPECT_EQ (itemValue (mode, kind, 17), 17) << "mode " << mode << ", kind " << (int) kind;

        for (auto kind : { ControlKind::piano, ControlKind::pedalAndWheel, ControlKind::none })
            EXPECT_EQ (itemValue (mode, kind, 17), 0) << "mode " << mode << ", kind " << (int) kind;
    }
}

//==============================================================================
TEST_F (ChoiceListsTest, ItemName)
{
    struct Case { int mode; ControlKind kind; int i; const char* text; };

    // Modes 0, 1, 6 and 12 share entry 40 "Page<<", while 2, 4 and 7 name it differently. Piano
    // and pedal/wheel are empty outside mode 5, but in mode 5 they show entry 0 "Vol.1" whatever
    // the index, even 127. The row at index 50 shows that naming does not check itemCount.
    const Case cases[] {
        { 1, ControlKind::button, 40, "Page<<" },
        { 0, ControlKind::jogWheel, 40, "Page<<" },
        { 6, ControlKind::fader, 40, "Page<<" },
        { 2, ControlKind::button, 40, "Track" },
        { 4, ControlKind::button, 40, "I/O" },
        { 7, ControlKind::button, 40, "Page Up" },
        { 1, ControlKind::button, 60, "F7" },
        { 6, ControlKind::button, 60, "F7" },
        { 1, ControlKind::piano, 40, "" },
        { 1, ControlKind::pedalAndWheel, 7, "" },
        { 5, ControlKind::button, 19, "REC.1" },
        { 5, ControlKind::jogWheel, 8, "Vol.M?" },
        { 5, ControlKind::button, 50, "SEL.8" },    // beyond the offered 50, still inside the table
        { 5, ControlKind::piano, 19, "Vol.1" },
        { 5, ControlKind::pedalAndWheel, 127, "Vol.1" },
        { 12, ControlKind::button, 40, "Page<<" },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (itemName (c.mode, c.kind, c.i), c.text) << "mode " << c.mode << ", kind " << (int) c.kind << ", choice " << c.i;

    // Entry 91 reads "Rewind" in every MCP mode for each table kind, so all the per-mode tables
    // agree on that entry.
    for (int mode : mcpModes)
        for (auto kind : tableKinds)
            EXPECT_STREQ (itemName (mode, kind, 91), "Rewind") << "mode " << mode;

    // All 128 indices give entry 0 for a mode-5 piano, so the index is ignored there.
    for (int i = 0; i < 128; ++i)
        EXPECT_STREQ (itemName (5, ControlKind::piano, i), "Vol.1") << "choice " << i;
}

// Only rows where modes 2, 3, 4 and 7 disagree are listed. Entry 54 in mode 4 shows that an empty
// text can be a real entry, not only an out-of-range result.
TEST_F (ChoiceListsTest, DawFunctionNameTellingRows)
{
    // names[m] is the expected text for modes[m].
    struct Case { int entry; const char* names[4]; };   // modes 2, 3, 4, 7

    const Case cases[] {
        { 40, { "Track", "Track", "I/O", "Page Up" } },
        { 43, { "Plug-in", "Plugins", "Instrument Rack", "Plugin" } },
        { 54, { "F1", "Marker1", "", "F1" } },
        { 74, { "Read/Off", "Read/Off", "View Selector", "Read" } },
        { 89, { "Click", "Click", "Start", "Loop" } },
    };

    const int modes[] { 2, 3, 4, 7 };

    for (const auto& c : cases)
        for (size_t m = 0; m < 4; ++m)
            EXPECT_STREQ (dawFunctionName (modes[m], c.entry), c.names[m]) << "mode " << modes[m] << ", entry " << c.entry;
}

// Mode values without a table of their own (12, -1, 11, the int extremes) read the same table as 0
// and 6, so entry 89 is "Add" for all of them. Mode 5 has its own table, with "Vol.1" at entry 0.
// Modes 8 to 10 leave some entries empty but share entry 0 "REC.1" with the fallback table.
TEST_F (ChoiceListsTest, DawFunctionNameChoosesTheTableByMode)
{
    struct Case { int mode; int i; const char* text; };

    const Case cases[] {
        { 12, 0, "REC.1" }, { 12, 40, "Page<<" }, { -1, 40, "Page<<" }, { intMin, 89, "Add" }, { intMax, 89, "Add" },
        { 0, 89, "Add" }, { 6, 89, "Add" }, { 11, 89, "Add" },
        { 5, 0, "Vol.1" }, { 5, 19, "REC.1" }, { 5, 40, "MUTE.6" },
        { 8, 40, "" }, { 9, 89, "" }, { 10, 95, "" }, { 8, 0, "REC.1" }, { 10, 112, "Touch.M" },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (dawFunctionName (c.mode, c.i), c.text) << "mode " << c.mode << ", entry " << c.i;
}

//==============================================================================
TEST_F (ChoiceListsTest, ItemNameForMsgType)
{
    // Here the message code, not only the mode, picks the text. Note 60 gives the table's "F7" in
    // mode 1 but the note name " C(4)" in mode 6. The cc code gives "--" at 60 and a controller
    // name at 7 or 16. Codes 8 and 0 are not control message types and give "".
    struct Case { int mode; ControlKind kind; int i; int code; const char* text; };

    const Case cases[] {
        { 6, ControlKind::button, 60, note, " C(4)" },
        { 1, ControlKind::button, 60, note, "F7" },
        { 2, ControlKind::jogWheel, 89, note, "Click" },
        { 12, ControlKind::button, 40, note, "Page<<" },
        { 1, ControlKind::button, 60, cc, "--" },
        { 1, ControlKind::button, 7, cc, "Volume*(GM)" },
        { 6, ControlKind::fader, 7, cc, "Volume*(GM)" },
        { 4, ControlKind::jogWheel, 16, cc, "Gp Control #1" },
        { 1, ControlKind::piano, 60, note, "" },
        { 1, ControlKind::pedalAndWheel, 7, cc, "" },
        { 5, ControlKind::button, 19, cc, "REC.1" },        // the HUI mode ignores the message type
        { 5, ControlKind::button, 19, program, "REC.1" },
        { 5, ControlKind::piano, 60, note, "Vol.1" },
        { 1, ControlKind::button, 60, 8, "" },              // not a message type of a control
        { 6, ControlKind::button, 60, 0, "" },
    };

    for (const auto& c : cases)
        EXPECT_STREQ (itemNameForMsgType (c.mode, c.kind, c.i, c.code), c.text)
            << "mode " << c.mode << ", kind " << (int) c.kind << ", choice " << c.i << ", code " << c.code;
}

// 10 modes × 3 kinds × 128 indices × 2 codes makes 7680 checks, so ASSERT stops at the first
// mismatch instead of reporting thousands of them.
TEST_F (ChoiceListsTest, ProgramAndPitchBendChoicesAreDashesInEveryMcpMode)
{
    for (int mode : mcpModes)
        for (auto kind : tableKinds)
            for (int i = 0; i < 128; ++i)
                for (int code : { program, pitchBend })
                    ASSERT_STREQ (itemNameForMsgType (mode, kind, i, code), "--")
                        << "mode " << mode << ", kind " << (int) kind << ", choice " << i << ", code " << code;
}

// The indices -1 and 128 fall just outside the 128-entry tables, and the extremes fall far
// outside.
TEST_F (ChoiceListsTest, ChoicesOutsideTheTablesGiveTheEmptyText)
{
    for (int mode : anyModes)
    {
        for (auto kind : allKinds)
        {
            // Other kinds in the HUI mode always show entry 0, whatever the choice.
            const char* expected = (mode == CtMode::proTools && ! isTableKind (kind)) ? "Vol.1" : "";

            // The same four out-of-range indices serve for itemName, for itemNameForMsgType and
            // for dawFunctionName below.
            for (int i : { -1, 128, intMin, intMax })
            {
                // SCOPED_TRACE tags every failure in this scope, including those from the nested
                // code loop.
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", kind " << (int) kind << ", choice " << i);

                EXPECT_STREQ (itemName (mode, kind, i), expected);

                // Code 0 is not a message type, but an out-of-range index still gives the same
                // text as for the real codes.
                for (int code : { note, cc, program, pitchBend, 0 })
                    EXPECT_STREQ (itemNameForMsgType (mode, kind, i, code), expected) << "code " << code;
            }
        }

        // dawFunctionName gives "" for these entries in every mode, mode 5 included; there is no
        // entry-0 fallback here.
        for (int i : { -1, 128, intMin, intMax })
            EXPECT_STREQ (dawFunctionName (mode, i), "") << "mode " << mode << ", entry " << i;
    }
}

//==============================================================================
TEST_F (ChoiceListsTest, ItemIndexOfValue)
{
    // A mode-1 button accepts values 0 to 127, and a mode-5 button accepts only 0 to 49. A mode-5
    // jog wheel accepts nothing. Non-table kinds find index 0 only for value 0, and only where the
    // kind offers choices.
    struct Case { int mode; ControlKind kind; int value; int index; };

    const Case cases[] {
        { 1, ControlKind::button, 127, 127 },
        { 1, ControlKind::button, 128, -1 },
        { 1, ControlKind::button, -1, -1 },
        { 1, ControlKind::fader, 0, 0 },
        { 5, ControlKind::button, 49, 49 },
        { 5, ControlKind::button, 50, -1 },
        { 5, ControlKind::jogWheel, 0, -1 },
        { 5, ControlKind::piano, 0, -1 },
        { 1, ControlKind::piano, 0, 0 },
        { 1, ControlKind::piano, 5, -1 },
        { 2, ControlKind::pedalAndWheel, 0, 0 },
        { 2, ControlKind::pedalAndWheel, 64, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (itemIndexOfValue (c.mode, c.kind, c.value), c.index)
            << "mode " << c.mode << ", kind " << (int) c.kind << ", value " << c.value;

    // Every value from -1 to 128 misses, because the HUI jog wheel has a count of 0.
    for (int value = -1; value <= 128; ++value)
        EXPECT_EQ (itemIndexOfValue (5, ControlKind::jogWheel, value), -1) << "value " << value;
}

// Restates the lookup rule using itemCount for every mode, kind and edge value, so the count and
// the reverse lookup must agree.
TEST_F (ChoiceListsTest, ItemIndexOfValueFindsTheChoiceOfEveryValueInTheList)
{
    for (int mode : anyModes)
    {
        for (auto kind : allKinds)
        {
            const auto count = itemCount (mode, kind);

            for (int value : { intMin, -1, 0, 1, 49, 50, 127, 128, intMax })
            {
                // juce::isPositiveAndBelow (v, n) means 0 <= v < n. For example, a mode-5 button
                // has count 50, so 49 maps to 49 and 50 maps to -1. A mode-1 piano has a nonzero
                // count, so value 0 maps to index 0 and value 1 maps to -1.
                const auto expected = isTableKind (kind) ? (juce::isPositiveAndBelow (value, count) ? value : -1)
                                                         : (value == 0 && count > 0 ? 0 : -1);

                EXPECT_EQ (itemIndexOfValue (mode, kind, value), expected)
                    << "mode " << mode << ", kind " << (int) kind << ", value " << value;
            }
        }
    }
}
