#pragma once

#include "model/ControllerImage.h"
#include "model/SettingsStorage.h"
#include "model/Varnel.h"

#include <gtest/gtest.h>

/** Starts the model as the application does (its first document creates it) with the
    settings in a temporary folder. The model is never created twice in one process, so a
    test that uses it needs a process of its own; ctest runs every test alone, and a
    second such test in one process is skipped. */
class ModelFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Deletes the model now; its deletion writes the settings. */
    void deleteModel();

    Varnel& model() { return *Varnel::getInstance(); }

    juce::TemporaryFile tempFolder;
    juce::File commonFolder, userFolder;
    std::unique_ptr<SettingsStorage::ScopedFolders> folders;
    std::unique_ptr<MappingDocument> appDocument;
};

/** The image bytes and the model state that a failed load must leave alone. */
struct ModelSnapshot
{
    std::array<Byte, payloadSize> payload;
    std::array<Byte, headerSize> header;
    juce::ValueTree modes;   // a deep copy
    int productId;

    static ModelSnapshot take (const Varnel& model);
    bool operator== (const ModelSnapshot& other) const;
};

/** Reads the "modes" value written to a settings file, or nullptr. */
std::unique_ptr<juce::XmlElement> readStoredModes (const juce::File& settingsFile);
