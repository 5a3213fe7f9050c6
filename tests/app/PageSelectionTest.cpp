#include "PageFixture.h"

#include "common/DocumentKeys.h"
#include "model/ChoiceLists.h"

namespace
{
    using PageSelection = PageFixture;
    using PageEditing = PageFixture;

    /** Enabled states of msgTypeBox, channelBox, messageBox, fifthBox and ctModeBox, and the fifth caption. */
    struct States
    {
        bool type, channel, message, fifth, ctMode;
        const char* fifthCaption;

        bool operator== (const States& o) const
        {
            return type == o.type && channel == o.channel && message == o.message && fifth == o.fifth
                && ctMode == o.ctMode && juce::String (fifthCaption) == o.fifthCaption;
        }
    };

    std::ostream& operator<< (std::ostream& os, const States& s)
    {
        return os << s.type << s.channel << s.message << s.fifth << s.ctMode << " " << s.fifthCaption;
    }

    /** What selecting a control shows, as the page's design lays it down. */
    States expectedStates (int id, int mode)
    {
        const bool user = mode == 6;

        switch (id)
        {
            case 31: return { true,  true,  true,  true,  false, "Trans" };
            case 32: return { false, true,  true,  true,  false, "Sustain" };
            case 33: return { false, true,  true,  false, false, "Sustain" };
            case 34: return { false, true,  false, true,  false, "Return To Center" };
            case 35: return { false, true,  true,  true,  false, "Return To 0" };
            case 17: return { user,  user,  user,  false, true,  "Clockwise" };
            case 20: return { user,  false, user,  true,  true,  "Operating Mode" };
            default: return { user,  user,  user,  user,  true,  "Toggle" };
        }
    }

    juce::ValueTree nodeOf (int id)
    {
        return Varnel::getInstance()->getCurrentMapping().getControlById (id);
    }
}

TEST_F (PageSelection, EveryControlInModesOneFiveSixSeven)
{
    makePage();

    for (int mode : { 1, 5, 6, 7 })
    {
        choose (ctModeBox, mode);
        ASSERT_EQ (model().getCtMode().getValue(), mode);

        for (int id : selectableIds())
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", control " + std::to_string (id));
            auto& button = select (id);

            EXPECT_TRUE (button.getToggleState());
            EXPECT_EQ (pageHolder->getSelectedControl(), &button);

            const States shown { box (msgTypeBox).isEnabled(), box (channelBox).isEnabled(), box (messageBox).isEnabled(),
                                 box (fifthBox).isEnabled(), child (ctModeBox).isEnabled(),
                                 label (fifthLabel).getText().toRawUTF8() };
            EXPECT_EQ (shown, expectedStates (id, mode));

            const bool keys = id == 31, pedalOrWheel = id >= 32;
            const ControlKind kind = controlKindOf (id);
            EXPECT_EQ (label (msgTypeLabel).getText(), keys ? "Velocity Curve" : "Msg Type");
            EXPECT_EQ (label (messageLabel).getText(), keys ? "Octave" : "Message");

            // The fills.
            EXPECT_EQ (box (channelBox).getNumItems(), 16);
            EXPECT_EQ (box (msgTypeBox).getNumItems(), keys ? 7 : 4);
            EXPECT_EQ (box (fifthBox).getNumItems(), keys ? 13 : 2);
            const int messageItems = keys ? 13 : pedalOrWheel ? 128 : itemCount (CtMode (mode), kind);
            EXPECT_EQ (box (messageBox).getNumItems(), messageItems);
            EXPECT_EQ (box (messageBox).getItemValues().size(), keys ? 0 : messageItems);

            for (int i = 0; i < box (messageBox).getNumItems(); ++i)
                ASSERT_EQ (box (messageBox).getItemId (i), i + 1);

            // Table controls show no value of their own in the HUI and Reason modes.
            const bool tableControl = ! keys && ! pedalOrWheel;

            if (tableControl && (mode == 5 || mode == 7))
            {
                EXPECT_EQ (box (messageBox).getSelectedItemIndex(), -1);
            }
            if (tableControl && mode == 5)
            {
                EXPECT_EQ (box (msgTypeBox).getSelectedItemIndex(), -1);
                EXPECT_EQ (box (channelBox).getSelectedItemIndex(), -1);
            }
            if (! tableControl || (mode != 5 && mode != 7))
            {
                EXPECT_GE (box (messageBox).getSelectedItemIndex(), 0);
            }

            // Only the one control is selected.
            int selected = 0;
            for (auto* c : mixerSection().getChildren())
                if (auto* b = dynamic_cast<MappableButton*> (c))
                    selected += b->getToggleState() ? 1 : 0;
            EXPECT_EQ (selected, 1);
        }
    }
}

TEST_F (PageSelection, FactoryValuesOfTheKeysAndTheSustainPedal)
{
    makePage();

    select (31);
    EXPECT_EQ (box (msgTypeBox).getText(), "Curve 1");
    EXPECT_EQ (box (messageBox).getText(), "0");
    EXPECT_EQ (box (fifthBox).getText(), "0");
    EXPECT_EQ (box (channelBox).getText(), "1");

    select (32);
    EXPECT_EQ (box (msgTypeBox).getText(), "2) CC");
    EXPECT_EQ (box (channelBox).getText(), "1");
    EXPECT_EQ (box (messageBox).getSelectedId(), 65);
    EXPECT_EQ (box (messageBox).getItemText (7), juce::String ("7) ") + nameAt (controllerNames, 7));
    EXPECT_EQ (box (fifthBox).getText(), "when stepped");

    select (33);
    EXPECT_EQ (box (fifthBox).getSelectedItemIndex(), -1);

    select (34);
    EXPECT_EQ (box (fifthBox).getItemText (0), "On");
    EXPECT_EQ (box (fifthBox).getItemText (1), "Off");

    // In the HUI mode a button offers the 50 HUI functions; the jog wheel and the fader nothing.
    choose (ctModeBox, 5);
    select (5);
    EXPECT_EQ (box (messageBox).getNumItems(), 50);
    select (17);
    EXPECT_EQ (box (messageBox).getNumItems(), 0);
    select (20);
    EXPECT_EQ (box (messageBox).getNumItems(), 0);
}

TEST_F (PageSelection, FillingNeverNotifiesAndAModeChangeRefreshesTheSelection)
{
    makePage();
    select (5);
    EXPECT_EQ (box (messageBox).getText(), box (messageBox).getItemText (box (messageBox).getSelectedItemIndex()));
    const auto cubaseText = box (messageBox).getText();

    choose (ctModeBox, 2);   // Logic
    EXPECT_EQ (model().getCtMode().getValue(), 2);
    EXPECT_TRUE (control (5)->getToggleState());
    EXPECT_NE (box (messageBox).getText(), cubaseText);
    EXPECT_EQ (control (5)->getId(), 5);
    EXPECT_EQ (nodeOf (5).getParent().getParent(), model().getCurrentMapping().getTree());

    // A box changed while nothing is selected does nothing.
    pageHolder->deselectAllControls();
    const auto before = controllerImage().payload();
    choose (channelBox, 3);
    EXPECT_EQ (controllerImage().payload(), before);
}

TEST_F (PageEditing, KeysWriteTheImageAndTheirNode)
{
    makePage();
    auto& image = controllerImage();
    select (31);

    choose (msgTypeBox, 3);
    EXPECT_EQ (image.pianoSettings[3], 3);
    EXPECT_EQ ((int) nodeOf (31)[Keys::curve], 3);
    EXPECT_EQ (box (messageBox).getNumItems(), 13);

    choose (channelBox, 4);
    EXPECT_EQ (image.pianoSettings[0], 0x94);
    EXPECT_EQ ((int) nodeOf (31)[Keys::chan], 5);

    choose (messageBox, 6);
    EXPECT_EQ (image.pianoSettings[1], 10);
    EXPECT_EQ ((int) nodeOf (31)[Keys::octave], 10);

    choose (fifthBox, 9);
    EXPECT_EQ (image.pianoSettings[2], 13);
    EXPECT_EQ ((int) nodeOf (31)[Keys::transposition], 9);
}

TEST_F (PageEditing, PedalsAndWheelsWriteTheirRecordsAndNodes)
{
    makePage();
    auto& records = controllerImage().pedalWheelRecords;

    select (32);
    choose (msgTypeBox, 0);   // Note
    EXPECT_EQ (records[0][1] >> 4, 9);
    EXPECT_EQ (nodeOf (32)[Keys::type].toString(), "note");
    EXPECT_EQ (box (messageBox).getItemText (0), juce::String ("0) ") + nameAt (noteNames, 0));
    EXPECT_EQ (box (messageBox).getSelectedId(), records[0][2] + 1);

    choose (msgTypeBox, 2);   // Program: the names hold "--"
    EXPECT_EQ (box (messageBox).getItemText (5), "5) --");

    choose (fifthBox, 1);
    EXPECT_EQ (records[0][3], 0x7f);
    EXPECT_EQ ((int) nodeOf (32)[Keys::sustain], 1);

    select (33);
    choose (messageBox, 7);
    EXPECT_EQ (records[1][2], 7);
    EXPECT_EQ ((int) nodeOf (33)[Keys::value], 7);
    choose (channelBox, 15);
    EXPECT_EQ (records[1][1] & 0x0f, 15);
    EXPECT_EQ ((int) nodeOf (33)[Keys::chan], 16);

    for (int id : { 34, 35 })
    {
        select (id);
        choose (fifthBox, 0);   // "On": the wheel returns
        EXPECT_EQ (records[(size_t) id - 32][3], 1);
        EXPECT_EQ ((int) nodeOf (id)[Keys::othervalue], 1);
        choose (fifthBox, 1);
        EXPECT_EQ (records[(size_t) id - 32][3], 0);
        EXPECT_EQ ((int) nodeOf (id)[Keys::othervalue], 0);
    }
}

TEST_F (PageEditing, TableControlsInTheUserDefinedMode)
{
    makePage();
    auto& image = controllerImage();
    choose (ctModeBox, 6);

    select (5);
    choose (msgTypeBox, 1);   // CC
    EXPECT_EQ (image.userDefinedTable[5][1] >> 4, 11);
    EXPECT_EQ (nodeOf (5)[Keys::type].toString(), "cc");
    choose (messageBox, 42);
    EXPECT_EQ (image.userDefinedTable[5][2], 42);
    EXPECT_EQ ((int) nodeOf (5)[Keys::value], 42);
    choose (channelBox, 2);
    EXPECT_EQ (image.userDefinedTable[5][1] & 0x0f, 2);

    // The buttons' toggle.
    choose (fifthBox, 0);
    EXPECT_EQ (image.headerSysex[5] & HeaderFlag::buttonToggleOn, HeaderFlag::buttonToggleOn);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 0);
    choose (fifthBox, 1);
    EXPECT_EQ (image.headerSysex[5] & HeaderFlag::buttonToggleOn, 0);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 1);

    select (17);
    choose (fifthBox, 1);
    EXPECT_EQ ((int) nodeOf (17)[Keys::clockwise], 1);
    EXPECT_EQ (image.userDefinedTable[17][3], 0x80);

    select (20);
    choose (fifthBox, 0);
    EXPECT_EQ (image.headerSysex[5] & HeaderFlag::faderInstant, HeaderFlag::faderInstant);
    EXPECT_EQ ((int) nodeOf (20)[Keys::faderOperatingMode], 0);
    choose (fifthBox, 1);
    EXPECT_EQ (image.headerSysex[5] & HeaderFlag::faderInstant, 0);
    EXPECT_EQ ((int) nodeOf (20)[Keys::faderOperatingMode], 1);
}

TEST_F (PageEditing, OutsideTheUserDefinedModeOnlyTheNodeChanges)
{
    makePage();
    const auto before = controllerImage().userDefinedTable;

    select (5);
    choose (messageBox, 42);
    EXPECT_EQ ((int) nodeOf (5)[Keys::value], 42);
    EXPECT_EQ (controllerImage().userDefinedTable, before);
}

TEST_F (PageEditing, TheModelBoxSetsTheProductAndThePicture)
{
    makePage();
    select (31);

    for (auto [index, pid] : { std::pair<int, int> { 3, 104 }, { 4, 125 }, { 0, 101 } })
    {
        choose (modelBox, index);
        EXPECT_EQ (model().getProductId(), pid);
    }

    choose (modelBox, 2);
    EXPECT_TRUE (mixerSection().modelPicture->getImage()
                 == juce::ImageCache::getFromMemory (BinaryData::kbd5_png, BinaryData::kbd5_pngSize));
    EXPECT_TRUE (control (31)->getToggleState());   // the selection stays
    EXPECT_EQ (selectedDeviceName, "");
}
