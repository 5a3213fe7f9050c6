/*
 * Prepares the model for tests with the settings redirected into a temporary folder, and helps
 * read stored modes and snapshot image and model state. SetUp skips every test after the first in
 * a process. TearDown deletes the document before Varnel's instance, then drops the folder
 * redirection and removes the folder.
 */
#include "support/ModelFixture.h"

namespace
{
    // Process-wide and never reset, not even by TearDown.
    bool modelAlreadyUsed = false;
}

void ModelFixture::SetUp()
{
    if (modelAlreadyUsed)
        GTEST_SKIP() << "the model is created once per process: run this test on its own (ctest does)";

    modelAlreadyUsed = true;

    ASSERT_TRUE (tempFolder.getFile().createDirectory());
    commonFolder = tempFolder.getFile().getChildFile ("all-users");
    userFolder = tempFolder.getFile().getChildFile ("user");
    folders = std::make_unique<SettingsStorage::ScopedFolders> (commonFolder, userFolder);

    // Starts each test from a default-constructed controller image.
    controllerImage() = ControllerImage();
    appDocument = std::make_unique<MappingDocument>();
    ASSERT_NE (Varnel::getInstance(), nullptr);
}

void ModelFixture::TearDown()
{
    // Deleting the model writes the settings, so it must happen while folders still redirects them
    // into the temporary folder.
    deleteModel();
    folders.reset();
    tempFolder.getFile().deleteRecursively();
}

void ModelFixture::deleteModel()
{
    appDocument.reset();
    Varnel::deleteInstance();
}

std::unique_ptr<juce::XmlElement> readStoredModes (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile())
        return {};

    // Read with the program's own storage options, so the file is parsed as the program wrote it.
    juce::PropertiesFile file (settingsFile, SettingsStorage::options());
    return file.getXmlValue ("modes");
}

ModelSnapshot ModelSnapshot::take (const Varnel& model)
{
    return { controllerImage().payload(), controllerImage().headerSysex, model.getModes().createCopy(), model.getProductId() };
}

bool ModelSnapshot::operator== (const ModelSnapshot& other) const
{
    return payload == other.payload && header == other.header && modes.isEquivalentTo (other.modes) && productId == other.productId;
}
