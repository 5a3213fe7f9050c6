#pragma once

#include "common/gui/OwnedDialogWindow.h"

namespace velk
{

class FirmwareUpgradeComponent;

/** The wizard's modal dialog window. Its close button asks the wizard (which may refuse), and a
    close the wizard asks for is held back until the outermost running step has returned, so the
    wizard is never deleted inside one of its steps' nested message loops. The window owns the
    wizard and is itself owned by whoever runs it, never deleted from inside a message. It
    stays above the window it is centred around.
*/
class WizardWindow final : public OwnedDialogWindow
{
public:
    WizardWindow (const juce::String& title, std::unique_ptr<FirmwareUpgradeComponent> wizard,
                  juce::Component* componentToCentreAround);
    ~WizardWindow() override;

    /** The close button and the window manager's close request go to the wizard. */
    void closeButtonPressed() override;

    /** Hands the wizard the keys that did not pass through it on their way up: with the focus
        on the window itself or nowhere (at opening, or after a busy step disabled the focused
        button) they would otherwise never reach it. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Ends the modal loop with 0 now, or when the running steps have returned. */
    void requestDismiss();

    /** Marks a step (or any nested modal stretch) as running for its lifetime. */
    class ScopedStep final
    {
    public:
        explicit ScopedStep (juce::Component& content);
        ~ScopedStep();

    private:
        juce::Component::SafePointer<WizardWindow> window;

        JUCE_DECLARE_NON_COPYABLE (ScopedStep)
    };

    bool isStepRunning() const noexcept      { return runningSteps > 0; }
    bool isDismissPending() const noexcept   { return dismissPending; }
    /** How many outermost steps have returned since the window opened. */
    int getFinishedSteps() const noexcept    { return finishedSteps; }

private:
    void dismiss();

    int runningSteps = 0, finishedSteps = 0;
    bool dismissPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WizardWindow)
};

} // namespace velk
