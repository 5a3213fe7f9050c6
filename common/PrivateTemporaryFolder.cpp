#include "common/PrivateTemporaryFolder.h"

#include <cstdlib>

PrivateTemporaryFolder::PrivateTemporaryFolder()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvane-plix-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);
}

PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    if (folder != juce::File())
        folder.deleteRecursively();
}

juce::File PrivateTemporaryFolder::getChildFile (const juce::String& name) const
{
    return folder != juce::File() ? folder.getChildFile (name) : juce::File();
}
