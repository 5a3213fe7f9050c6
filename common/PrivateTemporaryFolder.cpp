#include "common/PrivateTemporaryFolder.h"

#include <cstdlib>

namespace
{
    /** TMPDIR when it names an absolute folder that exists; the system's own folder otherwise
        (an empty or relative TMPDIR would put the folder at the root or beside the program, and
        JUCE would take one beginning with "~" for a home folder). */
    juce::File temporaryFolder()
    {
        const auto* variable = std::getenv ("TMPDIR");
        const auto path = variable != nullptr ? juce::String::fromUTF8 (variable) : juce::String();

        if (path.startsWithChar ('/') && juce::File (path).isDirectory())
            return juce::File (path);

        return juce::File ("/tmp");
    }
}

PrivateTemporaryFolder::PrivateTemporaryFolder()
{
    auto pattern = temporaryFolder().getChildFile ("orvane-plix-XXXXXX").getFullPathName().toStdString();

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
