#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the "Select your device" dialog: the family's MIDI output ports in a box,
    "Connect" and "Cancel". "Connect" remembers the chosen port and closes the dialog with the
    result 1 when the port is one of the family's; "Cancel" closes it without.
*/
class DeviceSelectComponent final : public juce::Component,
                                    private juce::Button::Listener,
                                    private juce::ComboBox::Listener
{
public:
    DeviceSelectComponent();
    ~DeviceSelectComponent() override;

    /** The port name taken by the last "Connect" (the remembered port before that). */
    const juce::String& getChosenName() const noexcept { return chosenName; }

    /** The index of the first item whose text equals the name exactly, else 0. */
    int indexOfName (const juce::String& name) const;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    juce::String chosenName;
    juce::ComboBox portBox;
    juce::TextButton cancelButton;
    juce::TextButton connectButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectComponent)
};
