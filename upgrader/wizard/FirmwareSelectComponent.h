#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace velk
{

/** Dialog content for choosing one entry of the firmware catalogue: one item per entry, shown as
    its name, " V" and its version. In auto mode it confirms the first entry by itself.
*/
class FirmwareSelectComponent final : public juce::Component,
                                      public juce::Button::Listener,
                                      public juce::ComboBox::Listener
{
public:
    explicit FirmwareSelectComponent (juce::ValueTree firmwareList);
    ~FirmwareSelectComponent() override;

    /** The download address of the chosen entry; empty when none is chosen or its "fw" is unsafe. */
    juce::URL getSelectedFirmwareUrl() const;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

private:
    juce::ComboBox firmwareBox { {} };
    juce::TextButton cancelButton, okButton;
    juce::ValueTree firmwares;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareSelectComponent)
};

} // namespace velk
