#pragma once

#include "model/Controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The DAW control modes 0 to 7 as "1) Nuendo (MCP)" to "8) Reason (MCP)"; item index i is
    mode i (item id i + 1). Built with the model's current mode selected, without notification. */
class CtModeComboBox final : public juce::ComboBox
{
public:
    CtModeComboBox();
    ~CtModeComboBox() override;

    /** The mode of the selected item. With no item selected: the model's current mode (mode 1,
        Cubase, when there is no model), so that applying it changes nothing. */
    CtMode getSelectedMode() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtModeComboBox)
};
