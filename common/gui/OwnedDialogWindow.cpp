#include "common/gui/OwnedDialogWindow.h"

#include "common/gui/WindowOwner.h"

namespace
{
    float scaleAround (const juce::Component* component)
    {
        return component != nullptr ? juce::Component::getApproximateScaleFactorForComponent (component) : 1.0f;
    }

    juce::Component* ownerOf (const OwnedDialogWindow::Options& options)
    {
        if (options.owner != nullptr)
            return options.owner;

        return options.centreAround != nullptr ? options.centreAround : windowOpeningNow();
    }
}

OwnedDialogWindow::OwnedDialogWindow (const Options& options, juce::Component* content, bool ownsContent)
    : BringsGroupToFront (options.title, options.background, options.escapeKeyCloses, false, scaleAround (options.centreAround))
{
    // The title bar is chosen before the content is set: the window takes the content's size
    // plus the frame it has at that moment, and a later switch to the native title bar would
    // hand JUCE's frame over to the content.
    setUsingNativeTitleBar (options.nativeTitleBar);

    if (ownsContent)
        setContentOwned (content, true);
    else
        setContentNonOwned (content, true);

    centreAroundComponent (options.centreAround, getWidth(), getHeight());
    setResizable (false, false);

    addToDesktop();
    keepAboveOwner (*this, ownerOf (options));
}

OwnedDialogWindow::~OwnedDialogWindow() = default;

void OwnedDialogWindow::closeButtonPressed()
{
    setVisible (false);
}

int OwnedDialogWindow::runModal (const Options& options, juce::Component& content)
{
    OwnedDialogWindow window (options, &content, false);
    return window.runModalLoop();
}

void OwnedDialogWindow::launchAsync (const Options& options, std::unique_ptr<juce::Component> content)
{
    // The modal manager deletes the window when its modal state ends.
    auto* window = new OwnedDialogWindow (options, content.release(), true);
    window->enterModalState (true, nullptr, true);
}
