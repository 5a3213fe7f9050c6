/*
 * Lists the choosable DAW control modes as numbered items with 1-based ids, selects the model's
 * current mode on construction, and maps the selected item back to a mode through a fixed order
 * table.
 */
#include "editor/CtModeComboBox.h"

#include "editor/CurrentModel.h"

namespace
{
    constexpr CtMode modesInItemOrder[CtMode::numChoosableModes] {
        CtMode::nuendo, CtMode::cubase, CtMode::logic, CtMode::samplitude,
        CtMode::abletonLive, CtMode::proTools, CtMode::userDefined, CtMode::reason
    };
}

CtModeComboBox::CtModeComboBox()
    : juce::ComboBox (juce::String())
{
    for (int m = 0; m < CtMode::numChoosableModes; ++m)
    {
        const auto name = CtMode (m).getDisplayName();

        if (name.isNotEmpty())
            addItem (juce::String::formatted ("%d) ", m + 1) + name, m + 1);
    }

    setSelectedItemIndex (currentCtMode(), juce::dontSendNotification);
}

CtModeComboBox::~CtModeComboBox() = default;

CtMode CtModeComboBox::getSelectedMode() const
{
    const auto index = getSelectedItemIndex();

    // Item index i becomes modesInItemOrder[i]; any index outside the table, not only -1, takes
    // the fallback.
    if (juce::isPositiveAndBelow (index, CtMode::numChoosableModes))
        return modesInItemOrder[index];

    return currentCtMode();
}
