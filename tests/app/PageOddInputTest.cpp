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

TEST_F (PageOddInput, FilesWithoutAModeAndWithStrayValuesLoadAndStayEditable)
{
    makePage();
    select (31);

    // Every number out of its range, and a mode that is empty or absent: both read as the
    // nameless mode 8, which the mode box does not offer.
    juce::String controls;

    for (int id = 1; id <= 35; ++id)
        controls << "<control id=\"" << id << "\" kind=\"button\" type=\"zzz\" chan=\"99\" value=\"100000\""
                 << " octave=\"200\" transposition=\"-9\" curve=\"77\" sustain=\"55\" othervalue=\"300\""
                 << " clockwise=\"-1\" fader-operating-mode=\"9\"/>";

    for (auto modeAttribute : { " mode=\"\"", "" })
    {
        SCOPED_TRACE (std::string ("mode attribute: '") + modeAttribute + "'");
        const auto file = tempFolder.getFile().getChildFile ("stray.plix");
        ASSERT_TRUE (file.replaceWithText (juce::String ("<map") + modeAttribute + " btntogg=\"7\"><controls>"
                                           + controls + "</controls></map>"));

        answerFileDialogWith (file, "Open");
        press (child<juce::Button> (loadButton));

        ASSERT_EQ (model().getCtMode().getValue(), 8);
        EXPECT_EQ (child<juce::ComboBox> (ctModeBox).getSelectedItemIndex(), -1);
        EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 0);

        // The keys stay selected; a curve beyond the list selects nothing, and the box stays
        // filled. (A map without any "mode" is not found again as mode 8's map, so there the
        // buttons are bound to no node and only need to stay harmless.)
        EXPECT_NE (pageHolder->getSelectedControl(), nullptr);

        if (juce::String (modeAttribute).isNotEmpty())
        {
            EXPECT_EQ (box (msgTypeBox).getNumItems(), 7);
            EXPECT_EQ (box (msgTypeBox).getSelectedItemIndex(), -1);
        }

        pickEverything();

        // The reset key works on the nameless mode's map too, or leaves a missing one alone.
        EXPECT_FALSE (pageHolder->keyPressed (juce::KeyPress ('r')));
        EXPECT_NE (pageHolder->getSelectedControl(), nullptr);

        // Buttons bound to no node answer to no id.
        if (control (31) != nullptr)
            select (31);
    }
}
