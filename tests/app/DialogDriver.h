#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Drives a modal dialog from the message loop that the dialog itself runs: after a short
    delay it hands the topmost modal component to the action. */
inline void whenModalAppears (std::function<void (juce::Component&)> action, int delayMs = 50)
{
    juce::Timer::callAfterDelay (delayMs, [action = std::move (action), delayMs]() mutable
    {
        if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            action (*modal);
        else
            whenModalAppears (std::move (action), delayMs);
    });
}

/** The first descendant of the given type for which the predicate holds. */
template <typename ComponentType>
ComponentType* findDescendant (juce::Component& root, std::function<bool (ComponentType&)> predicate = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            if (predicate == nullptr || predicate (*typed))
                return typed;

        if (auto* found = findDescendant<ComponentType> (*child, predicate))
            return found;
    }

    return nullptr;
}

/** Clicks the text button of the given text inside the component; false when there is none. */
inline bool clickButton (juce::Component& root, const juce::String& text)
{
    if (auto* button = findDescendant<juce::TextButton> (root, [&text] (juce::TextButton& b) { return b.getButtonText() == text; }))
    {
        button->triggerClick();
        return true;
    }

    return false;
}

/** Answers the next file dialog with this file, typed into its name box, and clicks the button. */
inline void answerFileDialogWith (const juce::File& file, const juce::String& buttonText)
{
    whenModalAppears ([file, buttonText] (juce::Component& modal)
    {
        if (auto* browser = findDescendant<juce::FileBrowserComponent> (modal))
        {
            browser->setFileName (file.getFullPathName());
            clickButton (modal, buttonText);
        }
    });
}
