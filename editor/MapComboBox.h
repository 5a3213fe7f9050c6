#pragma once

#include "model/Controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MappableButton;

/** A combo box of the editor page that keeps one integer behind each item (the item values).
    Whoever fills the box appends one value per item it adds and empties the list whenever it
    clears the items; a box whose items need no values keeps the list empty. */
class MapComboBox final : public juce::ComboBox
{
public:
    MapComboBox();
    ~MapComboBox() override;

    /** The item values, for the filler to empty and append to. */
    juce::Array<int>& getItemValues() noexcept { return itemValues; }

    /** The value behind the selected item; 0 with no selection or beyond the list. */
    int getSelectedValue() const;

    /** Fills the box with the numbered choices of the button's control in the current mode and
        selects the control's current value (none when no choice carries it). */
    void fillForButton (const MappableButton& button);

    /** False only for control 1 in the Pro Tools (HUI) mode. */
    static bool isItemEditable (CtMode mode, int controlId) noexcept;

private:
    juce::Array<int> itemValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapComboBox)
};
