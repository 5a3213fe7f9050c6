#include "PageFixture.h"

namespace
{
    class PageOddInput : public PageFixture
    {
    protected:
        /** Selects every control a user can click and picks every item of each box the user can
            open: each pick must stay selected, and the image must keep its fixed nibbles. */
        void pickEverything()
        {
            int selectable = 0;

            for (auto* child : mixerSection().getChildren())
            {
                auto* button = dynamic_cast<MappableButton*> (child);

                if (button == nullptr || ! button->isEnabled())
                    continue;

                ++selectable;
                pageHolder->buttonClicked (button);

                for (auto which : { msgTypeBox, channelBox, messageBox, fifthBox })
                {
                    if (! box (which).isEnabled())
                        continue;

                    for (int i = 0; i < box (which).getNumItems(); ++i)
                    {
                        choose (which, i);
                        ASSERT_EQ (box (which).getSelectedItemIndex(), i)
                            << "control " << button->getId() << ", box " << (int) which;
                    }
                }

                const auto& image = controllerImage();
                ASSERT_EQ (image.pianoSettings[0] >> 4, 9);

                for (const auto& record : image.pedalWheelRecords)
                    ASSERT_GE (msgTypeIndexOfCode (record[1] >> 4), 0);
            }

            EXPECT_EQ (selectable, 23);
        }
    };
}

TEST_F (PageOddInput, EveryChoiceOfEveryControlInEveryModeOfTheBox)
{
    makePage();

    for (int mode = 0; mode < child<juce::ComboBox> (ctModeBox).getNumItems(); ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        choose (ctModeBox, mode);
        ASSERT_EQ (model().getCtMode().getValue(), mode);
        pickEverything();
    }
}

TEST_F (PageOddInput, FilesWithoutAModeOrWithStrayValuesAreRefusedAndThePageStaysEditable)
{
    makePage();
    select (31);

    // Every number out of its range, under a mode, an empty mode and none.
    juce::String controls;

    for (int id = 1; id <= 35; ++id)
        controls << "<control id=\"" << id << "\" kind=\"button\" type=\"zzz\" chan=\"99\" value=\"100000\""
                 << " octave=\"200\" transposition=\"-9\" curve=\"77\" sustain=\"55\" othervalue=\"300\""
                 << " clockwise=\"-1\" fader-operating-mode=\"9\"/>";

    for (auto modeAttribute : { " mode=\"Cubase\"", " mode=\"\"", "" })
    {
        SCOPED_TRACE (std::string ("mode attribute: '") + modeAttribute + "'");
        const auto file = tempFolder.getFile().getChildFile ("stray.plix");
        ASSERT_TRUE (file.replaceWithText (juce::String ("<map") + modeAttribute + " btntogg=\"7\"><controls>"
                                           + controls + "</controls></map>"));

        answerFileDialogWith (file, "Open");
        press (child<juce::Button> (loadButton));
        EXPECT_EQ (takeAlertText(), "Load Mapping. Could not load mapping data");

        // The page keeps its mode and the selected keys with their boxes.
        ASSERT_EQ (model().getCtMode().getValue(), 1);
        EXPECT_EQ (child<juce::ComboBox> (ctModeBox).getSelectedItemIndex(), 1);
        EXPECT_EQ (pageHolder->getSelectedControl(), control (31));
        EXPECT_EQ (box (msgTypeBox).getNumItems(), 7);
        EXPECT_EQ (box (msgTypeBox).getSelectedItemIndex(), 0);

        pickEverything();
        EXPECT_FALSE (pageHolder->keyPressed (juce::KeyPress ('r')));
        select (31);
    }
}
