// The editor page's command buttons and keys.

#include "editor/ContentComponent.h"

#include "common/gui/FileChoosing.h"
#include "editor/CurrentModel.h"
#include "editor/DeviceSelectComponent.h"
#include "editor/EditorPorts.h"
#include "model/Varnel.h"
#include "upgrader/ProductTable.h"
#include "upgrader/wizard/ChoiceDialog.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

namespace
{
    constexpr const char* mappingPattern = "*.plix";
    constexpr const char* mappingExtension = ".plix";

    /** The letter of a key, whatever case and modifiers it arrived with. */
    juce::juce_wchar upperCaseKey (const juce::KeyPress& key)
    {
        return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    }

    /** The file a save writes: the name chosen, with the extension added when it has none, so
        that "Load File" finds the file again. */
    juce::File mappingFileFor (const juce::File& chosen)
    {
        return chosen.hasFileExtension (mappingExtension) ? chosen
                                                          : chosen.getSiblingFile (chosen.getFileName() + mappingExtension);
    }

    /** Asks once, about the file a save will write, when one is there to replace; true when the
        save may go on. A folder is not asked about: it is never replaced, and the save fails.
        The box belongs to `owner`'s window: it shows right after the chooser has closed, when
        no window is active for it to take as its owner. */
    bool mayReplace (const juce::File& file, juce::Component& owner)
    {
        if (! file.exists() || file.isDirectory())
            return true;

        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                                   "File already exists",
                                                   "There's already a file called: " + file.getFullPathName()
                                                       + "\n\nAre you sure you want to overwrite it?",
                                                   "Overwrite", "Cancel", &owner);
    }

    /** A failed load or save says why, in a box like the one "Send Data" shows, that belongs to
        `owner`'s window as the question above does. */
    void showIfFailed (const juce::Result& result, const juce::String& title, juce::Component& owner)
    {
        if (result.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, result.getErrorMessage(),
                                                    {}, &owner);
    }
}

void ContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &connectButton)
        runDialogCommand ([this] { connect(); });
    else if (button == &sendButton)
        sendData();
    else if (button == &loadButton)
        runDialogCommand ([this] { loadFile(); });
    else if (button == &saveButton)
        runDialogCommand ([this] { saveFile(); });
    else if (button == &firmwareButton)
        runDialogCommand ([this] { launchFirmwareUpgrade(); });
    else if (auto* control = dynamic_cast<MappableButton*> (button))
        selectControl (*control);
}

void ContentComponent::runDialogCommand (const std::function<void()>& command)
{
    // A dialog that closes ends its modal state, so the page takes clicks again, a moment
    // before its loop returns: a click in between would start a second dialog inside it.
    if (dialogRunning)
        return;

    const juce::ScopedValueSetter<bool> running (dialogRunning, true);
    command();
}

//==============================================================================
void ContentComponent::chooseDefaultPort()
{
    if (selectedDeviceName.isEmpty())
        selectedDeviceName = firstSupportedPortName (isEditorProductId);
}

void ContentComponent::followPortModel()
{
    const auto pid = portNameToProductId (selectedDeviceName).value();

    if (! isEditorProductId (pid))
        return;

    if (auto* model = Varnel::getInstance())
        model->setProductId (pid);

    selectModelIndex (modelIndexFromProductId (pid));
}

void ContentComponent::connect()
{
    chooseDefaultPort();

    DeviceSelectComponent content;

    if (velk::runChoiceDialog (content, "Select your device", this) > 0)
        if (auto* model = Varnel::getInstance())
            model->setOutputDeviceName (content.getChosenName());

    followPortModel();
}

void ContentComponent::sendData()
{
    if (selectedDeviceName.isEmpty())
    {
        chooseDefaultPort();
        followPortModel();
    }

    auto* model = Varnel::getInstance();

    if (model == nullptr)
        return;

    model->setOutputDeviceName (selectedDeviceName);
    const auto result = model->sendToDevice();

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Send Mapping",
                                            result.failed() ? result.getErrorMessage() : juce::String ("Done!"));
}

void ContentComponent::loadFile()
{
    const auto chosen = chooseFileToOpen ("Load Mapping", {}, mappingPattern);

    if (chosen == juce::File())
        return;

    auto* model = Varnel::getInstance();

    if (model == nullptr)
        return;

    // After a failed load too, the page shows whatever the mapping now is.
    const auto result = model->loadMapping (chosen);

    const auto mode = model->getCurrentMapping().getCtMode();
    ctModeBox.setSelectedItemIndex (juce::isPositiveAndBelow ((int) mode, ctModeBox.getNumItems()) ? (int) mode : -1,
                                    juce::dontSendNotification);

    // A file can leave a product id that is no model (0 when none was set since start):
    // the first model is then shown and becomes the product.
    auto pid = model->getProductId();

    if (! isEditorProductId (pid))
    {
        pid = productIdFromModelIndex (0);
        model->setProductId (pid);
    }

    selectModelIndex (modelIndexFromProductId (pid));
    refreshMappings();

    showIfFailed (result, "Load Mapping", *this);
}

void ContentComponent::saveFile()
{
    const auto chosen = chooseFileToSave ("Save Mapping", {}, mappingPattern);

    if (chosen == juce::File())
        return;

    const auto file = mappingFileFor (chosen);

    if (! mayReplace (file, *this))
        return;

    if (auto* model = Varnel::getInstance())
        showIfFailed (model->saveMapping (file), "Save Mapping", *this);
}

void ContentComponent::launchFirmwareUpgrade()
{
    // The wizard is modal; its result is not needed here.
    if (auto* model = Varnel::getInstance())
        velk::runFirmwareUpgrader (model->getProductId(), this, true, true);
}

//==============================================================================
bool ContentComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mapping = currentMapping();

    if (upperCaseKey (key) == 'R')
    {
        if (mapping.isValid())
        {
            auto copy = mapping;
            copy.reset();
        }

        refreshMappings();
    }
    else if (upperCaseKey (key) == 'T')
    {
        runDialogCommand ([]
        {
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, {},
                                               juce::String ((int) juce::SystemStats::getOperatingSystemType() - 256));
        });
    }
    else if (key.getKeyCode() == juce::KeyPress::F1Key)
    {
        showAbout();
    }

    return juce::Component::keyPressed (key);
}
