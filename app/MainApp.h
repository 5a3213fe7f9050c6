#pragma once

#include "app/InstanceLink.h"
#include "app/InstanceLock.h"
#include "common/gui/OwnedBoxLookAndFeel.h"
#include "model/MappingDocument.h"
#include "model/SettingsStorage.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The application: one instance per user, one main window with the editor page.
    Quitting never asks: the close button, Escape and the system's request end the program.
*/
class MainApp final : public juce::JUCEApplication
{
public:
    MainApp();
    ~MainApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The environment variable that places the settings folder for one run. */
    static constexpr const char* settingsFolderVariable = "ORVANE_PLIX_SETTINGS_DIR";

    /** The environment variable that sets the firmware catalogue's base address for one run. */
    static constexpr const char* catalogueAddressVariable = "ORVANE_PLIX_CATALOGUE_URL";

    class MainWindow;

private:
    void createModel();

    /** Present while the settings folder is placed by `settingsFolderVariable`. */
    std::unique_ptr<SettingsStorage::ScopedFolders> settingsFolders;
    /** The user's single-instance lock, held from the start until the settings are written. */
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<InstanceLink> instanceLink;

    /** The default look: every box stays above the window that opened it. */
    OwnedBoxLookAndFeel lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    /** A default mapping document; building it creates the model. Nothing reads it. */
    std::unique_ptr<MappingDocument> model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainApp)
};
