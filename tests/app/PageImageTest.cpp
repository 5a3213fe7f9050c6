// What the page shows is what "Send Data" sends and what a saved file gives back, after any
// sequence of a user's actions: a seeded random walk, and a table of the round trips that a
// user meets first.

#include "PageFixture.h"

#include "common/DocumentKeys.h"
#include "support/MidiBytes.h"

#include <optional>

namespace
{
    // The one output port added before each page is made; the bytes recorded on it are read back
    // by this name when "Send Data" is checked.
    const juce::String portName ("Orv Ane 6");

    /** Where the records of the keys, the pedals and wheels and the User Defined table start in what is sent. */
    constexpr int keysAt = 0, userTableAt = 27;
    // A pedal or wheel record is found by its id minus ControlId::sustainPedal, so the four ids
    // from the sustain pedal on start at 5, 11, 17 and 22; a User Defined row of id n starts at 27
    // + 5n.
    constexpr int pedalWheelAt[] = { 5, 11, 17, 22 };

    /** The controls a user can select on the panel. */
    /** The offsets at which two payloads differ, with both bytes; empty when they are the same. */
    juce::String differences (const std::array<Byte, payloadSize>& sent, const std::array<Byte, payloadSize>& shown)
    {
        // Each differing offset adds one entry naming the offset and both bytes, so equal payloads
        // leave the empty text the checks expect, and one failure lists every differing offset at
        // once.
        juce::String text;

        for (size_t i = 0; i < payloadSize; ++i)
            if (sent[i] != shown[i])
                text << "byte " << (int) i << ": sent " << juce::String::toHexString (sent[i])
                     << ", shown " << juce::String::toHexString (shown[i]) << "; ";

        return text;
    }

    /** The record of a User Defined row as the page would make it from a type, channel and number. */
    void writeRow (std::array<Byte, payloadSize>& payload, int id, int code, int channelIndex, int number)
    {
        // Rows are five bytes wide from userTableAt: id 20 starts at 27 + 100 = 127, which is why
        // the CC 77 round trip reads its status byte at 128.
        const auto at = (size_t) (userTableAt + 5 * id);
        payload[at] = (Byte) code;
        // The type code fills the high nibble and the channel index the low one: code 11 on
        // channel index 0 gives 0xB0, on channel index 8 it gives 0xB8.
        payload[at + 1] = (Byte) ((code << 4) | channelIndex);
        payload[at + 2] = (Byte) number;
    }

    // Choice 1 sets byte 3 to 0x80 and clears byte 4; any other choice does the reverse, so
    // exactly one of the two bytes is set.
    void writeClockwise (std::array<Byte, payloadSize>& payload, int id, int clockwiseChoice)
    {
        const auto at = (size_t) (userTableAt + 5 * id);
        payload[at + 3] = clockwiseChoice == 1 ? 0x80 : 0;
        payload[at + 4] = clockwiseChoice == 1 ? 0 : 0x80;
    }

    /** What the page shows: the boxes of every control a user can select, and the image that the
        shown values make, byte for byte, which is what the controller must be sent. */
    struct Seen
    {
        // One line per box of each selectable control, "<id> box <n> on|off: <text>", in selection
        // order, so two views can be compared line by line.
        juce::StringArray boxes;
        // Starts as a default ControllerImage's payload; see() overwrites only the records it can
        // derive, so other bytes keep their default values.
        std::array<Byte, payloadSize> payload {};
        // The HeaderFlag bits implied by the shown boxes and the model, compared with the header
        // byte at HeaderFlag::byteIndex.
        Byte flags = 0;
    };

    // Makes the fixture's box names public for the tables below and derives, from what the page
    // shows, the image "Send Data" must send; every check compares that derivation with
    // controllerImage() or with the bytes recorded on the port.
    class PageImage : public PageFixture
    {
    public:
        using PageFixture::Child;
        using PageFixture::msgTypeBox;
        using PageFixture::channelBox;
        using PageFixture::messageBox;
        using PageFixture::fifthBox;

        // The order matters: takeAStep names these boxes "type", "channel", "message" and "fifth"
        // by their position here.
        static constexpr Child parameterBoxes[] = { msgTypeBox, channelBox, messageBox, fifthBox };

        // The key goes straight to the page holder, whose answer to 'r' is the reset the round
        // trips call R.
        void pressR()                             { pageHolder->keyPressed (juce::KeyPress ('r')); }
        void switchMode (int mode)                { choose (ctModeBox, mode); }
        // Selecting first is needed because the four parameter boxes show, and choose changes,
        // whichever control is selected.
        void set (int id, Child which, int index) { select (id); choose (which, index); }

        /** Saves the current mode's mapping through the page, does what is given, and loads the file again. */
        void saveThenLoad (const std::function<void()>& between)
        {
            // The same name each time, so each call overwrites the last trip's file; between()
            // runs after the save and before the load, so only the load can bring back what it
            // changed.
            const auto file = fileNamed ("trip.plix");
            saveAs (file);
            between();
            load (file);
        }

    protected:
        void SetUp() override
        {
            PageFixture::SetUp();
            // The port has to exist before makePage, because the page picks its device from the
            // outputs present when it is made, as the layout tests check.
            midi.addOutput (portName);
            makePage();
        }

        /** Selects every control in turn and reads its boxes, as a user looks at them, then selects
            again what was selected. Outside the User Defined mode the page shows neither that
            mode's table nor the buttons' toggle: they are what the model's maps hold. */
        Seen see()
        {
            Seen seen;
            seen.payload = ControllerImage().payload();
            auto& p = seen.payload;
            // Remembered so the selection can be restored at the end: the walk's next step and the
            // refused-load check depend on which control is selected.
            auto* wasSelected = pageHolder->getSelectedControl();
            const bool userDefined = model().getCtMode().isUserDefined();

            for (int id : selectableIds())
            {
                select (id);

                // Both the enabled state and the text of all four boxes are recorded, so even a
                // disabled box that changes shows up when a saved view is compared with a loaded
                // one.
                for (auto which : parameterBoxes)
                    seen.boxes.add (juce::String (id) + " box " + juce::String ((int) which) + (box (which).isEnabled() ? " on: " : " off: ")
                                    + box (which).getText());

                const auto shown = [this, id] (Child which)
                {
                    // An index below 0 means the box shows no item; that is reported as a failure
                    // and 0 is used so the derivation can go on.
                    const auto index = box (which).getSelectedItemIndex();
                    EXPECT_GE (index, 0) << "control " << id << " shows nothing in box " << (int) which;
                    return juce::jmax (0, index);
                };

                // Ids up to ControlId::fader are User Defined rows; outside that mode their
                // records come from the User Defined map further down, and of these boxes only the
                // fader's fifth one counts, as the instant flag.
                const bool tableControl = id <= ControlId::fader;

                if (tableControl && ! userDefined)
                {
                    if (isFader (id) && shown (fifthBox) == 0)
                        seen.flags |= HeaderFlag::faderInstant;

                    continue;
                }

                const int type = shown (msgTypeBox), channel = shown (channelBox), message = shown (messageBox);
                // The keys always use code 9; every other control maps its type index, clamped to
                // 0..3, through msgTypeCodes.
                const int code = isPiano (id) ? 9 : msgTypeCodes[juce::jlimit (0, 3, type)];
                // The number sent is the message box's item value, not its index; the keys below
                // use the index instead, plus 4.
                const int number = box (messageBox).getSelectedValue();

                if (isPiano (id))
                {
                    // Key record: byte 0 is 0x90 with the channel index, byte 1 the message index
                    // plus 4 (index 6, shown as "+2", gives 10), byte 2 the fifth index plus 4,
                    // byte 3 the type index.
                    p[keysAt] = (Byte) (0x90 | channel);
                    p[keysAt + 1] = (Byte) (message + 4);
                    p[keysAt + 2] = (Byte) (shown (fifthBox) + 4);
                    p[keysAt + 3] = (Byte) type;
                }
                else if (isPedalOrWheel (id))
                {
                    // For the sustain pedal the index is 0 and the record starts at 5; for the
                    // fourth id from it, 3 and 22.
                    const auto at = (size_t) pedalWheelAt[id - ControlId::sustainPedal];
                    // Wheels add 0x10 to the code in their first byte; pedals do not.
                    p[at] = (Byte) ((isWheel (id) ? 0x10 : 0) | code);
                    p[at + 1] = (Byte) ((code << 4) | channel);
                    p[at + 2] = (Byte) number;

                    if (isSustainPedal (id))
                    {
                        // Item 1, shown as "when released" in the trips, gives 0x7f then 0; item
                        // 0, "when stepped", gives 0 then 0x7f.
                        p[at + 3] = shown (fifthBox) == 1 ? 0x7f : 0;
                        p[at + 4] = shown (fifthBox) == 1 ? 0 : 0x7f;
                    }
                    else if (isWheel (id))
                    {
                        // Item 0 ("On") gives 1 and any other item 0; byte 4 keeps the default
                        // image's value.
                        p[at + 3] = shown (fifthBox) == 0 ? 1 : 0;
                    }
                }
                else
                {
                    // The jog wheel's fifth box is its direction; the fader's item 0 sets the
                    // instant flag; the buttons' toggle flag is taken from control 1's fifth box,
                    // item 0 meaning on.
                    writeRow (p, id, code, channel, number);

                    if (isJogWheel (id))
                        writeClockwise (p, id, shown (fifthBox));
                    else if (isFader (id) && shown (fifthBox) == 0)
                        seen.flags |= HeaderFlag::faderInstant;
                    else if (id == 1 && shown (fifthBox) == 0)
                        seen.flags |= HeaderFlag::buttonToggleOn;
                }
            }

            // The rows the page does not show are the User Defined map's: every row outside that
            // mode, and in it the rows of 18 and 19, which the panel never selects.
            const MappingDocument userMap (model().getModes().getChildWithProperty (Keys::mode, CtMode (CtMode::userDefined).getName()));

            // In User Defined mode the rows the panel selects were derived above, so only 18 and
            // 19 are read from the map here; in every other mode all rows are.
            for (int id = 1; id <= ControlId::fader; ++id)
            {
                if (userDefined && id != 18 && id != 19)
                    continue;

                const auto node = userMap.getControlById (id);
                // A missing channel counts as 1, stored as index 0, and a missing value as 0; the
                // type name is turned into its code through MsgType::fromName.
                writeRow (p, id, msgTypeCode (MsgType::fromName (node[Keys::type].toString())), (int) node.getProperty (Keys::chan, 1) - 1,
                          node.getProperty (Keys::value, 0));

                // Only the jog wheel and row 19 carry a direction; the other rows keep the default
                // image's bytes 3 and 4.
                if (id == ControlId::jogWheel || id == 19)
                    writeClockwise (p, id, node[Keys::clockwise]);
            }

            // Outside User Defined the toggle comes from the current mapping's btntogg, where 0
            // sets the flag, just as item 0 of control 1's fifth box does above.
            if (! userDefined && (int) model().getCurrentMapping().getTree()[Keys::btntogg] == 0)
                seen.flags |= HeaderFlag::buttonToggleOn;

            // buttonClicked selects the remembered control again as a click would; with nothing
            // selected before, deselecting all undoes the selections made here.
            if (wasSelected != nullptr)
                pageHolder->buttonClicked (wasSelected);
            else
                pageHolder->deselectAllControls();

            return seen;
        }

        /** The rule: the image that "Send Data" would send is the one the page shows. */
        void expectImageAsShown (const Seen& seen)
        {
            // controllerImage() is the fixture's view of what the model would send, compared byte
            // by byte with what the page shows.
            EXPECT_EQ (differences (controllerImage().payload(), seen.payload), "");
            EXPECT_EQ (controllerImage().headerSysex[HeaderFlag::byteIndex], seen.flags);
            // The mode box's selected index has to equal the model's mode value.
            EXPECT_EQ (model().getCtMode().getValue(), child<juce::ComboBox> (ctModeBox).getSelectedItemIndex());
        }

        /** Presses "Send Data", closes its box and checks what reached the port, decoded. */
        void sendAndExpect (const Seen& seen)
        {
            // Clearing first keeps messages from earlier sends out of the count below.
            midi.clearRecorded();
            press (child<juce::Button> (sendButton));

            // The send ends in a modal alert, found as the topmost modal component; clicking its
            // text button and dispatching the message queue closes it before the port is read.
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getDescription(), "Send Mapping. Done!");
            findDescendant<juce::TextButton> (*alert)->triggerClick();
            dispatch();

            const auto sent = midi.recordedOn (portName);
            // One header sysex, one message per payload byte and one closing message.
            ASSERT_EQ (sent.size(), 1u + payloadSize + 1u);

            // The product id is split into two 7-bit data bytes: 200 gives 1 and 72.
            const int productId = normaliseProductId (model().getProductId());
            EXPECT_EQ (bytesOf (sent.front().message), (std::vector<int> { 0xF0, 0x1D, 0x03, productId >> 7, productId & 0x7F, seen.flags,
                                                                           model().getCtMode().getSysexByte(), 0x7F, 0xF7 }));
            std::array<Byte, payloadSize> payload {};

            for (size_t i = 0; i < payloadSize; ++i)
            {
                const auto bytes = bytesOf (sent[i + 1].message);
                ASSERT_EQ (bytes.size(), 3u);
                ASSERT_EQ (bytes[0], 0x9F);
                // Each payload byte arrives as a note-on on channel 16 (status 0x9F), high nibble
                // as the first data byte and low nibble as the second: 0xB8 arrives as 9F 0B 08.
                payload[i] = (Byte) ((bytes[1] << 4) | bytes[2]);
            }

            EXPECT_EQ (differences (payload, seen.payload), "");
            EXPECT_EQ (bytesOf (sent.back().message), (std::vector<int> { 0x9E, 0x7F, 0x7F }));
        }

        juce::File fileNamed (const juce::String& name) const { return tempFolder.getFile().getChildFile (name); }

        void saveAs (const juce::File& file)
        {
            // The file dialog's answer is set before the button is pressed, so the press runs
            // through without a user; the assertion then checks that the file was written.
            answerFileDialogWith (file, "Save");
            press (child<juce::Button> (saveButton));
            ASSERT_TRUE (file.existsAsFile());
        }

        void load (const juce::File& file)
        {
            // Loading goes through the same dialog answer and button a user would use, so a
            // refused file shows the page's own alert.
            answerFileDialogWith (file, "Open");
            press (child<juce::Button> (loadButton));
        }
    };

    //==============================================================================
    /** What a saved file must give back when it is loaded. */
    struct Saved
    {
        juce::File file;
        int mode;
        // The page view at save time; after a load the boxes must match it line for line.
        Seen seen;
        // A deep copy, so changes to the model after the save leave the expectation as it was.
        juce::ValueTree map;
    };

    // The test parameter is the seed of the walk's random generator.
    class PageWalk : public PageImage,
                     public testing::WithParamInterface<int>
    {
    protected:
        /** One action a user may take next, chosen at random, described in the log. A box is
            changed, and the mode switched, on a control that allows it: one is selected first when
            the selected one does not. */
        void takeAStep (juce::Random& random, juce::StringArray& log)
        {
            enum Action { selectControl, changeBox, switchTheMode, switchTheModel, reset, save, loadSaved, send };
            static constexpr Action weighted[] = { selectControl, changeBox, changeBox, changeBox, changeBox, switchTheMode,
                                                   switchTheMode, switchTheModel, reset, save, loadSaved, send };
            // Entries repeat to weight the draw: of 12 entries, changeBox has 4, switchTheMode 2
            // and each other action 1.
            auto action = weighted[random.nextInt ((int) std::size (weighted))];

            // Every selection is logged, so the failure message replays the whole walk.
            const auto selectOneOf = [&] (const std::vector<int>& ids)
            {
                const auto id = ids[(size_t) random.nextInt ((int) ids.size())];
                log.add ("select " + juce::String (id));
                return &select (id);
            };

            // Recomputed on each call, because which boxes are enabled depends on the control
            // selected at that moment.
            const auto enabledBoxes = [this]
            {
                std::vector<Child> boxes;

                for (auto which : parameterBoxes)
                    if (box (which).isEnabled())
                        boxes.push_back (which);

                return boxes;
            };

            // Without a saved file yet, a load becomes a save.
            if (action == loadSaved && ! saved.has_value())
                action = save;

            if (action == selectControl)
            {
                selectOneOf (selectableIds());
            }
            else if (action == changeBox)
            {
                auto* selected = pageHolder->getSelectedControl();

                // Keeps selecting random controls until one is selected that has at least one
                // enabled box; each selection is logged.
                while (selected == nullptr || enabledBoxes().empty())
                    selected = selectOneOf (selectableIds());

                const auto boxes = enabledBoxes();
                const auto which = boxes[(size_t) random.nextInt ((int) boxes.size())];
                // Any item of the chosen box, its current one included.
                const auto index = random.nextInt (box (which).getNumItems());
                const char* const names[] = { "type", "channel", "message", "fifth" };
                // The box's name is found by its position in parameterBoxes.
                log.add (juce::String (names[std::find (std::begin (parameterBoxes), std::end (parameterBoxes), which) - std::begin (parameterBoxes)])
                         + " of " + juce::String (selected->getId()) + ": item " + juce::String (index));
                choose (which, index);
            }
            else if (action == switchTheMode)
            {
                // With the mode box disabled for the selected control, one of these controls is
                // selected first so the mode can be switched.
                if (! child (ctModeBox).isEnabled())
                    selectOneOf ({ 1, 5, 9, 16, 17, 20 });

                // Any choosable mode, from 0 to CtMode::numChoosableModes - 1.
                const auto mode = random.nextInt (CtMode::numChoosableModes);
                log.add ("mode " + juce::String (mode));
                switchMode (mode);
            }
            else if (action == switchTheModel)
            {
                const auto index = random.nextInt (box (modelBox).getNumItems());
                log.add ("model " + juce::String (index));
                choose (modelBox, index);
            }
            else if (action == reset)
            {
                log.add ("R");
                pressR();
            }
            else if (action == save)
            {
                // The log's size makes each save's file name new, so an earlier file is never
                // overwritten.
                const auto file = fileNamed ("walk-" + juce::String (log.size()) + ".plix");
                log.add ("save");
                saveAs (file);
                // The mode, the page view and the mapping tree are captured right after the save,
                // for loadSaved to compare.
                saved = Saved { file, model().getCtMode().getValue(), see(), model().getCurrentMapping().getTree().createCopy() };
            }
            else if (action == loadSaved)
            {
                log.add ("load");
                load (saved->file);
                EXPECT_EQ (model().getCtMode().getValue(), saved->mode);
                // After the load, the mode and the current mapping tree must equal what was saved.
                EXPECT_TRUE (model().getCurrentMapping().getTree().isEquivalentTo (saved->map));

                const auto now = see();

                // Runs to the longer of the two arrays; StringArray gives an empty string past its
                // end, so a difference in count fails on the extra lines.
                for (int i = 0; i < juce::jmax (now.boxes.size(), saved->seen.boxes.size()); ++i)
                    EXPECT_EQ (now.boxes[i], saved->seen.boxes[i]) << "after the load";
            }
            else
            {
                log.add ("send");
                // The send is checked against a fresh view of the page.
                sendAndExpect (see());
            }
        }

        // Empty until the first save; until then loadSaved is turned into save.
        std::optional<Saved> saved;
    };
}

/** A walk of `steps` actions; the rule is checked after each. */
TEST_P (PageWalk, ThePageTheControllerAndTheSavedFileAgreeAfterEveryAction)
{
    constexpr int steps = 80;
    // The same seed always gives the same walk, so a failing seed can be replayed.
    juce::Random random (GetParam());
    juce::StringArray log;

    for (int step = 1; step <= steps; ++step)
    {
        takeAStep (random, log);
        // The image rule is checked after every action, whatever it was.
        expectImageAsShown (see());

        // HasFailure also counts failures inside the step; the log is reported once and the walk
        // stops, since later steps would start from a broken state.
        if (HasFailure())
        {
            ADD_FAILURE() << "seed " << GetParam() << ", step " << step << " of " << steps << ": "
                          << log.joinIntoString (", ");
            return;
        }
    }
}

// Six seeds, each a walk of 80 actions.
INSTANTIATE_TEST_SUITE_P (Seeds, PageWalk, testing::Values (1, 2, 3, 4, 5, 6));

//==============================================================================
namespace
{
    using Trip = PageImage;

    // One round trip: the user's actions, the box that must show the result and one byte that must
    // carry it.
    struct RoundTrip
    {
        const char* name;
        std::function<void (Trip&)> actions;
        int id;                     // a control whose box shows the result
        Trip::Child which;
        const char* shown;          // the start of the text it shows
        int payloadOffset;          // a byte of what is sent that must follow, -1 for the header flags
        // The expected value: the byte itself at a payload offset, or the flag bits that must be
        // set in the header.
        int byte;
    };

    // Each row's actions leave a state the page shows; the test then checks the named box's text,
    // one byte, the whole image and a send.
    const RoundTrip roundTrips[] = {
        { "SustainSavedSteppedLoadedOverReleased",
          [] (Trip& p) { p.saveThenLoad ([&p] { p.set (32, Trip::fifthBox, 1); }); },
          32, Trip::fifthBox, "when stepped", 5 + 3, 0x00 },
        { "SustainSavedReleasedResetLoaded",
          [] (Trip& p) { p.set (32, Trip::fifthBox, 1);
                         // R comes between the save and the load, so only the load can bring back
                         // the released setting.
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          32, Trip::fifthBox, "when released", 5 + 3, 0x7f },
        { "PitchWheelReturnOffResetLoaded",
          [] (Trip& p) { p.set (34, Trip::fifthBox, 1);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          34, Trip::fifthBox, "Off", 17 + 3, 0 },
        { "ModulationWheelReturnOnResetLoaded",
          [] (Trip& p) { p.set (35, Trip::fifthBox, 0);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          35, Trip::fifthBox, "On", 22 + 3, 1 },
        { "UserDefinedFaderCc77ResetLoaded",
          [] (Trip& p) { p.switchMode (6);
                         // Type item 1 with message item 77 on control 20: the row's second byte
                         // is checked for 0xB0.
                         p.set (20, Trip::msgTypeBox, 1);
                         p.set (20, Trip::messageBox, 77);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          20, Trip::messageBox, "77) ", userTableAt + 5 * 20 + 1, 0xB0 },
        { "UserDefinedButtonKeptByAResetInCubase",
          [] (Trip& p) { p.switchMode (6);
                         p.set (5, Trip::msgTypeBox, 1);
                         p.set (5, Trip::messageBox, 42);
                         // Leaving User Defined and pressing R in another mode must not touch the
                         // User Defined row: back in that mode, control 5 still shows "2) CC" and
                         // is sent with number 42.
                         p.switchMode (1);
                         p.pressR();
                         p.switchMode (6); },
          5, Trip::msgTypeBox, "2) CC", userTableAt + 5 * 5 + 2, 42 },
        { "UserDefinedButtonStillSentAfterAResetInCubase",
          [] (Trip& p) { p.switchMode (6);
                         // Without switching back, control 5 shows the Cubase mapping's "1) Note"
                         // after R, yet its User Defined row is still sent with 42, since outside
                         // that mode the table comes from the User Defined map.
                         p.set (5, Trip::msgTypeBox, 1);
                         p.set (5, Trip::messageBox, 42);
                         p.switchMode (1);
                         p.pressR(); },
          5, Trip::msgTypeBox, "1) Note", userTableAt + 5 * 5 + 2, 42 },
        { "OctaveSetInCubaseSavedInLogic",
          [] (Trip& p) { p.set (31, Trip::messageBox, 6);
                         // The keys' record is shared by every mode, so an octave set in one mode
                         // is what a save from another mode keeps.
                         p.switchMode (2);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          31, Trip::messageBox, "+2", keysAt + 1, 10 },
        { "FaderInstantInCubaseSavedInLogic",
          [] (Trip& p) { p.set (20, Trip::fifthBox, 0);
                         // The instant flag lives in the header, which every mode shares, so it
                         // survives a save from another mode.
                         p.switchMode (2);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          20, Trip::fifthBox, "Instant", -1, HeaderFlag::faderInstant },
        { "SustainChannelSetInCubaseAndLogicSavedInCubase",
          [] (Trip& p) { p.set (32, Trip::channelBox, 4);
                         p.switchMode (2);
                         // The channel set last, in Logic, is what Cubase then shows and saves:
                         // index 8 shows as "9" and gives 0xB8.
                         p.set (32, Trip::channelBox, 8);
                         p.switchMode (1);
                         p.saveThenLoad ([&p] { p.pressR(); }); },
          32, Trip::channelBox, "9", 5 + 1, 0xB8 },
        { "ButtonsToggleOnInUserDefinedSavedInCubase",
          [] (Trip& p) { p.switchMode (6);
                         // Toggle item 0 set in User Defined; the round trip through a Cubase save
                         // and R must leave the header flag set and "On" shown when back in User
                         // Defined.
                         p.set (5, Trip::fifthBox, 0);
                         p.switchMode (1);
                         p.saveThenLoad ([&p] { p.pressR(); });
                         p.switchMode (6); },
          5, Trip::fifthBox, "On", -1, HeaderFlag::buttonToggleOn },
    };

    // Lets GoogleTest print a row by its name rather than by its bytes.
    void PrintTo (const RoundTrip& trip, std::ostream* os)   { *os << trip.name; }

    class PageRoundTrip : public PageImage,
                          public testing::WithParamInterface<RoundTrip>
    {
    };
}

TEST_P (PageRoundTrip, GivesBackWhatThePageShowed)
{
    const auto& trip = GetParam();
    // The row's actions run on this fixture, leaving the page in the state to check.
    trip.actions (*this);

    // Selecting the control makes the boxes show its settings.
    select (trip.id);
    EXPECT_TRUE (box (trip.which).getText().startsWith (trip.shown)) << box (trip.which).getText();

    const auto& image = controllerImage();
    // Header rows mask the flag byte with the expected bits, so other flags set in it do not
    // change the result.
    const int byte = trip.payloadOffset < 0 ? (image.headerSysex[HeaderFlag::byteIndex] & trip.byte)
                                            : image.payload()[(size_t) trip.payloadOffset];
    EXPECT_EQ (byte, trip.byte);

    const auto seen = see();
    // The whole image is checked after the single byte, and then a real send.
    expectImageAsShown (seen);
    sendAndExpect (seen);
}

// Each test is named after its row.
INSTANTIATE_TEST_SUITE_P (Trips, PageRoundTrip, testing::ValuesIn (roundTrips),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
namespace
{
    /** A file made by hand: a mode's map as the program saves it, changed as a user might. */
    struct HandMade
    {
        const char* name;
        // The mode whose map is copied, and the mode a loading file must leave current.
        int mode;
        std::function<void (juce::ValueTree& map)> change;
        // False means the load has to be refused with an alert and nothing changed.
        bool loads;
        int id = 0;                 // for a file that loads: a control whose box shows what it was made
        Trip::Child which = Trip::msgTypeBox;
        const char* shown = "";
        std::function<void (Trip&)> before = {};   // what the user did before loading it
    };

    // Looks a node up by its id through MappingDocument, as the program does.
    juce::ValueTree nodeIn (const juce::ValueTree& map, int id)  { return MappingDocument (map).getControlById (id); }

    std::function<void (juce::ValueTree&)> without (std::vector<int> ids)
    {
        // The ids are copied into the lambda, so the change can run after the list is gone; each
        // node is removed from the controls child.
        return [ids] (juce::ValueTree& map)
        {
            for (int id : ids)
                map.getChildWithName (Keys::controls).removeChild (nodeIn (map, id), nullptr);
        };
    }

    /** The key is named by its text: the table is built before the program's keys are. */
    std::function<void (juce::ValueTree&)> with (int id, const char* key, const juce::var& value)
    {
        // The id, key and value are copied; the node is looked up when the change runs, on the map
        // it is given.
        return [=] (juce::ValueTree& map) { nodeIn (map, id).setProperty (key, value, nullptr); };
    }

    std::function<void (juce::ValueTree&)> withMode (std::optional<juce::String> mode)
    {
        // Without a value the mode property is removed; any string, empty or blank included,
        // replaces it.
        return [=] (juce::ValueTree& map)
        {
            if (mode.has_value())
                map.setProperty (Keys::mode, *mode, nullptr);
            else
                map.removeProperty (Keys::mode, nullptr);
        };
    }

    /** A node before the others, where the walks that go by position meet it first. */
    std::function<void (juce::ValueTree&)> withFirstNode (const juce::String& xml)
    {
        return [=] (juce::ValueTree& map)
        {
            // Index 0 puts the node before every other control.
            map.getChildWithName (Keys::controls).addChild (juce::ValueTree::fromXml (xml), 0, nullptr);
        };
    }

    // Every file starts as a copy of the model's own map for its mode; rows marked true must load
    // and show the given text, rows marked false must be refused.
    const HandMade handMadeFiles[] = {
        // Made whole: a missing node is the default mapping's, shown and sent the same in every mode.
        { "WithoutTheExpressionPedal", CtMode::cubase, without ({ 33 }), true, 33, Trip::messageBox, "11) " },
        { "WithoutThePitchWheel", CtMode::cubase, without ({ 34 }), true, 34, Trip::fifthBox, "On",
          [] (Trip& p) { p.set (34, Trip::fifthBox, 1); } },
        { "WithoutTheFader", CtMode::logic, without ({ 20 }), true, 20, Trip::fifthBox, "Gradual",
          [] (Trip& p) { p.set (20, Trip::fifthBox, 0); } },
        { "WithoutButton5InCubase", CtMode::cubase, without ({ 5 }), true, 5, Trip::messageBox, "92) " },
        { "WithoutButton5InUserDefined", CtMode::userDefined, without ({ 5 }), true, 5, Trip::messageBox, "92) " },
        { "UserDefinedWithoutRows", CtMode::userDefined, without ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 }),
          true, 3, Trip::messageBox, "93) " },
        { "WithoutAnyControl", CtMode::reason, [] (juce::ValueTree& map) { map.removeChild (map.getChildWithName (Keys::controls), nullptr); },
          true, 32, Trip::messageBox, "64) " },
        // A setting a node lacks takes the default the loader always gave it.
        { "ExpressionPedalWithoutItsSettings", CtMode::cubase,
          [] (juce::ValueTree& map) { for (auto key : { Keys::type, Keys::chan, Keys::value }) nodeIn (map, 33).removeProperty (key, nullptr); },
          true, 33, Trip::msgTypeBox, "1) Note" },

        // Refused: no whole mapping of one mode.
        { "NodeTwice", CtMode::cubase,
          [] (juce::ValueTree& map) { with (35, "type", "program") (map); with (35, "value", 5) (map);
                                      auto controls = map.getChildWithName (Keys::controls);
                                      // A copy of node 21 is added at position 21, so the controls
                                      // hold id 21 twice.
                                      controls.addChild (nodeIn (map, 21).createCopy(), 21, nullptr); },
          false },
        { "NodeOfId36", CtMode::cubase, withFirstNode ("<control id=\"36\" kind=\"button\" type=\"note\" chan=\"1\" value=\"0\"/>"), false },
        { "NodeWithoutId", CtMode::cubase, withFirstNode ("<control kind=\"button\" type=\"note\" chan=\"1\" value=\"0\"/>"), false },
        { "IdWrittenOtherwise", CtMode::cubase, with (5, "id", "05"), false },
        { "ElementAmongTheControls", CtMode::cubase, withFirstNode ("<c/>"), false },
        { "KindOfAnotherControl", CtMode::cubase, with (31, "kind", "button"), false },
        { "NoMode", CtMode::cubase, withMode (std::nullopt), false },
        { "EmptyMode", CtMode::cubase, withMode (""), false },
        { "BlankMode", CtMode::cubase, withMode ("  "), false },
        { "ReturnOf2", CtMode::cubase, with (35, "othervalue", 2), false },
        { "Octave17", CtMode::cubase, with (31, "octave", 17), false },
        { "TranspositionMinus1", CtMode::cubase, with (31, "transposition", -1), false },
        { "Curve7", CtMode::cubase, with (31, "curve", 7), false },
        { "PedalNumber200", CtMode::cubase, with (33, "value", 200), false },
        { "NumberThatIsNoNumber", CtMode::cubase, with (33, "value", "abc"), false },
        { "Sustain2", CtMode::cubase, with (32, "sustain", 2), false },
        { "Clockwise5", CtMode::userDefined, with (17, "clockwise", 5), false },
        { "OperatingMode2", CtMode::cubase, with (20, "fader-operating-mode", 2), false },
        { "Toggle2", CtMode::userDefined, [] (juce::ValueTree& map) { map.setProperty (Keys::btntogg, 2, nullptr); }, false },
        { "Channel0", CtMode::userDefined, with (3, "chan", 0), false },
        { "Channel17", CtMode::cubase, with (31, "chan", 17), false },
        { "UnknownType", CtMode::cubase, with (33, "type", "zzz"), false },
        { "KeysSendingControlChanges", CtMode::cubase, with (31, "type", "cc"), false },
    };

    // Lets GoogleTest print a row by its name rather than by its fields.
    void PrintTo (const HandMade& file, std::ostream* os)   { *os << file.name; }

    class PageHandMadeFile : public PageImage,
                             public testing::WithParamInterface<HandMade>
    {
    protected:
        /** The bytes every mode shares: the keys, the pedals and wheels, and the header flags. */
        static juce::String sharedPart (const Seen& seen)
        {
            // The first userTableAt bytes, the keys and the pedal and wheel records, as hex,
            // followed by the flags.
            juce::String text = juce::String::toHexString (seen.payload.data(), userTableAt) + " flags ";
            return text + juce::String::toHexString (seen.flags);
        }

        static void expectSame (const Seen& now, const Seen& then, const char* when)
        {
            // The boxes are compared as joined text, so a failure prints both views whole.
            EXPECT_EQ (now.boxes.joinIntoString ("\n"), then.boxes.joinIntoString ("\n")) << when;
            EXPECT_EQ (differences (now.payload, then.payload), "") << when;
            EXPECT_EQ (now.flags, then.flags) << when;
        }

        /** The rule for whatever loads: after the load, after a switch to each mode and back, after
            a save and load and after R, the page shows what the controller is sent. */
        void expectShownAsSentInEveryMode (int mode)
        {
            // An assertion, so a control missing a button stops the test before see() tries to
            // select it.
            for (int id : selectableIds())
                ASSERT_NE (control (id), nullptr) << "no button is bound to control " << id;

            const auto loaded = see();
            expectImageAsShown (loaded);
            sendAndExpect (loaded);

            for (int other = 0; other < CtMode::numChoosableModes; ++other)
            {
                // Control 1 is selected before each switch, one of the controls on which the walk
                // also switches modes.
                select (1);
                switchMode (other);
                const auto seen = see();
                expectImageAsShown (seen);
                // The shared bytes must not change with the mode.
                EXPECT_EQ (sharedPart (seen), sharedPart (loaded)) << "in mode " << other;
            }

            switchMode (mode);
            const auto back = see();
            // Switching away and back must restore the loaded view exactly, boxes, payload and
            // flags.
            expectSame (back, loaded, "after a switch of mode and back");
            sendAndExpect (back);

            // Nothing between the save and the load: the file this page writes must give back the
            // same view.
            saveThenLoad ([] {});
            expectSame (see(), loaded, "after a save and load");

            // After R and a switch to the next mode, wrapping to 0, only the rule has to hold, not
            // the loaded view.
            pressR();
            expectImageAsShown (see());
            switchMode ((mode + 1) % CtMode::numChoosableModes);
            expectImageAsShown (see());
        }
    };
}

TEST_P (PageHandMadeFile, LoadsOnlyAsAWholeMappingThatThePageShowsAsSent)
{
    const auto& file = GetParam();

    // Actions before the load give the page a state other than the file's, so a load has to
    // replace it.
    if (file.before)
        file.before (*this);

    // A copy of the model's map for the file's mode, changed as the row says, then written as XML.
    auto map = model().getModes().getChildWithProperty (Keys::mode, CtMode (file.mode).getName()).createCopy();
    file.change (map);
    const auto handMade = fileNamed ("hand-made.plix");
    ASSERT_TRUE (map.createXml()->writeTo (handMade));

    // A file loaded while a control is selected.
    select (31);
    // Taken while control 31 is selected: a refused load must leave the model, the selection and
    // the page view as they were.
    const auto modelBefore = ModelSnapshot::take (model());
    const auto pageBefore = see();
    load (handMade);

    if (! file.loads)
    {
        // A refusal shows this alert and changes nothing.
        EXPECT_EQ (takeAlertText(), "Load Mapping. Could not load mapping data");
        EXPECT_TRUE (ModelSnapshot::take (model()) == modelBefore);
        EXPECT_EQ (pageHolder->getSelectedControl(), control (31));
        expectSame (see(), pageBefore, "after a refused load");
        expectImageAsShown (see());
        return;
    }

    // A load that succeeds shows no alert, which takeAlertText reports as "<no box>".
    EXPECT_EQ (takeAlertText (200), "<no box>");
    // The loaded mode becomes current; the rest of the test assumes it, so it stops here
    // otherwise.
    ASSERT_EQ (model().getCtMode().getValue(), file.mode);
    ASSERT_NE (control (file.id), nullptr);
    select (file.id);
    EXPECT_TRUE (box (file.which).getText().startsWith (file.shown)) << box (file.which).getText();

    expectShownAsSentInEveryMode (file.mode);
}

INSTANTIATE_TEST_SUITE_P (Files, PageHandMadeFile, testing::ValuesIn (handMadeFiles),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
