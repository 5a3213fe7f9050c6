#pragma once

#include "editor/MappableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

/** The picture of the controller's front panel: one `MappableButton` per control the editor can
    show, the labels that name them and the pictures of the model, the jog wheel and a monitor
    knob, all at fixed positions. It draws nothing itself; the page paints the panel beneath it.

    The editor page listens to the buttons too and owns the selection; it finds the buttons
    through the child list and replaces the model picture through `modelPicture`.
*/
class MixerSection final : public juce::Component,
                           public juce::Button::Listener
{
public:
    MixerSection();
    ~MixerSection() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Binds every button to its control's node in the model's current mapping, with its
        group and colours. Called again after every change of the current mapping. */
    void initButtonMappings();

    /** The mappable buttons in creation order (29 of them). */
    const std::vector<MappableButton*>& getMappableButtons() const noexcept { return buttons; }

    /** The picture of the chosen controller model, which the editor page replaces. */
    std::unique_ptr<juce::ImageComponent> modelPicture;

    static constexpr int numChildren = 57;
    static constexpr int numPictures = 12;

private:
    std::array<juce::Image, numPictures> pictures;

    /** The children other than `modelPicture`, each owned here. */
    std::vector<std::unique_ptr<juce::Component>> ownedChildren;
    /** Every child in creation order, for the layout. */
    std::vector<juce::Component*> children;
    std::vector<MappableButton*> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerSection)
};
