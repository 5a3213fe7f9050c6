/*
 * Pairs each combo item with an integer value; fillForButton lists the current mode's items for a
 * button's group and disables the box for control 1 in the HUI mode.
 */
#include "editor/MapComboBox.h"

#include "editor/CurrentModel.h"
#include "editor/MappableButton.h"
#include "model/ChoiceLists.h"

MapComboBox::MapComboBox()
    : juce::ComboBox (juce::String())
{
}

MapComboBox::~MapComboBox() = default;

int MapComboBox::getSelectedValue() const
{
    const auto index = getSelectedItemIndex();
    return juce::isPositiveAndBelow (index, itemValues.size()) ? itemValues.getUnchecked (index) : 0;
}

bool MapComboBox::isItemEditable (CtMode mode, int controlId) noexcept
{
    return ! (mode.isHui() && controlId == 1);
}

void MapComboBox::fillForButton (const MappableButton& button)
{
    const auto mode = currentCtMode();
    const auto group = button.getGroup();
    const auto id = button.getId();

    clear (juce::dontSendNotification);
    itemValues.clearQuick();

    const auto count = itemCount (mode, group);

    for (int i = 0; i < count; ++i)
    {
        addItem (juce::String (i) + ") " + itemName (mode, group, i), i + 1);
        // Values are added in item order, so item index i reads itemValues[i] in getSelectedValue.
        itemValues.add (itemValue (mode, group, i));
    }

    setEnabled (isItemEditable (mode, id));
    setSelectedItemIndex (itemIndexOfValue (mode, group, button.getValue()), juce::dontSendNotification);
}
