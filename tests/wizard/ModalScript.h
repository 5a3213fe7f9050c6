#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

/** Plays the user in front of modal windows: a timer that, step by step, waits until the topmost
    modal component is the expected one and then acts on it (clicks a button, reads a box). It
    keeps running inside nested modal loops, so it can answer the boxes that a step opens.
*/
class ModalScript final : private juce::Timer
{
public:
    /** Called with the topmost modal component on each tick until it returns true. */
    using Step = std::function<bool (juce::Component& top)>;

    ModalScript();
    ~ModalScript() override;

    ModalScript& then (Step step);

    /** Waits for an alert box, notes it in `boxes` as "title|text" and clicks the button. */
    ModalScript& answerBox (const juce::String& buttonText = "OK");

    /** Waits for a dialog window with this title and clicks a button of its content. */
    ModalScript& clickInDialog (const juce::String& title, const juce::String& buttonText);

    /** A step that answers JUCE's file dialog with "Cancel". */
    static Step cancelFileChooser();

    /** Waits for a window with this title on top and runs the action on it. */
    ModalScript& onWindow (const juce::String& title, std::function<void (juce::Component&)> action);

    bool isDone() const noexcept               { return steps.empty(); }

    /** Set when the script gave up waiting and closed the modal windows, so a test fails
        instead of hanging; it then says on standard error which step waited for what. */
    bool timedOut() const noexcept             { return gaveUp; }

    /** Far beyond the time any step takes in a sanitizer build on a busy machine. */
    static constexpr int patienceMs = 120000;

    /** The boxes met so far, as "title|text". */
    juce::StringArray boxes;

    static juce::Component* topModal();

    /** The first component of the type at or below `root`, depth first. */
    template <typename ComponentType>
    static ComponentType* findDescendant (juce::Component& root)
    {
        if (auto* found = dynamic_cast<ComponentType*> (&root))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = findDescendant<ComponentType> (*child))
                return found;

        return nullptr;
    }
    static juce::Button* findButton (juce::Component& root, const juce::String& text);
    static juce::String describeBox (juce::AlertWindow& box);

private:
    void timerCallback() override;

    std::deque<Step> steps;
    int stepsDone = 0;
    juce::uint32 lastProgress = juce::Time::getMillisecondCounter();
    bool gaveUp = false;
};
