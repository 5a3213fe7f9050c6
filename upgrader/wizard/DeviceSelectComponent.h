#pragma once

#include "upgrader/ProductTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk
{

/** Dialog content for choosing the MIDI port of the unit to upgrade: any usable port (no target
    name) or the port whose name contains the target name (a unit in upgrade mode). It tries to
    preselect the right entry and, in auto mode, confirms a found entry by itself.
*/
class DeviceSelectComponent final : public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::ComboBox::Listener
{
public:
    DeviceSelectComponent (int modelCode, const juce::String& targetName);
    ~DeviceSelectComponent() override;

    juce::String getChosenName() const                 { return chosenName; }
    ProductId getChosenProductId() const;

    /** OK: ends the dialog with 1 when the chosen port passes the check, else does nothing. */
    void acceptSelection();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** How often, and how long apart, the preselection looks for the target. */
    static constexpr int searchAttempts = 3;
    static constexpr int pausesPerAttempt = 3;
    static constexpr int pauseMs = 50;

private:
    /** The entry of `names` to preselect, or -1. */
    int searchEntry (const juce::StringArray& names) const;

    juce::String targetName;
    int modelCode;
    juce::String chosenName;
    int chosenIndex = -1;
    juce::ComboBox deviceBox { {} };
    juce::TextButton cancelButton, okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
};

} // namespace velk
