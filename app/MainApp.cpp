#include "app/MainApp.h"

#include "app/MainWindow.h"
#include "common/MidiPorts.h"
#include "common/ProgramIdentity.h"
#include "model/NameTables.h"
#include "model/Varnel.h"
#include "upgrader/FirmwareCatalogue.h"

#include <iostream>

namespace
{
    /** The folder named by the variable, when it names an absolute path. */
    juce::File settingsFolderFromEnvironment()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable (MainApp::settingsFolderVariable, {});
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** Takes the catalogue's base address from the variable when it names an http or https address. */
    void useCatalogueAddressFromEnvironment()
    {
        const auto address = juce::SystemStats::getEnvironmentVariable (MainApp::catalogueAddressVariable, {}).trim();

        if (address.isEmpty())
            return;

        if (isCatalogueAddress (address))
            setCatalogueBaseAddress (address);
        else
            std::cerr << MainApp::catalogueAddressVariable << " is not an http or https address and is ignored: "
                      << address << std::endl;
    }
}

MainApp::MainApp()
{
    // Placed before anything can create the model, so that a process that stops at start
    // writes its settings there too.
    const auto folder = settingsFolderFromEnvironment();

    if (folder != juce::File())
        settingsFolders = std::make_unique<SettingsStorage::ScopedFolders> (folder, folder.getChildFile ("user"));

    useCatalogueAddressFromEnvironment();
}

MainApp::~MainApp() = default;

const juce::String MainApp::getApplicationName()    { return ProgramIdentity::name; }
const juce::String MainApp::getApplicationVersion() { return juce::String ("V") + ProgramIdentity::version; }
bool MainApp::moreThanOneInstanceAllowed()          { return false; }

void MainApp::initialise (const juce::String&)
{
    // JUCE has taken the single-instance lock before calling this, and skips this call when
    // another instance holds it. Its check must run only once: a second one would drop and
    // take the lock again, leaving a moment in which another process could take it.
    startedAsMainInstance = true;
    instanceLink = std::make_unique<InstanceLink> ([this] { anotherInstanceStarted ({}); });

    fillProgramAndPitchBendNames();
    createModel();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
}

void MainApp::createModel()
{
    // The command line and the port lists are read and not used.
    juce::ignoreUnused (getCommandLineParameters(), midiPorts().getInputNames(), midiPorts().getOutputNames());

    model = std::make_unique<MappingDocument>();

    if (auto* varnel = Varnel::getInstance())
        varnel->initialise();
}

void MainApp::shutdown()
{
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    instanceLink = nullptr;

    // A process that stopped at start because another instance runs asks that one to come
    // to the front, since JUCE cannot tell it on this platform.
    if (! startedAsMainInstance)
        InstanceLink::askRunningInstanceToRaise();

    if (Varnel::getInstance() != nullptr)
        Varnel::deleteInstance();
}

void MainApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->setMinimised (false);
        mainWindow->toFront (true);
    }
}

void MainApp::systemRequestedQuit()
{
    quit();
}
