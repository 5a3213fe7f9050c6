#pragma once

#include "app/MainApp.h"

/** The one window: native title bar, minimise and close buttons, not resizable, sized to the
    editor page and centred on the screen. */
class MainApp::MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title);

    void mouseMove (const juce::MouseEvent&) override {}
    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    /** A menu model with no menus; the window never shows it. */
    class MenuBar final : public juce::MenuBarModel
    {
    public:
        juce::StringArray getMenuBarNames() override                     { return {}; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
        void menuItemSelected (int, int) override                         {}
    };

private:
    MenuBar menuBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
