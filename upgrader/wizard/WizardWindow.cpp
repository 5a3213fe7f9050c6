/*
 * Hosts the upgrade wizard in a modal dialog and holds back closing while steps run. ScopedStep
 * objects count running steps on the window found above the content. requestDismiss either
 * dismisses at once or sets dismissPending, and the last ScopedStep to end then dismisses. The
 * close button goes to the wizard, which decides whether to ask for the dismiss.
 */
#include "upgrader/wizard/WizardWindow.h"

#include "upgrader/wizard/FirmwareUpgradeComponent.h"

namespace velk
{

namespace
{
    OwnedDialogWindow::Options wizardWindowOptions (const juce::String& title, juce::Component* componentToCentreAround)
    {
        OwnedDialogWindow::Options options;
        options.title = title;
        options.centreAround = componentToCentreAround;
        // Escape does not close the window by itself; the wizard receives keys through keyPressed
        // below.
        options.escapeKeyCloses = false;
        return options;
    }
}

WizardWindow::WizardWindow (const juce::String& title, std::unique_ptr<FirmwareUpgradeComponent> wizard,
                            juce::Component* componentToCentreAround)
    : OwnedDialogWindow (wizardWindowOptions (title, componentToCentreAround), wizard.release(), true)
{
}

WizardWindow::~WizardWindow()
{
    // The wizard's destructor still finds its window (it tells units to leave upgrade mode).
    clearContentComponent();
}

void WizardWindow::closeButtonPressed()
{
    // Without a wizard as content nothing can refuse the close, so it goes straight to
    // requestDismiss.
    if (auto* wizard = dynamic_cast<FirmwareUpgradeComponent*> (getContentComponent()))
        wizard->userTriedToCloseWindow();
    else
        requestDismiss();
}

bool WizardWindow::keyPressed (const juce::KeyPress& key)
{
    if (OwnedDialogWindow::keyPressed (key))
        return true;

    auto* content = getContentComponent();
    auto* focused = getCurrentlyFocusedComponent();

    // A key from inside the content has already passed through it on the way up; handing it over
    // again would deliver it twice.
    if (content == nullptr || focused == content || content->isParentOf (focused))
        return false;

    return content->keyPressed (key);
}

void WizardWindow::requestDismiss()
{
    // With runningSteps at 1, this only sets dismissPending, and ~ScopedStep dismisses once the
    // count falls to 0.
    if (runningSteps > 0)
        dismissPending = true;
    else
        dismiss();
}

void WizardWindow::dismiss()
{
    dismissPending = false;
    exitModalState (0);
    setVisible (false);
}

WizardWindow::ScopedStep::ScopedStep (juce::Component& content)
    : window (content.findParentComponentOfClass<WizardWindow>())
{
    // With no WizardWindow above the content, nothing is counted and the destructor does nothing.
    if (window != nullptr)
        ++window->runningSteps;
}

WizardWindow::ScopedStep::~ScopedStep()
{
    if (window == nullptr)
        return;

    // With nested scopes, only the outermost end, bringing the count back to 0, counts as finished
    // and may dismiss.
    if (--window->runningSteps > 0)
        return;

    ++window->finishedSteps;

    if (window->dismissPending)
        window->dismiss();
}

} // namespace velk
