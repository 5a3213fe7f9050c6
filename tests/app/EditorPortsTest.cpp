/*
 * Checks the port-name filter, the listing of outputs from a simulated MIDI system, and the
 * mapping between product ids and editor model indices. The filter cases run as a parameterised
 * suite.
 */
#include "editor/EditorPorts.h"
#include "support/SimulatedMidi.h"
#include "upgrader/ProductTable.h"

#include <gtest/gtest.h>

namespace
{
    struct FilterCase
    {
        const char* name;
        bool passes;
    };

    // Lets gtest print a failing case by its quoted name instead of raw bytes.
    void PrintTo (const FilterCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

    class PortFilter : public testing::TestWithParam<FilterCase> {};
}

TEST_P (PortFilter, RecognisesTheFamilysPieces)
{
    EXPECT_EQ (isOurPortName (GetParam().name), GetParam().passes) << GetParam().name;
}

// The cases expect matching to ignore case and to accept the two halves apart or in either order,
// while the maker's word needs "midi" too.
INSTANTIATE_TEST_SUITE_P (Names, PortFilter, testing::Values (
    FilterCase { "Orvane 3", true },
    FilterCase { "ORVANE 4 MIDI 1", true },
    FilterCase { "orvane", true },
    FilterCase { "Orv-X-Ane", true },             // apart, other characters between
    FilterCase { "ane something orv", true },     // the other order
    FilterCase { "VELK Midi Port", true },
    FilterCase { "midi velk", true },
    FilterCase { "Velk firmware upgrade", false },   // the maker's word without "midi"
    FilterCase { "Orv", false },
    FilterCase { "Ane", false },
    FilterCase { "Midi Through Port-0", false },
    FilterCase { "", false }));

TEST (EditorPorts, ListDropsRepeatsBlanksAndStrangersInSystemOrder)
{
    SimulatedMidiSystem midi;

    // Repeats collapse, but spellings differing only in case both stay; empty and whitespace-only
    // names and ports outside the family are left out.
    for (auto name : { "Midi Through", "Orvane 5", "  ", "Orvane 5", "", "ORVANE 5", "VELK MIDI 2", "Velk upgrade" })
        midi.addOutput (name);

    EXPECT_EQ (listOurOutputPorts(), juce::StringArray ({ "Orvane 5", "ORVANE 5", "VELK MIDI 2" }));
}

TEST (EditorPorts, FirstSupportedPortSkipsOtherProducts)
{
    SimulatedMidiSystem midi;
    // With no outputs at all the result is the empty string.
    EXPECT_EQ (firstSupportedPortName (isEditorProductId), "");

    midi.addOutput ("Orvane 3S");     // a product of the family, but no editor model
    midi.addOutput ("VELK MIDI 1");   // not recognised
    midi.addOutput ("Orv Ane 5");     // 103
    EXPECT_EQ (firstSupportedPortName (isEditorProductId), "Orv Ane 5");
    // The predicate alone decides: with one accepting only 111, the first port, passed over by
    // isEditorProductId, is returned.
    EXPECT_EQ (firstSupportedPortName ([] (int pid) { return pid == 111; }), "Orvane 3S");
}

TEST (EditorPorts, ModelIndicesOfProductIds)
{
    const std::pair<int, int> cases[] { { 101, 0 }, { 102, 1 }, { 103, 2 }, { 104, 3 }, { 125, 4 },
                                        { 105, 0 }, { 110, 0 }, { 124, 0 },
                                        // outside the table: a loaded file may leave 0 behind
                                        { 0, 0 }, { 100, 0 }, { 126, 0 }, { 2000, 0 }, { -5, 0 } };

    for (auto [pid, index] : cases)
        EXPECT_EQ (modelIndexFromProductId (pid), index) << pid;

    // Sweeps a wide range so only 101 to 104 and 125 count as editor ids, and each of them
    // survives the round trip through a model index.
    for (int pid = -300; pid < 3000; ++pid)
    {
        EXPECT_EQ (isEditorProductId (pid), (pid >= 101 && pid <= 104) || pid == 125) << pid;

        if (isEditorProductId (pid))
        {
            EXPECT_EQ (productIdFromModelIndex (modelIndexFromProductId (pid)), pid);
        }
    }
}
