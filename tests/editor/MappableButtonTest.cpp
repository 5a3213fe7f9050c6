/*
 * Tests MappableButton, a button bound to one control node of the current mapping, against
 * ModelFixture's model and controller image. A bound button reads some node properties live, and
 * its setters write both into the controller image tables and into the node; which properties bind
 * depends on the control id, and which image table a setter reaches depends on the control and the
 * CtMode. The table-driven test applies one setter per case and checks that the image changed
 * exactly as described and that the mode trees changed only in the named property. Other tests
 * cover message-type codes, mapping texts per mode, the button-toggle flag, and odd images, modes
 * and arguments.
 */
#include "common/DocumentKeys.h"
#include "editor/MappableButton.h"
#include "model/ChoiceLists.h"
#include "model/NameTables.h"
#include "support/ModelFixture.h"

#include <functional>

namespace
{
    // Both helpers look controls up in whichever mapping the model currently holds, so a mode
    // change before node() or boundButton() changes which tree they reach.
    class MappableButtonTest : public ModelFixture
    {
    protected:
        /** A button bound to a control of the current mapping, grouped like the panel does. */
        std::unique_ptr<MappableButton> boundButton (int id)
        {
            auto b = std::make_unique<MappableButton> ("button");
            b->setGroup (controlKindOf (id));
            b->setMapping (node (id));
            return b;
        }

        // Ids with no node give an invalid tree, which callers check with isValid where it
        // matters.
        juce::ValueTree node (int id) { return model().getCurrentMapping().getControlById (id); }
    };

    bool sameImage (const ControllerImage& a, const ControllerImage& b)
    {
        // Compares the six tables the tests touch, so an edit that writes any of them unexpectedly
        // fails the comparison.
        return a.headerSysex == b.headerSysex && a.pianoSettings == b.pianoSettings
            && a.pedalWheelRecords == b.pedalWheelRecords && a.userDefinedTable == b.userDefinedTable
            && a.mode0Table == b.mode0Table && a.mode1Table == b.mode1Table;
    }
}

TEST_F (MappableButtonTest, StartsUnboundWithItsNameAsTextAndTheGreenOnColour)
{
    MappableButton b ("sustain pedal");
    EXPECT_EQ (b.getName(), "sustain pedal");
    EXPECT_EQ (b.getButtonText(), "sustain pedal");
    // Unbound state: id -1, group -1, value 0, and message type 9, the code getMsgType gives for
    // "note".
    EXPECT_EQ (b.getId(), -1);
    EXPECT_EQ ((int) b.getGroup(), -1);
    EXPECT_EQ (b.getValue(), 0);
    EXPECT_EQ (b.getMsgType(), 9);
    EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffadff2f));
}

TEST_F (MappableButtonTest, BindingFollowsTheControlsProperties)
{
    // The keys bind type, chan, octave, transposition and curve, not value.
    auto keys = boundButton (31);
    EXPECT_EQ (keys->getId(), 31);
    node (31).setProperty (Keys::value, 55, nullptr);
    // value is not bound for the keys, so the node's new 55 leaves the button's value at 0.
    EXPECT_EQ (keys->getValue(), 0);
    keys->setOctave (9);
    keys->setCurve (2);
    keys->setChannel (3);
    // The setters write through to the node at once.
    EXPECT_EQ ((int) node (31)[Keys::octave], 9);
    EXPECT_EQ ((int) node (31)[Keys::curve], 2);
    EXPECT_EQ ((int) node (31)[Keys::chan], 3);
    EXPECT_EQ ((int) node (31)[Keys::value], 55);

    // The expression pedal binds only type, chan and value.
    auto expression = boundButton (33);
    node (33).setProperty (Keys::value, 42, nullptr);
    node (33).setProperty (Keys::type, "program", nullptr);
    EXPECT_EQ (expression->getValue(), 42);
    EXPECT_EQ (expression->getMsgType(), 12);
    const auto sustainBefore = node (33)[Keys::sustain];
    // sustain is not bound for the expression pedal, so this setter leaves the node's sustain as
    // it was.
    expression->setSustain (1);
    EXPECT_EQ (node (33)[Keys::sustain], sustainBefore);

    // Clockwise is bound for 17 and 19, sustain for 32.
    for (int id : { 17, 19 })
    {
        auto b = boundButton (id);
        node (id).setProperty (Keys::clockwise, 1, nullptr);
        EXPECT_EQ (b->getClockwise(), 1) << id;
    }

    auto sustain = boundButton (32);
    node (32).setProperty (Keys::sustain, 1, nullptr);
    EXPECT_EQ (sustain->getSustain(), 1);

    // A control without a node (40 to 43) has id 0 and writes no document.
    MappableButton none ("");
    none.setMapping (model().getCurrentMapping().getControlById (41));
    // Binding to an invalid tree gives id 0 rather than the unbound -1; the setter call below has
    // no expectation and only has to return.
    EXPECT_EQ (none.getId(), 0);
    EXPECT_EQ (none.getValue(), 0);
    none.setMessageValue (12);
}

TEST_F (MappableButtonTest, MessageTypeOfUnknownTextsIsNote)
{
    auto b = boundButton (5);

    // Only the four exact lower-case texts map to their codes; the empty text, another letter case
    // or an unknown type all fall back to 9.
    for (const auto& [text, code] : { std::pair<const char*, int> { "note", 9 }, { "cc", 11 }, { "program", 12 },
                                      { "pitch", 14 }, { "", 9 }, { "CC", 9 }, { "sysex", 9 } })
    {
        node (5).setProperty (Keys::type, text, nullptr);
        EXPECT_EQ (b->getMsgType(), code) << text;
    }
}

TEST_F (MappableButtonTest, SettersWriteTheImageFirstAndTheNodeSecond)
{
    struct Case
    {
        const char* what;
        int id;
        int mode;
        std::function<void (MappableButton&)> edit;
        std::function<void (ControllerImage&)> imageChange;   // what the edit does to the image
        juce::Identifier key;                                  // the node's property it sets, if any
        juce::var expected;
    };

    // setFifthParameter means a different setting per control: the transposition for the keys in
    // mode 6, sustain for the sustain pedal, othervalue inverted for the wheels (0 gives 1, 1
    // gives 0), faderOperatingMode for the fader (0 sets bit 0x20), and clockwise for the jog
    // wheel in mode 6 (1 gives 1); in mode 1 the jog wheel and button 5 ignore it.
    const Case cases[] {
        { "keys channel 16", 31, 1, [] (auto& b) { b.setChannel (16); },
          [] (auto& i) { i.pianoSettings[0] = 0x9f; }, Keys::chan, 16 },
        { "keys curve", 31, 1, [] (auto& b) { b.setCurve (5); },
          [] (auto& i) { i.pianoSettings[3] = 5; }, Keys::curve, 5 },
        { "keys octave", 31, 1, [] (auto& b) { b.setOctave (10); },
          [] (auto& i) { i.pianoSettings[1] = 10; }, Keys::octave, 10 },
        { "keys transposition", 31, 1, [] (auto& b) { b.setTransposition (4); },
          [] (auto& i) { i.pianoSettings[2] = 8; }, Keys::transposition, 4 },
        { "keys fifth = transposition", 31, 6, [] (auto& b) { b.setFifthParameter (12); },
          [] (auto& i) { i.pianoSettings[2] = 16; }, Keys::transposition, 12 },
        { "mod wheel type program", 35, 1, [] (auto& b) { b.setMsgType (12); },
          [] (auto& i) { i.pedalWheelRecords[3][0] = 0x1c; i.pedalWheelRecords[3][1] = 0xc0; }, Keys::type, "program" },
        { "sustain pedal, a code that names no type", 32, 1, [] (auto& b) { b.setMsgType (5); },
          [] (auto& i) { i.pedalWheelRecords[0][0] = 0x05; i.pedalWheelRecords[0][1] = 0x50; }, Keys::type, "" },
        { "sustain pedal channel", 32, 1, [] (auto& b) { b.setChannel (5); },
          [] (auto& i) { i.pedalWheelRecords[0][1] = (Byte) ((i.pedalWheelRecords[0][1] & 0xf0) | 4); }, Keys::chan, 5 },
        { "expression number", 33, 5, [] (auto& b) { b.setMessageValue (7); },
          [] (auto& i) { i.pedalWheelRecords[1][2] = 7; }, Keys::value, 7 },
        { "sustain released", 32, 1, [] (auto& b) { b.setSustain (1); },
          [] (auto& i) { i.pedalWheelRecords[0][3] = 0x7f; i.pedalWheelRecords[0][4] = 0; }, Keys::sustain, 1 },
        { "sustain stepped", 32, 1, [] (auto& b) { b.setFifthParameter (0); },
          [] (auto& i) { i.pedalWheelRecords[0][3] = 0; i.pedalWheelRecords[0][4] = 0x7f; }, Keys::sustain, 0 },
        { "pitch wheel fifth On", 34, 1, [] (auto& b) { b.setFifthParameter (0); },
          [] (auto& i) { i.pedalWheelRecords[2][3] = 1; }, Keys::othervalue, 1 },
        { "mod wheel fifth Off", 35, 6, [] (auto& b) { b.setFifthParameter (1); },
          [] (auto& i) { i.pedalWheelRecords[3][3] = 0; }, Keys::othervalue, 0 },
        { "fader Instant", 20, 1, [] (auto& b) { b.setFifthParameter (0); },
          [] (auto& i) { i.headerSysex[5] |= 0x20; }, Keys::faderOperatingMode, 0 },
        { "fader Gradual", 20, 6, [] (auto& b) { b.setFifthParameter (1); },
          [] (auto& i) { i.headerSysex[5] &= (Byte) ~0x20; }, Keys::faderOperatingMode, 1 },

        // Buttons, the jog wheel and the fader reach the User Defined table only in mode 6.
        { "button 5 type, mode 1", 5, 1, [] (auto& b) { b.setMsgType (11); }, [] (auto&) {}, Keys::type, "cc" },
        { "button 5 number, mode 1", 5, 1, [] (auto& b) { b.setMessageValue (77); }, [] (auto&) {}, Keys::value, 77 },
        { "button 5 channel, mode 1", 5, 1, [] (auto& b) { b.setChannel (9); }, [] (auto&) {}, Keys::chan, 9 },
        { "button 5 type, mode 6", 5, 6, [] (auto& b) { b.setMsgType (14); },
          [] (auto& i) { i.userDefinedTable[5][0] = (Byte) ((i.userDefinedTable[5][0] & 0xf0) | 14);
                         // Channels are stored zero-based in a low nibble (16 gives 0xf, 9 gives
                         // 8, 5 gives 4), the transposition is stored plus 4 (4 gives 8, 12 gives
                         // 16), and in mode 6 a type code fills the low nibble of byte 0 and the
                         // high nibble of byte 1 while the other nibbles are kept.
                         i.userDefinedTable[5][1] = (Byte) ((i.userDefinedTable[5][1] & 0x0f) | 0xe0); },
          Keys::type, "pitch" },
        { "button 5 number, mode 6", 5, 6, [] (auto& b) { b.setMessageValue (77); },
          [] (auto& i) { i.userDefinedTable[5][2] = 77; }, Keys::value, 77 },
        { "button 5 channel, mode 6", 5, 6, [] (auto& b) { b.setChannel (9); },
          [] (auto& i) { i.userDefinedTable[5][1] = (Byte) ((i.userDefinedTable[5][1] & 0xf0) | 8); }, Keys::chan, 9 },
        { "fader number, mode 6", 20, 6, [] (auto& b) { b.setMessageValue (3); },
          [] (auto& i) { i.userDefinedTable[20][2] = 3; }, Keys::value, 3 },
        { "fader number, mode 1", 20, 1, [] (auto& b) { b.setMessageValue (3); }, [] (auto&) {}, Keys::value, 3 },
        { "jog wheel number, mode 6", 17, 6, [] (auto& b) { b.setMessageValue (60); },
          [] (auto& i) { i.userDefinedTable[17][2] = 60; }, Keys::value, 60 },
        { "jog wheel number, mode 4", 17, 4, [] (auto& b) { b.setMessageValue (61); }, [] (auto&) {}, Keys::value, 61 },
        { "jog wheel counter-clockwise, mode 6", 17, 6, [] (auto& b) { b.setFifthParameter (1); },
          [] (auto& i) { i.userDefinedTable[17][3] = 0x80; i.userDefinedTable[17][4] = 0; }, Keys::clockwise, 1 },
        { "jog wheel clockwise, mode 6", 17, 6, [] (auto& b) { b.setClockwise (0); },
          [] (auto& i) { i.userDefinedTable[17][3] = 0; i.userDefinedTable[17][4] = 0x80; }, Keys::clockwise, 0 },
        { "jog wheel clockwise, mode 1", 17, 1, [] (auto& b) { b.setClockwise (1); }, [] (auto&) {}, Keys::clockwise, 1 },
        { "jog wheel fifth, mode 1", 17, 1, [] (auto& b) { b.setFifthParameter (1); }, [] (auto&) {}, {}, {} },
        { "button 5 fifth, mode 1", 5, 1, [] (auto& b) { b.setFifthParameter (0); }, [] (auto&) {}, {}, {} },

        // A pedal setter used on a button must not write outside the four pedal records.
        { "sustain on button 12", 12, 1, [] (auto& b) { b.setSustain (1); }, [] (auto&) {}, {}, {} },
        { "other value on the fader", 20, 6, [] (auto& b) { b.setOtherValue (1); }, [] (auto&) {}, {}, {} },
    };

    // Each case runs on the model left by the earlier cases, since neither setCtMode nor the edits
    // are undone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The mode is set before binding, so the button binds to the node in that mode's mapping.
        model().setCtMode (CtMode (c.mode));
        auto b = boundButton (c.id);
        const auto modes = model().getModes();
        const auto mapIndex = modes.indexOf (model().getCurrentMapping().getTree());
        // createCopy makes a deep copy, so the before and after copies show any change made
        // through the live modes tree.
        const auto modesBefore = modes.createCopy();

        // The expected image is the current one with only the case's change applied, so any other
        // byte the setter writes fails sameImage.
        auto expected = controllerImage();
        c.imageChange (expected);
        c.edit (*b);

        EXPECT_TRUE (sameImage (controllerImage(), expected));

        // Only the named property of the control's node changed: in every mode's map for the
        // settings that the image holds once for all modes, else in the current mode's only.
        auto modesAfter = modes.createCopy();

        if (! c.key.isNull())
        {
            EXPECT_EQ (node (c.id)[c.key], c.expected);
            // Ids 31 and up are held once for all modes, and so is faderOperatingMode even though
            // the fader is id 20.
            const bool everyMode = c.id >= 31 || c.key == Keys::faderOperatingMode;

            for (int map = 0; map < modes.getNumChildren(); ++map)
            {
                const auto nodeIn = [&] (const juce::ValueTree& tree)
                {
                    return tree.getChild (map).getChildWithName (Keys::controls).getChildWithProperty (Keys::id, c.id);
                };

                if (everyMode)
                {
                    EXPECT_EQ (nodeIn (modesAfter)[c.key], c.expected) << "map " << map;
                }

                // Copying the node back from the before-copy removes the allowed change, so the
                // equivalence check below catches a change anywhere else, including the same node
                // in another mode when only the current one may change.
                if (everyMode || map == mapIndex)
                    nodeIn (modesAfter).copyPropertiesFrom (nodeIn (modesBefore), nullptr);
            }
        }

        // With a null key nothing was copied back, so the trees must be untouched.
        EXPECT_TRUE (modesAfter.isEquivalentTo (modesBefore));
    }
}

TEST_F (MappableButtonTest, ButtonToggleGoesThroughTheModelInModeSix)
{
    model().setCtMode (CtMode (6));
    auto b = boundButton (5);
    // flags is a reference into the image, so it shows each setter's write, and the assignment
    // below changes the image directly.
    auto& flags = controllerImage().headerSysex[5];

    b->setFifthParameter (0);
    // Bit 0x40 and the mapping's btntogg run opposite: 0 sets the bit and stores 0, 1 clears it
    // and stores 1.
    EXPECT_EQ (flags & 0x40, 0x40);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 0);

    b->setFifthParameter (1);
    EXPECT_EQ (flags & 0x40, 0);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 1);

    // The fader's bit is left alone.
    flags = 0x20;
    b->setFifthParameter (0);
    // 0x20 | 0x40 = 0x60: only bit 0x40 is written.
    EXPECT_EQ (flags, 0x60);
}

TEST_F (MappableButtonTest, MappingTextInTheMcpModes)
{
    auto& image = controllerImage();
    auto button = boundButton (5);
    auto expression = boundButton (33);
    auto pitch = boundButton (34);

    // In the fixture's starting mode the button's text comes from mode1Table: byte 0 is the type
    // code, byte 1 a status whose low nibble is the channel shown one-based (0xe2 gives PB.3),
    // byte 2 the number; type code 5 with a note status gives the error text.
    image.mode1Table[5] = { 0x0b, 0xb0, 7, 0, 0 };
    EXPECT_EQ (button->getMappingText(), "CC7");
    image.mode1Table[5] = { 0x0e, 0xe2, 7, 0, 0 };
    EXPECT_EQ (button->getMappingText(), "PB.3");
    image.mode1Table[5] = { 0x0c, 0xc0, 21, 0, 0 };
    EXPECT_EQ (button->getMappingText(), "PC21");
    image.mode1Table[5] = { 0x09, 0x90, 60, 0, 0 };
    EXPECT_EQ (button->getMappingText(), juce::String (nameAt (noteNames, 60)));
    image.mode1Table[5] = { 0x05, 0x90, 60, 0, 0 };
    EXPECT_EQ (button->getMappingText(), "ErrWrongMidiType");

    // A note number beyond the 128 names gives the empty text instead of reading past the table.
    image.mode1Table[5] = { 0x09, 0x90, 200, 0, 0 };
    EXPECT_EQ (button->getMappingText(), "");

    EXPECT_EQ (expression->getMappingText(), "CC11");   // factory: CC 11
    EXPECT_EQ (pitch->getMappingText(), "PB.1");         // factory: pitch bend on channel 1
    image.pedalWheelRecords[1] = { 0x09, 0x90, 0xff, 0, 0x7f, 0xf1 };
    // A note type with number 0xff in the expression record lies past the note names, so the text
    // is empty.
    EXPECT_EQ (expression->getMappingText(), "");

    // With no label attached, updateText puts the text on the button, here empty from the note 200
    // record; once a label is attached the label takes the text and the button's text stays empty.
    button->updateText();
    EXPECT_EQ (button->getButtonText(), "");
    image.mode1Table[5] = { 0x0b, 0xb0, 7, 0, 0 };
    juce::Label label;
    button->setAttachedLabel (&label);
    button->updateText();
    EXPECT_EQ (label.getText(), "CC7");
    EXPECT_EQ (button->getButtonText(), "");
}

TEST_F (MappableButtonTest, MappingTextInTheHuiModeNamesTheChoiceOfTheValue)
{
    // In mode 5 the text is the name of the node's value in that mode's choice list for the
    // control's kind.
    model().setCtMode (CtMode (5));
    auto button = boundButton (5);
    auto keys = boundButton (31);
    auto fader = boundButton (20);

    node (5).setProperty (Keys::value, 3, nullptr);
    EXPECT_EQ (button->getMappingText(), juce::String (itemName (CtMode (5), ControlKind::button, 3)));
    EXPECT_NE (button->getMappingText(), "");

    node (5).setProperty (Keys::value, 99, nullptr);   // beyond the 50 HUI functions
    EXPECT_EQ (button->getMappingText(), "");

    EXPECT_EQ (keys->getMappingText(), juce::String (nameAt (huiFunctionNames, 0)));
    EXPECT_EQ (fader->getMappingText(), "");   // the fader has no HUI choices
}

TEST_F (MappableButtonTest, OddImagesModesAndArgumentsNeverReachOutsideATable)
{
    // Every image byte 0..255 in the bytes the mapping text reads, in every mode value the model
    // may hold and beyond, for bound, unbound and never-bound buttons.
    auto& image = controllerImage();
    std::vector<std::unique_ptr<MappableButton>> buttons;

    // Ids up to 43 including 40 and 43, which have no node, plus a never-bound button below with
    // id -1.
    for (int id : { 1, 5, 16, 17, 19, 20, 31, 32, 33, 34, 35, 40, 43 })
        buttons.push_back (boundButton (id));

    buttons.push_back (std::make_unique<MappableButton> ("never bound"));

    for (int mode : { -1, 0, 1, 5, 6, 7, 8, 9, 10, 11 })
    {
        model().setCtMode (CtMode (mode));

        for (int byte = 0; byte < 256; ++byte)
        {
            const auto b = (Byte) byte;

            for (auto* table : { &image.userDefinedTable, &image.mode0Table, &image.mode1Table })
                for (auto& record : *table)
                    record.fill (b);

            for (auto& record : image.pedalWheelRecords)
                record.fill (b);

            image.pianoSettings.fill (b);

            for (auto& button : buttons)
            {
                if (auto n = node (button->getId()); n.isValid())
                    n.setProperty (Keys::value, byte * 3 - 200, nullptr);

                const auto text = button->getMappingText();
                EXPECT_LE (text.length(), maxNameLength);
            }
        }

        for (auto& button : buttons)
            for (int a : { -1000, -1, 0, 1, 15, 16, 17, 127, 128, 255, 256, 100000 })
            {
                button->setChannel (a);
                button->setMsgType (a);
                button->setMessageValue (a);
                button->setClockwise (a);
                button->setSustain (a);
                button->setOtherValue (a);
                button->setFifthParameter (a);
                EXPECT_TRUE (juce::isPositiveAndBelow (button->getMsgType(), 16));
            }
    }
}
