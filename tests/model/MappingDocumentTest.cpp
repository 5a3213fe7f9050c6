/*
 * Tests MappingDocument, which wraps a juce::ValueTree holding a mode, a name, a button-toggle
 * flag and a "controls" child of control nodes. The control properties are filled from the shared
 * controller image. Tests check attribute order on new nodes, what loading reads in each mode, how
 * reset() restores image bytes by mode, the grouping and sorting helpers, and that copies of a
 * document share one tree. Tests edit controllerImage() directly and then read the result back
 * through the document.
 */
#include "common/DocumentKeys.h"
#include "support/ModelFixture.h"

namespace
{
    // Collects property names in the node's order, so a StringArray comparison checks order as
    // well as presence.
    juce::StringArray attributeNames (const juce::ValueTree& node)
    {
        juce::StringArray names;

        for (int i = 0; i < node.getNumProperties(); ++i)
            names.add (node.getPropertyName (i).toString());

        return names;
    }

    using MappingDocumentTest = ModelFixture;
}

// A default document uses the Cubase mode and holds ids 1 to 35 in order, with each kind text
// taken from controlKindOf.
TEST_F (MappingDocumentTest, NewDocumentIsCubaseWithThirtyFiveControlsInOrder)
{
    const MappingDocument doc;
    const auto& tree = doc.getTree();

    EXPECT_EQ (attributeNames (tree), juce::StringArray ({ "mode", "name", "btntogg" }));
    EXPECT_EQ (tree[Keys::mode].toString(), "Cubase");
    EXPECT_EQ (tree[Keys::name].toString(), "Cubase (MCP)");
    EXPECT_EQ ((int) tree[Keys::btntogg], 1);

    ASSERT_EQ (tree.getChildWithName (Keys::controls).getNumChildren(), 35);

    for (int i = 0; i < 35; ++i)
    {
        const auto node = doc.getControl (i);
        EXPECT_EQ ((int) node[Keys::id], i + 1);
        EXPECT_EQ (node.getType().toString(), "control");
        EXPECT_EQ (node[Keys::kind].toString(), controlKindOf (i + 1).getName());
    }

    // Id 25 falls in the gap 21–30, where controlKindOf gives -1, so its kind text is empty.
    EXPECT_EQ (doc.getControlById (25)[Keys::kind].toString(), "");
    EXPECT_EQ (attributeNames (doc.getControlById (1)), juce::StringArray ({ "id", "kind", "type", "chan", "value" }));
    // Only the fader (id 20) gets the extra fader-operating-mode attribute, placed last.
    EXPECT_EQ (attributeNames (doc.getControlById (20)),
               juce::StringArray ({ "id", "kind", "type", "chan", "value", "fader-operating-mode" }));
    // The document stops at id 35, so id 40 is missing and index 35 is one past the end; both give
    // an invalid tree.
    EXPECT_FALSE (doc.getControlById (40).isValid());
    EXPECT_FALSE (doc.getControl (35).isValid());
}

// The values match the image readers after a mode-1 reset: id 1 reads 74 (0x4A), jog 17 reads 16
// and fader 20 reads 28. Some kinds carry an extra attribute: clockwise, fader-operating-mode,
// sustain or othervalue.
TEST_F (MappingDocumentTest, FillingInAnMcpModeReadsTheFactoryImage)
{
    const MappingDocument doc;

    struct Case { int id; const char* type; int chan; int value; const char* extra; int extraValue; };

    const Case cases[] = {
        { 1, "note", 1, 74, nullptr, 0 },
        { 17, "cc", 1, 16, "clockwise", 0 },
        { 19, "cc", 1, 60, "clockwise", 0 },
        { 20, "pitch", 1, 28, "fader-operating-mode", 1 },
        { 25, "note", 1, 50, nullptr, 0 },
        { 31, "note", 1, 0, nullptr, 0 },
        { 32, "cc", 1, 64, "sustain", 0 },
        { 34, "pitch", 1, 1, "othervalue", 1 },
        { 35, "cc", 1, 1, "othervalue", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto node = doc.getControlById (c.id);
        EXPECT_EQ (node[Keys::type].toString(), c.type);
        EXPECT_EQ ((int) node[Keys::chan], c.chan);
        EXPECT_EQ ((int) node[Keys::value], c.value);

        // A null extra means the row's control has no extra attribute to check.
        if (c.extra != nullptr)
        {
            EXPECT_EQ ((int) node[juce::Identifier (c.extra)], c.extraValue);
        }
    }
}

TEST_F (MappingDocumentTest, ModeDocumentsCarryTheirOwnModesValues)
{
    const MappingDocument hui (CtMode (5));
    EXPECT_EQ (hui.getTree()[Keys::mode].toString(), "Pro Tools");
    EXPECT_EQ (hui.getTree()[Keys::name].toString(), "Pro Tools (HUI)");
    EXPECT_EQ (attributeNames (hui.getTree()), juce::StringArray ({ "mode", "name", "btntogg" }));

    // In the HUI mode each listed button is a cc on channel 1 whose value equals its id.
    for (int id : { 1, 9, 16, 18, 19 })
    {
        const auto node = hui.getControlById (id);
        EXPECT_EQ (node[Keys::type].toString(), "cc");
        EXPECT_EQ ((int) node[Keys::chan], 1);
        EXPECT_EQ ((int) node[Keys::value], id);
    }

    EXPECT_EQ ((int) hui.getControlById (17)[Keys::value], 0);
    EXPECT_EQ ((int) hui.getControlById (20)[Keys::value], 0);

    // These values match the ButtonNumbersFollowTheModeTable cases for modes 2 and 7.
    const MappingDocument logic (CtMode (2));
    EXPECT_EQ ((int) logic.getControlById (3)[Keys::value], 0x5B);
    const MappingDocument reason (CtMode (7));
    EXPECT_EQ ((int) reason.getControlById (5)[Keys::value], 0x59);
}

TEST_F (MappingDocumentTest, McpResetRestoresEveryEditedRecord)
{
    // What the reset key does: every edited byte goes back to the factory's, the pedals and wheels included.
    MappingDocument doc (CtMode (1));
    auto& image = controllerImage();

    for (auto& record : image.pedalWheelRecords)
        record = { 0x09, 0x95, 0x33, 0x44, 0x55, 0x66 };

    image.pianoSettings = { 0x93, 1, 2, 3, 4 };
    image.userDefinedTable[7] = { 0x0C, 0xC2, 0x11, 0x00, 0x00 };
    image.headerSysex[5] = 0x60;
    // Reset writes the image back, and the document's controls then read the restored bytes, as
    // the loop below checks.
    doc.reset();

    EXPECT_EQ (image.pedalWheelRecords, factoryPedalWheelRecords);
    EXPECT_EQ (image.pianoSettings, factoryPianoSettings);
    EXPECT_EQ (image.headerSysex[5], 0);

    // The User Defined table belongs to the User Defined mapping: only a reset of that one restores it.
    EXPECT_EQ (image.userDefinedTable[7], (ControlRecord { 0x0C, 0xC2, 0x11, 0x00, 0x00 }));
    // A temporary mode-6 document exists only to trigger that mapping's reset.
    MappingDocument (CtMode (6)).reset();
    EXPECT_EQ (image.userDefinedTable, factoryUserDefinedTable);

    struct Case { int id; const char* type; int value; };

    for (const auto& c : { Case { 32, "cc", 64 }, Case { 33, "cc", 11 }, Case { 34, "pitch", 1 }, Case { 35, "cc", 1 } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (doc.getControlById (c.id)[Keys::type].toString(), c.type);
        EXPECT_EQ ((int) doc.getControlById (c.id)[Keys::chan], 1);
        EXPECT_EQ ((int) doc.getControlById (c.id)[Keys::value], c.value);
    }
}

// A mode-5 reset changes only the flags byte. Id 32 then shows the edited 0x42 from
// pedalWheelRecords[0][2], so the document reads the image as it stands after reset.
TEST_F (MappingDocumentTest, HuiResetLeavesThePianoAndPedalBytes)
{
    MappingDocument doc (CtMode (5));
    controllerImage().pianoSettings[1] = 12;
    controllerImage().pedalWheelRecords[0][2] = 0x42;
    controllerImage().headerSysex[5] = 0x60;
    doc.reset();
    EXPECT_EQ (controllerImage().pianoSettings[1], 12);
    EXPECT_EQ ((int) doc.getControlById (32)[Keys::value], 0x42);
    EXPECT_EQ (controllerImage().headerSysex[5], 0);
}

TEST_F (MappingDocumentTest, ControlsByKindAndSharedCopies)
{
    MappingDocument doc;
    juce::Array<juce::ValueTree> buttons, pedals, jogs, faders, keys;
    doc.getControlsByKind (buttons, pedals, jogs, faders, keys);

    // 28 buttons = 18 named button ids + the 10 gap ids 21–30. Their kind text is empty, and
    // ControlKind::fromName parses "" as button.
    EXPECT_EQ (buttons.size(), 28);
    EXPECT_EQ (pedals.size(), 4);
    EXPECT_EQ (jogs.size(), 1);
    EXPECT_EQ (faders.size(), 1);
    EXPECT_EQ (keys.size(), 1);

    // Buttons come back in ascending id order.
    for (int i = 1; i < buttons.size(); ++i)
        EXPECT_LT ((int) buttons[i - 1][Keys::id], (int) buttons[i][Keys::id]);

    juce::Array<juce::ValueTree> sorted;
    doc.getControlsSorted (sorted);
    EXPECT_EQ (sorted.size(), 35);

    // Copying shares the underlying juce::ValueTree, so setting chan through the const copy
    // changes the original.
    const MappingDocument copy (doc);
    copy.getControlById (3).setProperty (Keys::chan, 9, nullptr);
    EXPECT_EQ ((int) doc.getControlById (3)[Keys::chan], 9);

    // A document built from a tree wraps that same tree rather than creating a new one.
    const MappingDocument onTree (doc.getTree());
    EXPECT_EQ (onTree.getTree(), doc.getTree());
}

TEST_F (MappingDocumentTest, ABlankModeReadsTheModeEightTables)
{
    juce::ValueTree tree (Keys::map);
    MappingDocument doc (tree);
    doc.buildControls();
    // The mode is set blank only after the controls exist, so loadFromImage is the step that reads
    // it; CtMode::fromName turns blank into 8.
    tree.setProperty (Keys::mode, "  ", nullptr);
    doc.loadFromImage();

    EXPECT_EQ (doc.getCtMode().getValue(), 8);
    // Mode 8 reads 0x5B for id 3 and 28 for the fader, as in the image reader tests.
    EXPECT_EQ ((int) doc.getControlById (3)[Keys::value], 0x5B);
    EXPECT_EQ ((int) doc.getControlById (20)[Keys::value], 28);
}

TEST_F (MappingDocumentTest, SortsIdsAtTheEndsOfTheIntRange)
{
    MappingDocument doc;
    // Ids at both ends of the int range check ordering where the difference of two ids would not
    // fit in an int. Controls 7 to 35 keep their ids.
    const int ids[] = { 2147483647, -2147483647 - 1, 0, -1, 1, 2147483646 };

    for (int i = 0; i < (int) std::size (ids); ++i)
        doc.getControl (i).setProperty (Keys::id, ids[i], nullptr);

    juce::Array<juce::ValueTree> sorted;
    doc.getControlsSorted (sorted);

    EXPECT_EQ ((int) sorted.getFirst()[Keys::id], -2147483647 - 1);
    EXPECT_EQ ((int) sorted[1][Keys::id], -1);
    EXPECT_EQ ((int) sorted.getLast()[Keys::id], 2147483647);

    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LE ((int) sorted[i - 1][Keys::id], (int) sorted[i][Keys::id]);

    EXPECT_LT (compareControlsById (sorted.getFirst(), sorted.getLast()), 0);
    EXPECT_GT (compareControlsById (sorted.getLast(), sorted.getFirst()), 0);
    // Comparing a node with itself gives 0.
    EXPECT_EQ (compareControlsById (sorted[3], sorted[3]), 0);
}
