#include "MainWindowFixture.h"

#include "XServer.h"
#include "editor/ContentComponent.h"
#include "editor/EditorPorts.h"
#include "model/NameTables.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include <gtest/gtest.h>

void MainWindowFixture::SetUp()
{
    if (! windowManager::isRunning())
        GTEST_SKIP() << "needs a window manager on the display: run it through with-window-manager.sh";

    ModelFixture::SetUp();

    // The display as a user finds it: the windows of the test before gone from the manager's
    // list (its process has ended, but the manager may not have heard yet), and the pointer
    // where no window of the program opens.
    ASSERT_TRUE (dispatchUntil ([] { return windowManager::stackingOrder().empty(); }))
        << "windows left on the display: " << (int) windowManager::stackingOrder().size();
    windowManager::movePointerTo ({ 1279, 1023 });

    fillProgramAndPitchBendNames();
    selectedDeviceName = {};

    using Wizard = velk::FirmwareUpgradeComponent;
    Wizard::autoMode = Wizard::repeatMode = Wizard::testMode = Wizard::abortRequested = Wizard::busy = false;

    mainWindow = std::make_unique<MainApp::MainWindow> ("Orvane Plix V1.18");
    ASSERT_TRUE (dispatchUntil ([this] { return isManaged (*mainWindow); }));
}

void MainWindowFixture::TearDown()
{
    mainWindow.reset();
    selectedDeviceName = {};
    ModelFixture::TearDown();
}

ContentComponent& MainWindowFixture::page() const
{
    return *dynamic_cast<ContentComponent*> (mainWindow->getContentComponent());
}

juce::Button& MainWindowFixture::commandButton (const juce::String& text) const
{
    auto* button = ModalScript::findButton (page(), text);
    jassert (button != nullptr);
    return *button;
}

bool MainWindowFixture::dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

bool MainWindowFixture::clickOnVisiblePart (juce::Component& window)
{
    // Clear of the client area's edges, where a frame could still reach.
    const auto point = xServer::visiblePoint (windowManager::windowOf (window), 12);

    if (! point.has_value())
        return false;

    // JUCE counts every press it handles, also one on a window that a modal window blocks.
    auto& desktop = juce::Desktop::getInstance();
    const auto pressesBefore = desktop.getMouseButtonClickCounter();

    windowManager::movePointerTo ({ point->first, point->second }, true);
    EXPECT_TRUE (dispatchUntil ([&] { return desktop.getMouseButtonClickCounter() != pressesBefore; }))
        << "the program never saw the click on \"" << window.getName() << "\"";
    return true;
}

ModalScript::Step MainWindowFixture::closeWizardWhenIdle()
{
    return [] (juce::Component& top)
    {
        auto* wizard = dynamic_cast<velk::WizardWindow*> (&top);

        if (wizard == nullptr || wizard->isStepRunning())
            return false;

        wizard->closeButtonPressed();
        return true;
    };
}

bool MainWindowFixture::isManaged (juce::Component& window)
{
    // Not isShowing(): it asks the X server, and a round trip on JUCE's connection can leave a
    // pointer event unread in its queue until the next event comes.
    const auto id = windowManager::windowOf (window);
    return window.isVisible() && window.isOnDesktop() && windowManager::manages (id) && xServer::isViewable (id);
}

juce::Rectangle<int> MainWindowFixture::placeOnScreen (juce::Component& component)
{
    auto& window = *component.getTopLevelComponent();
    const auto client = windowManager::clientArea (windowManager::windowOf (window));
    return window.getLocalArea (&component, component.getLocalBounds()) + client.getPosition();
}
