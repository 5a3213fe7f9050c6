/*
 * Statics are built once, in order: the settings folders in a temporary folder first, then the
 * document that creates the model.
 */
#include "BenchModel.h"

#include "model/SettingsStorage.h"

Varnel& benchmarkModel()
{
    static juce::TemporaryFile settingsFolder;
    static SettingsStorage::ScopedFolders folders (settingsFolder.getFile(), settingsFolder.getFile());
    static MappingDocument appDocument;
    return *Varnel::getInstance();
}
