#include "MainWindowFixture.h"

#include "editor/ContentComponent.h"
#include "editor/EditorPorts.h"
#include "model/NameTables.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

void MainWindowFixture::SetUp()
{
    if (! windowManager::isRunning())
        GTEST_SKIP() << "needs a window manager on the display: run it through with-window-manager.sh";

    ModelFixture::SetUp();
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
    return window.isVisible() && window.isOnDesktop() && windowManager::manages (windowManager::windowOf (window));
}

juce::Rectangle<int> MainWindowFixture::placeOnScreen (juce::Component& component)
{
    auto& window = *component.getTopLevelComponent();
    const auto client = windowManager::clientArea (windowManager::windowOf (window));
    return window.getLocalArea (&component, component.getLocalBounds()) + client.getPosition();
}
