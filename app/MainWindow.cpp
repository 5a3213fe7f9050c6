#include "app/MainWindow.h"

#include "editor/ContentComponent.h"

MainApp::MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new ContentComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setResizable (false, false);

    // The window hands the focus to its page when it becomes active, so that the page's keys
    // work from the start and not only after a control was clicked.
    setWantsKeyboardFocus (false);
}

bool MainApp::MainWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        juce::JUCEApplicationBase::quit();
        return true;
    }

    return juce::Component::keyPressed (key);
}

void MainApp::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
