/*
 * Implements the timer-driven script. Every 15 ms the timer hands the front step the topmost modal
 * component and drops the step once it returns true; on false the step stays first and is tried
 * again. Because JUCE timers keep firing inside nested modal loops, a step can run while the code
 * under test is blocked in a dialog. Once patienceMs passes without a completed step, it reports
 * the waiting step on standard error, drops the rest and exits every modal component with result
 * 0.
 */
#include "ModalScript.h"

#include <iostream>
#include <typeinfo>

ModalScript::ModalScript()
{
    // A 15 ms tick keeps tests quick while leaving time for each modal loop to show its window.
    startTimer (15);
}

ModalScript::~ModalScript()
{
    stopTimer();
}

ModalScript& ModalScript::then (Step step)
{
    steps.push_back (std::move (step));
    return *this;
}

juce::Component* ModalScript::topModal()
{
    // Index 0 is the most recently entered modal component, the one that takes the input; nullptr
    // when none is modal.
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

juce::Button* ModalScript::findButton (juce::Component& root, const juce::String& text)
{
    // Depth first, root before its children. Only a visible button whose text matches exactly
    // counts, so a hidden button with the same caption is skipped.
    if (auto* button = dynamic_cast<juce::Button*> (&root))
        if (button->getButtonText() == text && button->isVisible())
            return button;

    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;

    return nullptr;
}

juce::String ModalScript::describeBox (juce::AlertWindow& box)
{
    // Drops as many leading characters of the description as "name. " has. For example, name
    // "Error" with description "Error. Disk full" gives "Error|Disk full".
    const auto prefix = box.getName() + ". ";
    return box.getName() + "|" + box.getDescription().substring (prefix.length());
}

ModalScript::Step ModalScript::cancelFileChooser()
{
    return [] (juce::Component& top)
    {
        // Cancel is pressed only when a file browser lies inside the top window, so a Cancel
        // button of some other dialog is never pressed here.
        auto* cancel = findDescendant<juce::FileBrowserComponent> (top) != nullptr ? findButton (top, "Cancel") : nullptr;

        if (cancel == nullptr)
            return false;

        cancel->triggerClick();
        return true;
    };
}

ModalScript& ModalScript::answerBox (const juce::String& buttonText)
{
    return then ([this, buttonText] (juce::Component& top)
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (&top);

        if (box == nullptr)
            return false;

        auto* button = findButton (*box, buttonText);

        if (button == nullptr)
            return false;

        // Recorded before the click, because the click can end the box's modal state and take the
        // box down.
        boxes.add (describeBox (*box));
        button->triggerClick();
        return true;
    });
}

ModalScript& ModalScript::clickInDialog (const juce::String& title, const juce::String& buttonText)
{
    return then ([title, buttonText] (juce::Component& top)
    {
        // The title must match exactly, and a disabled button makes the step wait instead of
        // clicking nothing.
        if (dynamic_cast<juce::DialogWindow*> (&top) == nullptr || top.getName() != title)
            return false;

        auto* button = findButton (top, buttonText);

        if (button == nullptr || ! button->isEnabled())
            return false;

        button->triggerClick();
        return true;
    });
}

ModalScript& ModalScript::onWindow (const juce::String& title, std::function<void (juce::Component&)> action)
{
    return then ([title, action] (juce::Component& top)
    {
        // A prefix match, so a title that has a status appended to it still matches.
        if (! top.getName().startsWith (title))
            return false;

        action (top);
        return true;
    });
}

void ModalScript::timerCallback()
{
    if (steps.empty())
        return;

    if (auto* top = topModal())
    {
        // Taken off first: a step may run a nested loop in which the following steps must act.
        auto step = std::move (steps.front());
        steps.pop_front();

        if (! step (*top))
        {
            // Put back at the front, so the order of the steps is kept for the next tick.
            steps.push_front (std::move (step));
        }
        else
        {
            ++stepsDone;
            // Only a finished step restarts the patience clock, so a step that keeps returning
            // false eventually times out.
            lastProgress = juce::Time::getMillisecondCounter();
        }
    }

    // Both counters are unsigned milliseconds, so the difference stays right across a counter
    // wraparound. With no steps left, the script never gives up.
    if (! steps.empty() && juce::Time::getMillisecondCounter() - lastProgress > (juce::uint32) patienceMs)
    {
        // What was on top while the step waited, for the failure's reader.
        auto* waitedOn = topModal();
        std::cerr << "The script gave up at step " << stepsDone + 1 << " of " << stepsDone + (int) steps.size() << ", after "
                  << patienceMs / 1000 << " s with "
                  << (waitedOn == nullptr ? juce::String ("no modal window")
                                          : typeid (*waitedOn).name() + juce::String (" \"") + waitedOn->getName() + "\"")
                  << " on top" << std::endl;

        gaveUp = true;
        // Cleared first, so the modal loops unwound below return without steps acting again. Each
        // exitModalState(0) ends the innermost loop, which lets a blocked test go on and fail
        // instead of hanging.
        steps.clear();

        while (auto* top = topModal())
            top->exitModalState (0);
    }
}
