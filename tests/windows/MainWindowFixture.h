#pragma once

#include "WindowManager.h"
#include "app/MainWindow.h"
#include "editor/ContentComponent.h"
#include "support/ModelFixture.h"
#include "support/SimulatedMidi.h"
#include "wizard/ModalScript.h"

#include <functional>

/** The program's main window with the editor page, shown under the window manager, over the
    model as the application starts it and simulated MIDI ports. Tests that find no window
    manager are skipped: the wrapper script with-window-manager.sh provides one.
*/
class MainWindowFixture : public ModelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    ContentComponent& page() const;

    /** The page's command button with this text. */
    juce::Button& commandButton (const juce::String& text) const;

    /** How long a test waits for a state before it counts as never coming: far beyond what
        a sanitizer build takes on a busy machine, reached only when something is wrong. */
    static constexpr int patienceMs = 60000;

    /** How long a test waits for a script it plays to end: the script itself gives up, and
        closes its windows, once it has waited that long for a step. */
    static constexpr int scriptPatienceMs = 4 * ModalScript::patienceMs;

    /** Runs the message loop until the condition holds; false when `timeoutMs` passed first. */
    static bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = patienceMs);

    /** Clicks a part of the window that no other window covers, as the user does, then runs
        the message loop until the program has handled the press. False, with nothing clicked,
        when other windows cover it whole; fails the test when the press never came. */
    static bool clickOnVisiblePart (juce::Component& window);

    /** Where the component is on the screen, with its window where the manager put it (JUCE
        may not have heard of the move yet). */
    static juce::Rectangle<int> placeOnScreen (juce::Component& component);

    /** A step that closes the wizard on top through its close button once its steps have
        returned. */
    static ModalScript::Step closeWizardWhenIdle();

    /** The top-level window is visible, the manager has taken it into its list and the server
        shows it. */
    static bool isManaged (juce::Component& window);

    SimulatedMidiSystem midi;
    std::unique_ptr<MainApp::MainWindow> mainWindow;
};
