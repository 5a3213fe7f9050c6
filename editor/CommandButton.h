#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A command button of the editor page ("Save File", "Connect", ...). The type itself is the
    point: the page listens to every child of this type. */
class CommandButton final : public juce::TextButton
{
public:
    CommandButton() : juce::TextButton (juce::String()) {}
    ~CommandButton() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandButton)
};
