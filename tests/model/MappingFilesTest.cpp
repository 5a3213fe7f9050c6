/*
 * Exercises loading and saving of mapping files through the model fixture: the exact bytes of the
 * default document, round trips of edited mappings into the controller image, defaults for missing
 * attributes, refusal of files that name no mode or hold numbers outside their boxes, hostile and
 * unreadable inputs, encodings, size limits, and how saving treats links, permissions, folders and
 * a full disk. Tests either check the controller image and the current mapping after a load, or
 * compare model snapshots taken before and after to show that a refused load changed nothing.
 * Every file is written into the fixture's temporary folder and goes through the same loadMapping
 * and saveMapping calls.
 */
#include "common/DocumentKeys.h"
#include "support/ModelFixture.h"
#include "support/ScopedFifo.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedUnprivilegedUser.h"

#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace
{
    // Adds file helpers to ModelFixture. Tests write every file into one temporary folder, then
    // count and list that folder's contents afterwards.
    class MappingFilesTest : public ModelFixture
    {
    protected:
        // Only builds the path. Nothing is created here, so callers decide whether the file
        // exists, is a folder or stays missing.
        juce::File fileNamed (const juce::String& name) const { return tempFolder.getFile().getChildFile (name); }

        // A failed write is only a non-fatal expectation, so the test goes on and the file is
        // returned either way.
        juce::File writeFile (const juce::String& name, const juce::String& text) const
        {
            const auto file = fileNamed (name);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        // Two snapshots compare equal with == when a load or save left the model as it was; tests
        // use this to prove a refusal changed nothing.
        ModelSnapshot snapshot() { return ModelSnapshot::take (model()); }

        /** Writes the document to a file and loads it: true when it loads. A refused one gives
            the usual failure and leaves the model as it was. */
        bool loadsDocument (const std::string& document)
        {
            // Every call writes to the same name, overwriting the previous document, so repeated
            // calls leave one file behind.
            const auto file = fileNamed ("document.plix");
            EXPECT_TRUE (file.replaceWithData (document.data(), document.size()));
            // The snapshot is taken before loading because a refusal is checked against it. A
            // successful load returns early without that check and leaves its checks to the
            // caller.
            const auto before = snapshot();
            const auto loaded = model().loadMapping (file);

            if (loaded.wasOk())
                return true;

            // Every refusal is expected to carry this one message, whatever its cause, and to
            // leave the model's snapshot unchanged.
            EXPECT_EQ (loaded.getErrorMessage(), "Could not load mapping data");
            EXPECT_TRUE (snapshot() == before);
            return false;
        }

        // Looks in whichever mapping is current at the time of the call, so after setCtMode or a
        // load the same id reaches a different map's node.
        juce::ValueTree control (int controlId) { return model().getCurrentMapping().getControlById (controlId); }
    };

    // The exact text saveMapping writes for the fixture's starting mapping, one entry per line and
    // without line ends. The empty second entry is the blank line after the declaration. Controls
    // 32 and 34 continue their start tags on an indented second line, the wrap the saver applies
    // to long start tags. Tests join the entries with CR LF or LF as each needs.
    const char* const defaultDocumentLines[] = {
        R"x(<?xml version="1.0" encoding="UTF-8"?>)x",
        R"x()x",
        R"x(<map mode="Cubase" name="Cubase (MCP)" btntogg="1">)x",
        R"x(  <controls>)x",
        R"x(    <control id="1" kind="button" type="note" chan="1" value="74"/>)x",
        R"x(    <control id="2" kind="button" type="note" chan="1" value="75"/>)x",
        R"x(    <control id="3" kind="button" type="note" chan="1" value="93"/>)x",
        R"x(    <control id="4" kind="button" type="note" chan="1" value="91"/>)x",
        R"x(    <control id="5" kind="button" type="note" chan="1" value="92"/>)x",
        R"x(    <control id="6" kind="button" type="note" chan="1" value="94"/>)x",
        R"x(    <control id="7" kind="button" type="note" chan="1" value="95"/>)x",
        R"x(    <control id="8" kind="button" type="note" chan="1" value="86"/>)x",
        R"x(    <control id="9" kind="button" type="note" chan="1" value="23"/>)x",
        R"x(    <control id="10" kind="button" type="note" chan="1" value="0"/>)x",
        R"x(    <control id="11" kind="button" type="note" chan="1" value="23"/>)x",
        R"x(    <control id="12" kind="button" type="note" chan="1" value="8"/>)x",
        R"x(    <control id="13" kind="button" type="note" chan="1" value="46"/>)x",
        R"x(    <control id="14" kind="button" type="note" chan="1" value="16"/>)x",
        R"x(    <control id="15" kind="button" type="note" chan="1" value="47"/>)x",
        R"x(    <control id="16" kind="button" type="note" chan="1" value="32"/>)x",
        R"x(    <control id="17" kind="jog-wheel" type="cc" chan="1" value="16" clockwise="0"/>)x",
        R"x(    <control id="18" kind="button" type="program" chan="1" value="0"/>)x",
        R"x(    <control id="19" kind="button" type="cc" chan="1" value="60" clockwise="0"/>)x",
        R"x(    <control id="20" kind="fader" type="pitch" chan="1" value="28" fader-operating-mode="1"/>)x",
        R"x(    <control id="21" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="22" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="23" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="24" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="25" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="26" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="27" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="28" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="29" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="30" kind="" type="note" chan="1" value="50"/>)x",
        R"x(    <control id="31" kind="piano" type="note" chan="1" value="0"/>)x",
        R"x(    <control id="32" kind="pedal-and-wheel" type="cc" chan="1" value="64")x",
        R"x(             sustain="0"/>)x",
        R"x(    <control id="33" kind="pedal-and-wheel" type="cc" chan="1" value="11"/>)x",
        R"x(    <control id="34" kind="pedal-and-wheel" type="pitch" chan="1" value="1")x",
        R"x(             othervalue="1"/>)x",
        R"x(    <control id="35" kind="pedal-and-wheel" type="cc" chan="1" value="1" othervalue="0"/>)x",
        R"x(  </controls>)x",
        R"x(</map>)x",
    };
}

TEST_F (MappingFilesTest, DefaultDocumentIsWrittenExactly)
{
    const auto file = fileNamed ("default.plix");
    ASSERT_TRUE (model().saveMapping (file).wasOk());

    // Reading raw bytes keeps the line ends exactly as written, so a save that wrote LF instead of
    // CR LF would fail the comparison.
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));

    juce::String expected;

    // Every line, the last one included, gets CR LF, so the expected file ends with a line break.
    for (auto* line : defaultDocumentLines)
        expected << line << "\r\n";

    EXPECT_EQ (written.toString(), expected);
}

TEST_F (MappingFilesTest, EditedCubaseMappingRoundTrips)
{
    // These edits change only the mapping's nodes. The image is reset below before loading, so
    // every byte checked afterwards can only have come from the saved file.
    auto keys = control (31);
    keys.setProperty (Keys::chan, 5, nullptr);
    keys.setProperty (Keys::octave, 10, nullptr);
    keys.setProperty (Keys::transposition, 2, nullptr);
    keys.setProperty (Keys::curve, 6, nullptr);
    control (32).setProperty (Keys::chan, 3, nullptr);
    control (33).setProperty (Keys::type, "note", nullptr);
    control (33).setProperty (Keys::value, 70, nullptr);
    control (34).setProperty (Keys::chan, 16, nullptr);
    control (35).setProperty (Keys::value, 7, nullptr);
    control (20).setProperty (Keys::faderOperatingMode, 0, nullptr);
    // Wrapping the returned tree in a juce::ValueTree gives a handle to the same shared node, so
    // setting btntogg here changes the current mapping itself.
    juce::ValueTree (model().getCurrentMapping().getTree()).setProperty (Keys::btntogg, 0, nullptr);

    const auto file = fileNamed ("cubase.plix");
    ASSERT_TRUE (model().saveMapping (file).wasOk());

    // The keys' start tag runs past the wrap length and continues on a new line.
    EXPECT_TRUE (file.loadFileAsString().contains ("chan=\"5\" value=\"0\" octave=\"10\"\r\n             transposition=\"2\" curve=\"6\"/>"));

    // Image, mode and product id are moved elsewhere first: the factory image of mode 1 and
    // product 104. The checks then show that the load rebuilt the image from the file and did not
    // touch the product id.
    controllerImage() = ControllerImage();
    resetImageFromFactory (CtMode (1));
    model().setProductId (104);
    ASSERT_TRUE (model().loadMapping (file).wasOk());

    const auto& image = controllerImage();
    // Channel 5 appears as 0x94. The low four bits hold the channel minus one, just as channel 3
    // gives 0x92 and channel 16 gives 0x9F in the number cases below. The octave of 10 appears as
    // the second byte.
    EXPECT_EQ (image.pianoSettings, (std::array<Byte, 5> { 0x94, 10, 6, 6, 0xF1 }));
    // Control 32 was set to channel 3, so its control change status reads 0xB2.
    EXPECT_EQ (image.pedalWheelRecords[0], (PedalWheelRecord { 0x0B, 0xB2, 0x40, 0x00, 0x7F, 0xF1 }));
    // Control 33 was switched to a note with number 70, so its record takes the note status 0x90
    // and 70 in place of a control change.
    EXPECT_EQ (image.pedalWheelRecords[1], (PedalWheelRecord { 0x09, 0x90, 70, 0x00, 0x7F, 0xF1 }));
    EXPECT_EQ (image.pedalWheelRecords[2], (PedalWheelRecord { 0x1E, 0xEF, 0x01, 0x01, 0x00, 0x00 }));
    EXPECT_EQ (image.pedalWheelRecords[3], (PedalWheelRecord { 0x1B, 0xB0, 0x07, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (image.headerSysex[5], HeaderFlag::faderInstant | HeaderFlag::buttonToggleOn);
    // A Cubase file leaves the user-defined table at the factory's, although the image was reset
    // from a factory image beforehand.
    EXPECT_EQ (image.userDefinedTable, factoryUserDefinedTable);

    EXPECT_EQ (model().getCtMode().getValue(), 1);
    EXPECT_EQ (model().getProductId(), 104);   // the file holds no product id
    // The loaded map takes the place of index 1 among the modes, and the number of maps stays
    // eight.
    EXPECT_EQ (model().getModes().getChild (1), model().getCurrentMapping().getTree());
    EXPECT_EQ (model().getModes().getNumChildren(), 8);
}

TEST_F (MappingFilesTest, UserDefinedFileSetsRecordsOneToTwenty)
{
    // Mode 6 is made current so that the edits below go to that mode's controls 1 to 20 and are
    // saved with its map.
    model().setCtMode (CtMode (6));

    for (int id = 1; id <= 20; ++id)
    {
        control (id).setProperty (Keys::type, "cc", nullptr);
        control (id).setProperty (Keys::chan, 2, nullptr);
        control (id).setProperty (Keys::value, 100 + id, nullptr);
    }

    control (17).setProperty (Keys::clockwise, 1, nullptr);

    const auto file = fileNamed ("user.plix");
    ASSERT_TRUE (model().saveMapping (file).wasOk());
    // The image is reset between save and load, so the rows checked below can only hold what the
    // file set.
    resetImageFromFactory (CtMode (6));
    ASSERT_TRUE (model().loadMapping (file).wasOk());

    const auto& table = controllerImage().userDefinedTable;

    for (int row = 1; row <= 20; ++row)
    {
        const auto& factory = factoryUserDefinedTable[(size_t) row];
        const bool counterClockwise = row == 17;
        // 0xB1 is a control change on channel 2, and the third byte is the saved number 100 plus
        // the row. Row 17, whose clockwise was set to 1, takes 0x80 and 0 in its last two bytes;
        // every other row keeps the factory's.
        EXPECT_EQ (table[(size_t) row], (ControlRecord { 0x0B, 0xB1, (Byte) (100 + row), counterClockwise ? (Byte) 0x80 : factory[3],
                                                         counterClockwise ? (Byte) 0 : factory[4] })) << row;
    }

    // The rows outside 1 to 20 stay as the factory's, so the file sets only the rows of controls 1
    // to 20.
    for (int row : { 0, 21, 22 })
        EXPECT_EQ (table[(size_t) row], factoryUserDefinedTable[(size_t) row]) << row;

    EXPECT_EQ (model().getCtMode().getValue(), 6);
}

TEST_F (MappingFilesTest, KeysSettingsSurviveSaveAndLoadWhetherEditedOrResetOrNot)
{
    const auto file = fileNamed ("keys.plix");
    // Saves, overwrites the image's keys settings, then loads. It returns the keys bytes shown
    // before saving and those held after loading, and both must equal the case's expected value.
    const auto saveEditResetAndLoad = [&] (bool edit, bool reset)
    {
        if (edit)
        {
            auto keys = control (31);
            keys.setProperty (Keys::octave, 10, nullptr);
            keys.setProperty (Keys::transposition, 2, nullptr);
            keys.setProperty (Keys::curve, 6, nullptr);
            // The image is set by hand to match the edited node values, so the bytes shown before
            // saving agree with the edit.
            controllerImage().pianoSettings = { 0x90, 10, 6, 6, 0xF1 };
        }

        // What the reset key does to the current mapping.
        if (reset)
            model().getCurrentMapping().reset();

        const auto shown = controllerImage().pianoSettings;
        EXPECT_TRUE (model().saveMapping (file).wasOk());
        // A value no case expects is put in the image, so a load that failed to set the keys would
        // show it.
        controllerImage().pianoSettings = { 0x90, 1, 2, 3, 0xF1 };
        EXPECT_TRUE (model().loadMapping (file).wasOk());
        return std::make_pair (shown, controllerImage().pianoSettings);
    };

    struct Case { bool edit, reset; std::array<Byte, 5> expected; };

    // With an edit followed by a reset, both the shown and the loaded bytes must be the factory's.
    // The reset therefore has to reach the image as well as what is saved.
    for (const auto& c : { Case { false, false, factoryPianoSettings },
                           Case { true, false, { 0x90, 10, 6, 6, 0xF1 } },
                           Case { true, true, factoryPianoSettings } })
    {
        SCOPED_TRACE (juce::String ("edit ") + (c.edit ? "yes" : "no") + ", reset " + (c.reset ? "yes" : "no"));
        const auto [shown, loaded] = saveEditResetAndLoad (c.edit, c.reset);
        EXPECT_EQ (shown, c.expected);
        EXPECT_EQ (loaded, c.expected);
    }
}

TEST_F (MappingFilesTest, MissingAttributesTakeTheirDefaults)
{
    // The root element is not called map, the declaration names no encoding, and only three
    // controls are given, two of them sparse. The loader must still accept the file.
    const auto file = writeFile ("sparse.plix", R"(<?xml version="1.0"?><anything mode="Logic"><controls>)"
                                                R"(<control id="31"/><control id="32" type="cc" chan="3" value="64"/>)"
                                                R"(<control id="34" type="pitch" value="1"/>)"
                                                R"(</controls></anything>)");
    // These two bytes are moved away from what the file implies, so their values after loading
    // show that the loader wrote them.
    controllerImage().pedalWheelRecords[0][3] = 0x7F;
    controllerImage().pedalWheelRecords[2][3] = 0;
    ASSERT_TRUE (model().loadMapping (file).wasOk());

    const auto& image = controllerImage();
    // Keys without octave, transposition and curve take the factory's: octave "0", transposition "0", "Curve 1".
    EXPECT_EQ (image.pianoSettings, (std::array<Byte, 5> { 0x90, 8, 8, 0, 0xF1 }));
    // A pedal without "sustain" is "when stepped", a wheel without "othervalue" returns as the factory's.
    EXPECT_EQ (image.pedalWheelRecords[0], (PedalWheelRecord { 0x0B, 0xB2, 0x40, 0x00, 0x7F, 0xF1 }));
    EXPECT_EQ (image.pedalWheelRecords[2], factoryPedalWheelRecords[2]);   // "Return To Center" "On"
    // No toggle: "Off", as the default mapping has it.
    EXPECT_EQ (image.headerSysex[5], 0);
    // The loaded tree holds btntogg 1 although the file gave none, while the header byte above
    // stays 0.
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 1);

    // The controls without a node get the default Logic mapping's, each in the place of its id:
    // the expression pedal sends control change 11 again, the fader is "Gradual".
    EXPECT_EQ (image.pedalWheelRecords[1], factoryPedalWheelRecords[1]);
    // The loader fills in the controls the file left out, so the tree holds all 35 nodes ordered
    // by id, whatever order and subset the file had.
    const auto controls = model().getCurrentMapping().getTree().getChildWithName (Keys::controls);
    ASSERT_EQ (controls.getNumChildren(), 35);

    for (int id = 1; id <= 35; ++id)
        EXPECT_EQ ((int) controls.getChild (id - 1)[Keys::id], id);

    // Control 33 was absent from the file and gets five properties, the id, kind, type, chan and
    // value that its line in the default document has.
    EXPECT_EQ (control (33).getNumProperties(), 5);
    EXPECT_EQ (control (33)[Keys::value].toString(), "11");
    EXPECT_EQ (control (20)[Keys::faderOperatingMode].toString(), "1");
    EXPECT_EQ (control (5)[Keys::value].toString(), "86");   // a button of Logic's own table

    // A "Logic" file takes the Logic map's place; the others keep theirs.
    const auto modes = model().getModes();
    // Index 2 now holds the loaded tree under the file's own element name, "anything", while index
    // 3 still holds Samplitude's map.
    EXPECT_EQ (modes.getNumChildren(), 8);
    EXPECT_EQ (modes.getChild (2).getType().toString(), "anything");
    EXPECT_EQ (modes.getChild (2), model().getCurrentMapping().getTree());
    EXPECT_EQ (modes.getChild (3)[Keys::mode].toString(), "Samplitude");
    EXPECT_EQ (model().getProductId(), 0);   // never set since start
}

TEST_F (MappingFilesTest, AFileWithoutPedalNodesGivesEveryModeTheDefaultPedals)
{
    // The pedals were edited before; a file without their nodes has the default mapping's, which
    // every mode then shows and sends, as it does the file's keys.
    control (32).setProperty (Keys::chan, 5, nullptr);
    control (33).setProperty (Keys::type, "note", nullptr);

    // Only the keys node, on channel 2, is in the file; every pedal node is missing.
    const auto file = writeFile ("nopedals.plix", R"(<map mode="Logic"><controls><control id="31" chan="2"/></controls></map>)");
    ASSERT_TRUE (model().loadMapping (file).wasOk());

    // In each mode checked, the image shows the factory pedals and keys on channel 2 (0x91). The
    // file's keys and the default pedals therefore reach these modes, not only Logic.
    for (int mode : { 2, 1, 6 })
    {
        SCOPED_TRACE (mode);
        model().setCtMode (CtMode (mode));
        EXPECT_EQ (controllerImage().pedalWheelRecords, factoryPedalWheelRecords);
        EXPECT_EQ (controllerImage().pianoSettings[0], 0x91);
        // The pedal nodes of each map checked are back at the default mapping's values too, not
        // just the image's records.
        EXPECT_EQ (control (32)[Keys::chan].toString(), "1");
        EXPECT_EQ (control (33)[Keys::type].toString(), "cc");
    }
}

TEST_F (MappingFilesTest, FilesThatNameNoModeAreRefused)
{
    // No mode of the page could show, save or send such a map.
    model().setProductId (103);
    const auto before = snapshot();

    // The cases are no mode attribute at all, an empty one, and ones of spaces or of tabs and
    // spaces. Each must be refused with the same message and the snapshot unchanged.
    for (const char* mode : { "", " mode=\"\"", " mode=\"   \"", " mode=\"\t \t\"" })
    {
        SCOPED_TRACE (mode);
        const auto file = writeFile ("nomode.plix", juce::String ("<map") + mode + " name=\"x\"><controls/></map>");
        EXPECT_EQ (model().loadMapping (file).getErrorMessage(), "Could not load mapping data");
        EXPECT_TRUE (snapshot() == before);
    }
}

TEST_F (MappingFilesTest, UnknownOrPaddedModeTextLoadsAsThatModesMap)
{
    struct Case { const char* modeText; int mode; const char* name; };

    // An unknown mode name falls back to mode 1, and a padded known one is trimmed to mode 7. In
    // both cases the slot's mode attribute holds the mode's own name, while the file's name
    // attribute is kept.
    for (const auto& c : { Case { "Cakewalk", 1, "Cubase" }, Case { " Reason ", 7, "Reason" } })
    {
        SCOPED_TRACE (c.modeText);
        const auto file = writeFile ("odd.plix", juce::String ("<map mode=\"") + c.modeText
                                                     + "\" name=\"n\" btntogg=\"1\"><controls/></map>");
        ASSERT_TRUE (model().loadMapping (file).wasOk());

        EXPECT_EQ (model().getCtMode().getValue(), c.mode);
        ASSERT_TRUE (model().getCurrentMapping().isValid());
        EXPECT_EQ (model().getCurrentMapping().getTree()[Keys::name].toString(), "n");
        EXPECT_EQ (model().getModes().getChild (c.mode)[Keys::mode].toString(), c.name);
        EXPECT_EQ (model().getModes().getNumChildren(), 8);
        // Saving afterwards must succeed, so the map whose mode text was rewritten is one the
        // saver accepts.
        EXPECT_TRUE (model().saveMapping (fileNamed ("again.plix")).wasOk());
    }
}

TEST_F (MappingFilesTest, NumbersLoadOnlyAsValuesTheirBoxesOffer)
{
    // A number is decimal digits with blanks around them, read as every reader of the map reads
    // it; one that reads as a value its box does not offer, or that is no number, is refused.
    // (A pedal node without a type sends notes.)
    struct Case { const char* what; int id; const char* attribute; bool loads; size_t payloadOffset = 0; Byte byte = 0; };

    // For a case that loads, payloadOffset and byte name the byte to check. For control 32 the
    // channel sits in the byte at offset 6 and the number at offset 7; the octave of the keys is
    // at offset 1. The wrapping case uses 4294967302, which is 4294967296 plus 6, so a reader that
    // wraps a 32-bit unsigned value would read curve 6.
    const Case cases[] = {
        { "blanks around a channel", 32, "chan=\" 3 \"", true, 6, 0x92 },
        { "a tab and a line break around it", 32, "chan=\"&#9;3&#10;\"", true, 6, 0x92 },
        { "ten zeros before it", 32, "chan=\"00000000003\"", true, 6, 0x92 },
        { "the highest channel", 32, "chan=\"16\"", true, 6, 0x9F },
        { "the highest number", 32, "value=\"127\"", true, 7, 127 },
        { "the highest octave", 31, "octave=\"16\"", true, 1, 16 },
        { "channel 0", 32, "chan=\"0\"", false },
        { "channel 17", 32, "chan=\"17\"", false },
        { "a negative channel", 32, "chan=\"-4\"", false },
        { "a number past 127", 32, "value=\"300\"", false },
        { "an octave below the list", 31, "octave=\"3\"", false },
        { "a curve that reads as 6 once it wraps around", 31, "curve=\"4294967302\"", false },
        { "a sign", 31, "transposition=\"+3\"", false },
        { "a fraction", 31, "transposition=\"3.0\"", false },
        { "a hexadecimal number", 31, "transposition=\"0x3\"", false },
        { "digits and letters", 31, "transposition=\"3abc\"", false },
        { "nothing", 31, "transposition=\"\"", false },
        { "blanks only", 31, "transposition=\"  \"", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The control carries only the one attribute, so every other setting takes its default.
        // That is why chan 3 on pedal 32 gives the note status 0x92 at offset 6.
        const auto document = "<map mode=\"Cubase\"><controls><control id=\"" + std::to_string (c.id) + "\" "
                              + c.attribute + "/></controls></map>";
        ASSERT_EQ (loadsDocument (document), c.loads);

        if (! c.loads)
            continue;

        // The loaded value must appear at its place in the payload, not merely be accepted.
        EXPECT_EQ (controllerImage().payload()[c.payloadOffset], c.byte);

        // Whatever loaded must also save and load back to an equal snapshot, so the saver writes
        // each padded or referenced number in a form the loader reads again.
        const auto loaded = snapshot();
        ASSERT_TRUE (model().saveMapping (fileNamed ("saved.plix")).wasOk());
        ASSERT_TRUE (model().loadMapping (fileNamed ("saved.plix")).wasOk());
        EXPECT_TRUE (snapshot() == loaded);
    }
}

TEST_F (MappingFilesTest, UnreadableFilesChangeNothing)
{
    model().setProductId (103);
    const auto before = snapshot();

    // The five inputs are an empty file, plain text, XML cut off before its end, a path that does
    // not exist and a folder. All of them give the same message.
    const juce::File files[] = { writeFile ("empty.plix", {}), writeFile ("text.plix", "this is not XML"),
                                 writeFile ("broken.plix", "<map mode=\"Cubase\"><controls>"),
                                 fileNamed ("missing.plix"), tempFolder.getFile() };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (model().loadMapping (file).getErrorMessage(), "Could not load mapping data");
        EXPECT_TRUE (snapshot() == before);
    }
}

TEST_F (MappingFilesTest, HostileFilesAreRefusedAndChangeNothing)
{
    // A file the loader must never read, with a name that would end up in the mapping.
    const auto other = writeFile ("other.xml", "<!ENTITY leak \"from another file\">");

    // The default document joined with LF line ends. The duplicate-attribute case is made from it,
    // and the final check loads it as it stands.
    std::string defaultDocument;

    for (auto* line : defaultDocumentLines)
        defaultDocument += std::string (line) + "\n";

    // Thirty thousand open elements that are never closed, behind a map start tag that names a
    // valid mode.
    std::string deep = "<map mode=\"Cubase\">";

    for (int i = 0; i < 30000; ++i)
        deep += "<a>";

    struct Case { const char* what; std::string bytes; };

    // Every case is refused by the same call, so a case that slipped through would show as a
    // message mismatch and a changed snapshot. The entity cases check that neither the recursive
    // entity nor the text of the other file reaches the mapping's name.
    const Case cases[] = {
        { "text after a processing instruction", "<map mode=\"Cubase\"><?pi?>x</map>" },
        { "nine bytes that loop", "<a><?y?>z" },
        { "invalid UTF-8", std::string ("<a>\xFF", 4) },
        { "thirty thousand open elements", deep },
        { "recursive entity", "<!DOCTYPE map [<!ENTITY a \"x&a;\">]><map mode=\"Cubase\" name=\"&a;\"><controls/></map>" },
        { "DOCTYPE naming another file", "<!DOCTYPE map SYSTEM \"" + other.getFullPathName().toStdString()
                                             + "\"><map mode=\"Cubase\" name=\"&leak;\"><controls/></map>" },
        { "DOCTYPE naming an endless device", "<!DOCTYPE map SYSTEM \"/dev/zero\"><map mode=\"Cubase\"/>" },
        { "duplicate attributes", juce::String (defaultDocument).replace (
                                      "<control id=\"35\" kind=\"pedal-and-wheel\" type=\"cc\" chan=\"1\" value=\"1\"",
                                      "<control id=\"35\" type=\"cc\" value=\"1\" type=\"note\" value=\"50\"").toStdString() },
        { "larger than any mapping", "<map mode=\"Cubase\"><!--" + std::string (300 * 1024, '-') + "--></map>" },
        { "binary attribute of a negative length", "<map mode=\"Cubase\" base64:x=\"-1.\"><controls/></map>" },
        { "binary attribute of 1.5 GB", "<map mode=\"Cubase\"><controls><control id=\"31\" base64:curve=\"300000000.\"/></controls></map>" },
    };

    model().setProductId (103);
    const auto before = snapshot();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = fileNamed ("hostile.plix");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (model().loadMapping (file).getErrorMessage(), "Could not load mapping data");
        EXPECT_TRUE (snapshot() == before);
    }

    // The duplicate case differs from the default document only in its repeated attributes.
    ASSERT_TRUE (fileNamed ("plain.plix").replaceWithText (defaultDocument));
    // The plain default document loads, so the duplicate case is refused only because of its
    // repeated attributes.
    EXPECT_TRUE (model().loadMapping (fileNamed ("plain.plix")).wasOk());
}

TEST_F (MappingFilesTest, BareDoctypeInstructionsAndLatin1LoadAsThePlainFile)
{
    // The default document under another name, given in the file's own encoding.
    const auto mapping = [] (const std::string& name)
    {
        // Starting at index 1 leaves out the UTF-8 declaration line, because each case puts its
        // own declaration in front.
        std::string text;

        for (size_t i = 1; i < std::size (defaultDocumentLines); ++i)
            text += std::string (defaultDocumentLines[i]) + "\n";

        const std::string defaultName = "Cubase (MCP)";
        // Only the first occurrence of the default name is replaced, and the only occurrence is
        // the map's name attribute.
        return text.replace (text.find (defaultName), defaultName.size(), name);
    };

    const std::string utf8 = std::string (defaultDocumentLines[0]) + "\n";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    const std::string doctype = "<!DOCTYPE map>\n";
    const std::string stylesheet = "<?xml-stylesheet type=\"text/xsl\" href=\"map.xsl\"?>\n";
    // The same two non-ASCII characters in the two encodings. UTF-8 spends two bytes on each,
    // Latin-1 one byte.
    const std::string utf8Name = "Caf\xC3\xA9 \xC2\xBD", latin1Name = "Caf\xE9 \xBD";

    struct Case { const char* what; std::string bytes; };

    const auto declaring = [] (const std::string& encoding) { return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"; };
    // For ASCII declarations the characters are given as references. 233 and 189 are the decimal
    // forms of the Latin-1 bytes 0xE9 and 0xBD, so they read as the same characters.
    const std::string referencedName = "Caf&#233; &#189;";

    std::vector<Case> cases {
        { "bare DOCTYPE", utf8 + doctype + mapping (utf8Name) },
        { "style-sheet instruction", utf8 + stylesheet + mapping (utf8Name) },
        { "both", utf8 + stylesheet + doctype + mapping (utf8Name) },
        { "Latin-1", latin1 + mapping (latin1Name) },
        { "all three", latin1 + stylesheet + doctype + mapping (latin1Name) },
    };

    // The other registered names of the two single-byte charsets, in any case.
    for (const auto* name : { "latin1", "Latin-1", "ISO_8859-1", "ISO8859-1", "l1", "L1", "csISOLatin1", "IBM819", "cp819", "iso-ir-100" })
        cases.push_back ({ name, declaring (name) + mapping (latin1Name) });

    // Under an ASCII declaration raw non-ASCII bytes would make the file unreadable, which is why
    // these cases use the referenced name.
    for (const auto* name : { "ascii", "ASCII", "us", "US-ASCII", "us-ascii", "ANSI_X3.4-1968", "ISO646-US", "cp367", "csASCII", "iso-ir-6" })
        cases.push_back ({ name, declaring (name) + mapping (referencedName) });

    // Every case writes to the same file name, so each write replaces the last.
    const auto write = [this] (const std::string& bytes)
    {
        const auto file = fileNamed ("mapping.plix");
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    };

    // Between two loads the Cubase map and the image go elsewhere, so a load that did nothing shows.
    const auto other = writeFile ("other.plix", "<map mode=\"Cubase\" name=\"other\"/>");

    // The plain UTF-8 file sets the reference snapshot that every case must match exactly.
    ASSERT_TRUE (model().loadMapping (write (utf8 + mapping (utf8Name))).wasOk());
    const auto plain = snapshot();
    EXPECT_EQ (model().getCurrentMapping().getTree()[Keys::name].toString(), juce::String::fromUTF8 (utf8Name.c_str()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Loading the other file first, and checking that the snapshot now differs, keeps a case
        // that loads nothing from comparing equal to the leftover state.
        ASSERT_TRUE (model().loadMapping (other).wasOk());
        EXPECT_FALSE (snapshot() == plain);

        EXPECT_TRUE (model().loadMapping (write (c.bytes)).wasOk());
        EXPECT_TRUE (snapshot() == plain);
    }
}

TEST_F (MappingFilesTest, FilesAreReadAsAnyXmlReaderReadsThemAndSaveAndLoadBackTheSame)
{
    struct Case
    {
        const char* what;
        std::string keys;        // the keys' attributes
        std::string more;        // what follows the controls inside the map
        std::array<Byte, 5> piano;
    };

    // Every case gives the keys channel 2, octave 10 and transposition 3 in some form, so all
    // expect 0x91, 10 and 7. &#x32; is the digit 2, &#49;&#48; the digits 1 and 0, and &#51; the
    // digit 3.
    const Case cases[] = {
        { "references with leading zeros", "chan=\"&#x0000000000032;\" octave=\"&#00000000000049;&#0000000000048;\" transposition=\"&#0000000000051;\"",
          "", { 0x91, 10, 7, 0, 0xF1 } },
        { "raw tabs and line breaks in values", "chan=\"2\" octave=\"\t10\" transposition=\"3\r\n\"", "", { 0x91, 10, 7, 0, 0xF1 } },
        { "non-ASCII names", "chan=\"2\" octave=\"10\" transposition=\"3\" \xC3\xA9tiquette=\"\xC3\xA9\"",
          "<r\xC3\xA9glage n\xC2\xB7\xC3\xA9=\"1\"/><\xE8\xA8\xAD\xE5\xAE\x9A/>", { 0x91, 10, 7, 0, 0xF1 } },
        { "names with colons and a namespace", "chan=\"2\" octave=\"10\" transposition=\"3\" x:y=\"1\" xmlns:x=\"urn:x\"",
          "<x:extra xml:lang=\"en\"/>", { 0x91, 10, 7, 0, 0xF1 } },
        { "text, CDATA and comments", "chan=\"2\" octave=\"10\" transposition=\"3\"",
          "\n text <![CDATA[<control id=\"31\" curve=\"9\"/>]]> &amp; <!-- c -->", { 0x91, 10, 7, 0, 0xF1 } },
        { "an attribute named base64", "chan=\"2\" octave=\"10\" transposition=\"3\" base64=\"-1.\" Base64:x=\"-1.\"", "", { 0x91, 10, 7, 0, 0xF1 } },
    };

    const auto loadSaveAndLoad = [this] (const Case& c)
    {
        // The name a&#9;b, tab, c reads as a, tab, b, space, c. XML attribute normalization turns
        // the raw tab into a space and keeps the referenced one. &#99; is the letter c, so control
        // 32's type reads cc, which gives 0xB2 below.
        const auto document = "<map mode=\"Logic\" name=\"a&#9;b\tc\"><controls><control id=\"31\" " + c.keys + "/>"
                              "<control id=\"32\" type=\"&#0000000000099;c\" chan=\"3\" value=\"64\"/></controls>" + c.more + "</map>";
        const auto file = fileNamed ("read.plix");
        ASSERT_TRUE (file.replaceWithData (document.data(), document.size()));
        // The keys bytes are put back to the factory's before each load, so the check after it
        // shows that the load set them.
        controllerImage().pianoSettings = factoryPianoSettings;

        ASSERT_TRUE (model().loadMapping (file).wasOk());
        EXPECT_EQ (controllerImage().pianoSettings, c.piano);
        EXPECT_EQ (controllerImage().pedalWheelRecords[0][1], 0xB2);
        const auto loaded = model().getCurrentMapping().getTree().createCopy();
        EXPECT_EQ (loaded[Keys::name].toString(), "a\tb c");

        const auto saved = fileNamed ("saved.plix");
        ASSERT_TRUE (model().saveMapping (saved).wasOk());
        controllerImage().pianoSettings = factoryPianoSettings;
        ASSERT_TRUE (model().loadMapping (saved).wasOk());
        // The tree that came back must match everything the first load kept, extra attributes and
        // elements included. On failure the message prints the saved file.
        EXPECT_TRUE (model().getCurrentMapping().getTree().isEquivalentTo (loaded)) << saved.loadFileAsString();
        EXPECT_EQ (controllerImage().pianoSettings, c.piano);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loadSaveAndLoad (c);
    }
}

TEST_F (MappingFilesTest, AFifoOrADeviceIsRefusedAtOnce)
{
    // The named pipe has no writer, so reading it as a file would wait for data.
    const ScopedFifo fifo ("mapping.plix");
    ASSERT_TRUE (fifo.wasCreated());

    model().setProductId (103);
    const auto before = snapshot();

    // /dev/zero never ends, /dev/null is empty, and the FIFO has no writer. The five-second bound
    // checks that each one is refused promptly.
    for (const auto& file : { fifo.getFile(), juce::File ("/dev/zero"), juce::File ("/dev/null") })
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ (model().loadMapping (file).getErrorMessage(), "Could not load mapping data");
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
        EXPECT_TRUE (snapshot() == before);
    }

    // A regular file in the same place loads.
    const auto regular = fifo.getFile().getSiblingFile ("regular.plix");
    ASSERT_TRUE (regular.replaceWithText ("<map mode=\"Cubase\"><controls/></map>"));
    EXPECT_TRUE (model().loadMapping (regular).wasOk());
    // Removed so that later counts of files in the temporary folder are not changed.
    regular.deleteFile();
}

TEST_F (MappingFilesTest, FailedSaveLeavesThePreviousFile)
{
    const auto file = writeFile ("keep.plix", "previous contents");

    // A target that is a folder cannot be replaced.
    const auto folderTarget = fileNamed ("folder.plix");
    ASSERT_TRUE (folderTarget.createDirectory());
    // A file inside keeps the folder from being empty, so replacing it cannot simply remove an
    // empty directory.
    ASSERT_TRUE (folderTarget.getChildFile ("inside").replaceWithText ("x"));
    EXPECT_EQ (model().saveMapping (folderTarget).getErrorMessage(), "Failed to write mapping file");
    // The folder and its contents survive the failed save.
    EXPECT_TRUE (folderTarget.getChildFile ("inside").existsAsFile());

    // A target in a folder that does not exist cannot be written; the old file elsewhere is untouched.
    EXPECT_EQ (model().saveMapping (fileNamed ("no/such/folder.plix")).getErrorMessage(), "Failed to write mapping file");
    EXPECT_EQ (file.loadFileAsString(), "previous contents");

    // No temporary files are left behind.
    EXPECT_EQ (tempFolder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (MappingFilesTest, AFileLoadsOnlyWhenItsMappingSavesAndLoadsBackTheSame)
{
    const auto repeated = [] (const std::string& piece, int count)
    {
        std::string text;

        while (count-- > 0)
            text += piece;

        return text;
    };

    const auto attributes = [] (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";

        return text;
    };

    // Further elements stand beside the controls, which hold one node per control.
    const auto map = [] (const std::string& rootAttributes, const std::string& elements = {})
    {
        // Every document uses mode Reason and an empty controls element, so only the attributes
        // and elements each case adds vary its size.
        return "<map mode=\"Reason\"" + rootAttributes + "><controls/>" + elements + "</map>";
    };

    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

    struct Case { const char* what; std::string document; bool loads; };

    // Each of these grows when written: by the button toggle that loading adds, by characters
    // written as references, by line breaks and indentation, or by Latin-1 letters taking two
    // bytes in UTF-8. One of each pair would be written past the limits of reading.
    const Case cases[] = {
        { "63 attributes besides the mode", map (attributes (63)), false },
        { "62 attributes besides the mode", map (attributes (62)), true },
        { "62 attributes besides the mode and the toggle", map (attributes (62) + " btntogg=\"1\""), true },
        { "100 KB of non-ASCII letters", map (" name=\"" + repeated ("\xC3\xA9", 50000) + "\""), false },
        { "40 KB of them", map (" name=\"" + repeated ("\xC3\xA9", 20000) + "\""), true },
        { "100 KB of raw >", map (" name=\"" + repeated (">", 100000) + "\""), false },
        { "30 KB of them", map (" name=\"" + repeated (">", 30000) + "\""), true },
        { "50 KB of Latin-1 letters", latin1 + map (" name=\"" + repeated ("\xE9", 50000) + "\""), false },
        { "20 KB of them", latin1 + map (" name=\"" + repeated ("\xE9", 20000) + "\""), true },
        { "40,000 empty elements", map ({}, repeated ("<c/>", 40000)), false },
        { "10,000 of them", map ({}, repeated ("<c/>", 10000)), true },
        { "a Latin-1 name that is no XML name in UTF-8", latin1 + map (" delay\xB5s=\"1\""), false },
        { "a Latin-1 name that is one", latin1 + map (" d\xE9lai=\"1\""), true },
    };

    model().setProductId (103);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // ASSERT stops the test at the first case whose outcome differs, so the later cases never
        // run on a model that state might have spoiled.
        ASSERT_EQ (loadsDocument (c.document), c.loads);

        if (! c.loads)
            continue;

        // Any file that loads must save and load back to an equal snapshot, so the limit of what
        // is accepted is set by what the saved form can still be read as.
        const auto loaded = snapshot();
        const auto saved = fileNamed ("saved.plix");
        ASSERT_TRUE (model().saveMapping (saved).wasOk());
        ASSERT_TRUE (model().loadMapping (saved).wasOk());
        EXPECT_TRUE (snapshot() == loaded);
    }
}

TEST_F (MappingFilesTest, AFileLoadsOnlyWhenEveryModeCanSaveWhatItShares)
{
    // The keys' settings reach every mode's map: a value that fits beside the file's own mapping
    // may not fit beside another mode's larger one, here a Cubase map with a long name.
    ASSERT_TRUE (loadsDocument ("<map mode=\"Cubase\" name=\"" + std::string (150 * 1024, 'x') + "\"/>"));

    const auto withOctave = [] (int blanks)
    {
        // Blanks around a number are accepted, so padding the octave makes the keys node larger
        // without changing its value.
        return "<map mode=\"Reason\"><controls><control id=\"31\" kind=\"piano\" octave=\""
               + std::string ((size_t) blanks, ' ') + "7\"/></controls></map>";
    };

    struct Case { int blanks; bool loads; };

    for (const auto& c : { Case { 110 * 1024, false }, Case { 90 * 1024, true } })
    {
        SCOPED_TRACE (c.blanks);
        ASSERT_EQ (loadsDocument (withOctave (c.blanks)), c.loads);

        if (! c.loads)
            continue;

        // Every one of the eight modes must save after the accepted load, not only the Reason mode
        // the file named.
        for (int mode = 0; mode <= 7; ++mode)
        {
            model().setCtMode (CtMode (mode));
            EXPECT_TRUE (model().saveMapping (fileNamed ("mode.plix")).wasOk()) << mode;
        }
    }
}

TEST_F (MappingFilesTest, SaveOnAFullDiskKeepsTheExistingFile)
{
    const auto file = fileNamed ("keep.plix");
    ASSERT_TRUE (model().saveMapping (file).wasOk());
    const auto previous = file.loadFileAsString();

    // A change made after the first save makes any later successful save differ, so an unchanged
    // file after the failed save shows it was never touched.
    model().getCurrentMapping().getControlById (3).setProperty (Keys::value, 42, nullptr);

    {
        const ScopedFileSizeLimit fullDisk (1000);   // a mapping is about 3 KB
        // The limit applies only within this block, so the save after it runs without it.
        EXPECT_EQ (model().saveMapping (file).getErrorMessage(), "Failed to write mapping file");
    }

    EXPECT_EQ (file.loadFileAsString(), previous);
    // No temporary file is left beside keep.plix after the failed save.
    EXPECT_EQ (tempFolder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (model().saveMapping (file).wasOk());
    // Once the limit is gone the same save succeeds and writes the changed mapping.
    EXPECT_NE (file.loadFileAsString(), previous);
}

TEST_F (MappingFilesTest, SavingWritesWhatTheNameMeansAndRefusesWhatItMayNotReplace)
{
    const juce::String previous ("previous contents");

    // Each row works in a folder of its own, as the user (see ScopedUnprivilegedUser), and names
    // the file it saves to; its check looks at the folder afterwards.
    struct Case
    {
        const char* what;
        std::function<juce::File (const juce::File& folder)> make;
        bool saved;
        std::function<void (const juce::File& folder)> check;
        bool asTheUser = true;   // false: as this process, which as root may keep another's ownership
    };

    // Creates a symbolic link whose stored text is exactly the given string, relative or not, at
    // the given path.
    const auto link = [] (const juce::File& at, const char* text) { EXPECT_EQ (::symlink (text, at.getFullPathName().toRawUTF8()), 0); };
    const auto withMode = [previous] (const juce::File& file, mode_t mode)
    {
        EXPECT_TRUE (file.replaceWithText (previous));
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        return file;
    };
    // lstat reports on a link itself rather than on its target. The struct starts zeroed.
    const auto statOf = [] (const juce::File& file) { struct stat info {}; ::lstat (file.getFullPathName().toRawUTF8(), &info); return info; };
    // Looks for the Cubase map's start tag, which the current mapping writes, so a file holding it
    // received a save.
    const auto holdsTheMapping = [] (const juce::File& file) { return file.existsAsFile() && file.loadFileAsString().contains ("<map mode=\"Cubase\""); };
    // Lists every entry recursively as a path relative to the folder, sorted and joined by spaces.
    // A check can then compare the folder's whole contents in one string, links and any stray
    // temporary files included.
    const auto names = [] (const juce::File& folder)
    {
        juce::StringArray all;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            all.add (entry.getFile().getRelativePathFrom (folder));

        all.sort (false);
        return all.joinIntoString (" ");
    };
    // 245 letters plus the five bytes of .plix make a name of 250 bytes.
    const juce::String longName = juce::String::repeatedString ("n", 245) + ".plix";

    const Case cases[] = {
        { "a link through a relative link in a subfolder",
          [&] (const juce::File& f) { withMode (f.getChildFile ("real.plix"), 0644); f.getChildFile ("sub").createDirectory();
                                      // The save must follow both links to real.plix, and the
                                      // check confirms that both links still hold their original
                                      // text.
                                      link (f.getChildFile ("sub/hop.plix"), "../real.plix"); link (f.getChildFile ("song.plix"), "sub/hop.plix");
                                      return f.getChildFile ("song.plix"); },
          true,
          [&] (const juce::File& f) { EXPECT_EQ (f.getChildFile ("song.plix").getNativeLinkedTarget(), "sub/hop.plix");
                                      EXPECT_EQ (f.getChildFile ("sub/hop.plix").getNativeLinkedTarget(), "../real.plix");
                                      EXPECT_TRUE (holdsTheMapping (f.getChildFile ("real.plix")));
                                      EXPECT_EQ (names (f), "real.plix song.plix sub sub/hop.plix"); } },
        { "a dangling link",
          [&] (const juce::File& f) { link (f.getChildFile ("song.plix"), "new.plix"); return f.getChildFile ("song.plix"); },
          true,
          [&] (const juce::File& f) { EXPECT_EQ (f.getChildFile ("song.plix").getNativeLinkedTarget(), "new.plix");
                                      EXPECT_TRUE (holdsTheMapping (f.getChildFile ("new.plix")));
                                      EXPECT_EQ (names (f), "new.plix song.plix"); } },
        { "a private file, kept private and its owner's",
          [&] (const juce::File& f) { return withMode (f.getChildFile ("song.plix"), 0600); },
          true,
          [&] (const juce::File& f) { EXPECT_TRUE (holdsTheMapping (f.getChildFile ("song.plix")));
                                      EXPECT_EQ (statOf (f.getChildFile ("song.plix")).st_mode & 07777, 0600u);
                                      EXPECT_EQ (statOf (f.getChildFile ("song.plix")).st_uid, statOf (f).st_uid);
                                      EXPECT_EQ (statOf (f.getChildFile ("song.plix")).st_gid, statOf (f).st_gid);
                                      // This row runs as this process, and the file must keep mode
                                      // 0600 and the owner and group of its folder.
                                      EXPECT_EQ (names (f), "song.plix"); },
          false },
        { "a file its group may write",
          [&] (const juce::File& f) { return withMode (f.getChildFile ("song.plix"), 0664); },
          true,
          [&] (const juce::File& f) { EXPECT_TRUE (holdsTheMapping (f.getChildFile ("song.plix")));
                                      EXPECT_EQ (statOf (f.getChildFile ("song.plix")).st_mode & 07777, 0664u); } },
        { "a read-only file",
          [&] (const juce::File& f) { return withMode (f.getChildFile ("song.plix"), 0444); },
          false,
          [&] (const juce::File& f) { EXPECT_EQ (f.getChildFile ("song.plix").loadFileAsString(), previous);
                                      EXPECT_EQ (statOf (f.getChildFile ("song.plix")).st_mode & 07777, 0444u);
                                      EXPECT_EQ (names (f), "song.plix"); } },
        { "a link to a file the user may not write",
          [&] (const juce::File& f) { withMode (f.getChildFile ("theirs.plix"), 0444); link (f.getChildFile ("song.plix"), "theirs.plix");
                                      return f.getChildFile ("song.plix"); },
          false,
          [&] (const juce::File& f) { EXPECT_EQ (f.getChildFile ("song.plix").getNativeLinkedTarget(), "theirs.plix");
                                      EXPECT_EQ (f.getChildFile ("theirs.plix").loadFileAsString(), previous);
                                      EXPECT_EQ (names (f), "song.plix theirs.plix"); } },
        { "an empty folder",
          [&] (const juce::File& f) { f.getChildFile ("dir.plix").createDirectory(); return f.getChildFile ("dir.plix"); },
          false,
          [&] (const juce::File& f) { EXPECT_TRUE (f.getChildFile ("dir.plix").isDirectory()); EXPECT_EQ (names (f), "dir.plix"); } },
        { "a FIFO",
          [&] (const juce::File& f) { ::mkfifo (f.getChildFile ("pipe.plix").getFullPathName().toRawUTF8(), 0600); return f.getChildFile ("pipe.plix"); },
          false,
          [&] (const juce::File& f) { EXPECT_TRUE (S_ISFIFO (statOf (f.getChildFile ("pipe.plix")).st_mode)); EXPECT_EQ (names (f), "pipe.plix"); } },
        { "a name of 250 bytes",
          [&] (const juce::File& f) { return f.getChildFile (longName); },
          true,
          [&] (const juce::File& f) { EXPECT_TRUE (holdsTheMapping (f.getChildFile (longName))); EXPECT_EQ (names (f), longName); } },
    };

    int row = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row gets a folder of its own, so one row's links or leftovers cannot affect
        // another's check.
        const auto folder = fileNamed ("row " + juce::String (++row));
        ASSERT_TRUE (folder.createDirectory());
        const auto chosen = c.make (folder);

        // Every entry and then the folder itself are handed to the unprivileged user, so that
        // user's permissions decide the outcome of the save.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            ASSERT_TRUE (ScopedUnprivilegedUser::give (entry.getFile()));

        ASSERT_TRUE (ScopedUnprivilegedUser::give (folder));

        // Starts as ok so that a row running as this process has a result even before the save is
        // assigned.
        juce::Result result = juce::Result::ok();

        if (c.asTheUser)
        {
            // The user is switched only for the save, inside this scope. permissionsApply confirms
            // that the switch will actually restrict access.
            const ScopedUnprivilegedUser user;
            ASSERT_TRUE (user.permissionsApply());
            result = model().saveMapping (chosen);
        }
        else
        {
            result = model().saveMapping (chosen);
        }

        // A successful save has an empty error message, so one comparison covers both outcomes.
        EXPECT_EQ (result.getErrorMessage(), c.saved ? "" : "Failed to write mapping file");
        // The row's check runs after the user switch has ended, so it can read every entry
        // whatever its permissions.
        c.check (folder);
    }
}
