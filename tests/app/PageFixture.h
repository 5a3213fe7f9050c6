#pragma once

#include "BinaryData.h"
#include "DialogDriver.h"
#include "editor/ContentComponent.h"
#include "editor/EditorPorts.h"
#include "model/NameTables.h"
#include "support/ModelFixture.h"
#include "support/SimulatedMidi.h"

/** The model as the application starts it, simulated MIDI ports, and the editor page built
    on them (by `makePage`, so that a test can add ports first). */
class PageFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        fillProgramAndPitchBendNames();
        selectedDeviceName = {};
    }

    void TearDown() override
    {
        pageHolder.reset();
        selectedDeviceName = {};
        ModelFixture::TearDown();
    }

    ContentComponent& makePage()
    {
        pageHolder = std::make_unique<ContentComponent>();
        return *pageHolder;
    }

    /** The page's children in the order the page adds them. */
    enum Child { mixer, modelBox, controlModeLabel, ctModeBox, messageLabel, messageBox, channelLabel, channelBox,
                 msgTypeLabel, msgTypeBox, fifthLabel, fifthBox, saveButton, loadButton, sendButton,
                 firmwareButton, connectButton };

    template <typename T = juce::Component>
    T& child (Child which) const
    {
        auto* c = dynamic_cast<T*> (pageHolder->getChildComponent ((int) which));
        jassert (c != nullptr);
        return *c;
    }

    MapComboBox& box (Child which) const     { return child<MapComboBox> (which); }
    juce::Label& label (Child which) const   { return child<juce::Label> (which); }
    MixerSection& mixerSection() const       { return child<MixerSection> (mixer); }

    /** The controls a user can select on the panel. */
    static std::vector<int> selectableIds()
    {
        std::vector<int> ids;

        for (int id = 1; id <= 17; ++id)
            ids.push_back (id);

        for (int id : { 20, 31, 32, 33, 34, 35 })
            ids.push_back (id);

        return ids;
    }

    MappableButton* control (int id) const
    {
        for (auto* c : mixerSection().getChildren())
            if (auto* button = dynamic_cast<MappableButton*> (c))
                if (button->getId() == id)
                    return button;

        return nullptr;
    }

    /** Selects a control as a click on it does. */
    MappableButton& select (int id)
    {
        auto* button = control (id);
        jassert (button != nullptr);
        pageHolder->buttonClicked (button);
        return *button;
    }

    /** Picks an item as the user does (item id = index + 1). */
    void choose (Child which, int index)
    {
        dynamic_cast<juce::ComboBox&> (child (which)).setSelectedId (index + 1, juce::sendNotificationSync);
    }

    /** A mouse event over the component at the position, as a move or a click delivers it. */
    static juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, position, now, 1, false };
    }

    static void dispatch (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Presses a command button as the user does and runs the loop until its work is done. */
    static void press (juce::Button& button)
    {
        button.triggerClick();
        dispatch (100);
    }

    /** The text of the alert box on top of the modal stack, then closes it with its button. */
    static juce::String takeAlertText (int timeoutMs = 3000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
            {
                const auto text = alert->getDescription();
                findDescendant<juce::TextButton> (*alert)->triggerClick();
                dispatch();
                return text;
            }

            dispatch (20);
        }

        return "<no box>";
    }

    SimulatedMidiSystem midi;
    std::unique_ptr<ContentComponent> pageHolder;
};
