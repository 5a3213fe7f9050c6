/*
 * Tests the editor's small widgets: CommandButton, CtModeComboBox, MapComboBox and MapComboBox's
 * fill from a MappableButton. CtModeComboBox shows modes 0 to 7 as item ids 1 to 8 and falls back
 * to the model's mode when nothing is selected. MapComboBox keeps a separate array of item values
 * parallel to its items. fillForButton rebuilds the items and that array from the choice lists for
 * the button's group in the current mode, then selects the button's current value. Tests set the
 * fixture model's mode before building buttons or boxes, because both read the current mapping
 * when created or filled.
 */
#include "common/DocumentKeys.h"
#include "editor/CommandButton.h"
#include "editor/CtModeComboBox.h"
#include "editor/MapComboBox.h"
#include "editor/MappableButton.h"
#include "model/ChoiceLists.h"
#include "support/ModelFixture.h"

namespace
{
    using WidgetsTest = ModelFixture;

    // Counts comboBoxChanged calls to check when a box does or does not notify listeners.
    struct CountingListener final : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++calls; }
        int calls = 0;
    };

    // Builds a button as MixerSection would bind it: its group from the control kind and its node
    // from the current mapping, so the mode must be set first.
    std::unique_ptr<MappableButton> buttonFor (int id)
    {
        auto b = std::make_unique<MappableButton> ("button");
        b->setGroup (controlKindOf (id));
        b->setMapping (Varnel::getInstance()->getCurrentMapping().getControlById (id));
        return b;
    }
}

// Needs no model, so it uses a plain TEST and not the fixture.
TEST (CommandButton, IsAnUnnamedTextButton)
{
    CommandButton b;
    EXPECT_EQ (b.getName(), "");
    EXPECT_EQ (b.getButtonText(), "");
    juce::Component* asComponent = &b;
    EXPECT_NE (dynamic_cast<CommandButton*> (asComponent), nullptr);
}

// Item ids run 1 to 8 for mode values 0 to 7, so the selected id is always the mode value plus 1.
TEST_F (WidgetsTest, ControlModeBoxListsTheEightModesAndSelectsTheCurrentOne)
{
    CtModeComboBox box;
    const char* const texts[] { "1) Nuendo (MCP)", "2) Cubase (MCP)", "3) Logic Pro (MCP)", "4) Samplitude (MCP)",
                                "5) Ableton Live (MCP)", "6) Pro Tools (HUI)", "7) User Defined (MCP)", "8) Reason (MCP)" };

    ASSERT_EQ (box.getNumItems(), 8);
    EXPECT_EQ (box.getName(), "");

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (box.getItemText (i), texts[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    // The fixture starts in mode 1, which is id 2.
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getSelectedMode().getValue(), 1);

    // Mode 6 maps to id 7, read when a new box is constructed.
    model().setCtMode (CtMode (6));
    CtModeComboBox another;
    EXPECT_EQ (another.getSelectedId(), 7);
}

// getSelectedMode converts the selected id back to a mode value and falls back to the model's mode
// when no id is selected.
TEST_F (WidgetsTest, ControlModeBoxGivesThePickedModeAndTheModelsModeWithoutSelection)
{
    CtModeComboBox box;
    CountingListener listener;
    box.addListener (&listener);

    // A synchronous notification must reach the listener exactly once.
    box.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (listener.calls, 1);
    // Id 8 gives mode 7, the last item.
    EXPECT_EQ (box.getSelectedMode().getValue(), 7);

    box.setSelectedId (6, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedMode().getValue(), 5);

    // Nothing selected: the model's current mode, so applying it changes nothing.
    box.setSelectedId (0, juce::dontSendNotification);
    // With nothing selected the value follows the model, so changing the model's mode changes the
    // result without touching the box.
    EXPECT_EQ (box.getSelectedMode().getValue(), 1);
    model().setCtMode (CtMode (4));
    EXPECT_EQ (box.getSelectedMode().getValue(), 4);

    // A current mode without an item (8 to 10) leaves the box without a selection.
    model().setCtMode (CtMode (9));
    // Built after the model is set to mode 9, which has no item, so nothing gets selected.
    CtModeComboBox unnamed;
    EXPECT_EQ (unnamed.getSelectedId(), 0);
    EXPECT_EQ (unnamed.getSelectedMode(), model().getCtMode());
    EXPECT_GE (unnamed.getSelectedMode().getValue(), 8);

    box.removeListener (&listener);
}

// getSelectedValue looks up the selected item's index in the item value array and returns 0 when
// there is no selection or no value at that index.
TEST_F (WidgetsTest, SelectedValueIsTheItemValueOrZero)
{
    MapComboBox box;
    EXPECT_EQ (box.getName(), "");
    EXPECT_EQ (box.getSelectedValue(), 0);

    box.addItem ("a", 1);
    box.addItem ("b", 2);
    box.addItem ("c", 3);
    box.setSelectedId (2, juce::dontSendNotification);
    // Item 2 is selected but the value array is empty.
    EXPECT_EQ (box.getSelectedValue(), 0);   // no item values

    box.getItemValues().addArray ({ -7, 42 });
    // Id 2 is index 1, which holds 42.
    EXPECT_EQ (box.getSelectedValue(), 42);

    box.setSelectedId (3, juce::dontSendNotification);
    // Id 3 is index 2, past the two stored values.
    EXPECT_EQ (box.getSelectedValue(), 0);   // beyond the list

    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedValue(), -7);

    box.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedValue(), 0);
}

// For each mode and control, the fill must give matching items, values, enabled state and
// selection, without notifying listeners.
TEST_F (WidgetsTest, FillForButtonListsTheChoicesOfTheControlInTheMode)
{
    MapComboBox box;
    CountingListener listener;
    box.addListener (&listener);

    struct Case { int mode; int id; int items; bool enabled; };
    // Mode 5 with control 1 has 50 items and leaves the box disabled; controls 17, 20 and 31 in
    // mode 5 have no choices at all.
    const Case cases[] { { 1, 1, 128, true }, { 5, 1, 50, false }, { 5, 2, 50, true }, { 5, 17, 0, true },
                         { 5, 20, 0, true }, { 6, 17, 128, true }, { 7, 20, 128, true }, { 1, 31, 128, true }, { 5, 31, 0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " / " + juce::String (c.id));
        model().setCtMode (CtMode (c.mode));
        auto b = buttonFor (c.id);
        const auto group = controlKindOf (c.id);
        // A leftover value before each fill; the size checks below prove the fill clears it.
        box.getItemValues().add (999);   // what a fill must empty

        box.fillForButton (*b);

        ASSERT_EQ (box.getNumItems(), c.items);
        ASSERT_EQ (box.getItemValues().size(), c.items);
        EXPECT_EQ (box.isEnabled(), c.enabled);

        for (int i = 0; i < c.items; ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            // Item text is the zero-based index, ") " and the choice name, for example "0) "
            // followed by the first name.
            EXPECT_EQ (box.getItemText (i), juce::String (i) + ") " + itemName (CtMode (c.mode), group, i));
            EXPECT_EQ (box.getItemValues()[i], itemValue (CtMode (c.mode), group, i));
        }

        // The selection comes from the button's current node value; an index of -1 means no choice
        // holds that value.
        EXPECT_EQ (box.getSelectedItemIndex(), itemIndexOfValue (CtMode (c.mode), group, b->getValue()));
    }

    // No fill in the loop sent a change notification.
    EXPECT_EQ (listener.calls, 0);
    box.removeListener (&listener);
}

// A value found among the choices is selected; one that is not found leaves the selection empty
// but keeps the list.
TEST_F (WidgetsTest, FillForButtonSelectsTheCurrentValueOrNothing)
{
    MapComboBox box;
    auto b = buttonFor (5);
    auto node = model().getCurrentMapping().getControlById (5);

    node.setProperty (Keys::value, 93, nullptr);
    box.fillForButton (*b);
    // Value 93 is selected as id 94, the item ids being one-based.
    EXPECT_EQ (box.getSelectedId(), 94);
    EXPECT_EQ (box.getSelectedValue(), 93);

    node.setProperty (Keys::value, 500, nullptr);
    box.fillForButton (*b);
    // No item has the value 500, so nothing is selected, while all 128 items stay.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getNumItems(), 128);
}

// Covers mode values 0 to 10 and control ids 0 to 43; mode 5, which is "6) Pro Tools (HUI)" in the
// mode box, with control 1 is the only pair that is not editable.
TEST (MapComboBox, OnlyButtonOneInTheHuiModeIsNotEditable)
{
    for (int mode = 0; mode <= 10; ++mode)
        for (int id = 0; id <= 43; ++id)
            EXPECT_EQ (MapComboBox::isItemEditable (CtMode (mode), id), ! (mode == 5 && id == 1)) << mode << ' ' << id;
}
