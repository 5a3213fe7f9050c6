#include "app/InstanceFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Only the user and root can create, rename or remove entries in the folder. */
    bool isClosedToOthers (const juce::File& folder)
    {
        struct stat info {};

        return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISDIR (info.st_mode)
            && (info.st_uid == ::getuid() || info.st_uid == 0)
            && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    }

    /** The named folder inside `parent`, made when missing, when it is a real folder of the
        user's; it is closed to others if it was not. */
    juce::File privateFolderIn (const juce::File& parent, const char* name)
    {
        if (! isClosedToOthers (parent))
            return {};

        const auto folder = parent.getChildFile (name);
        const auto path = folder.getFullPathName().toRawUTF8();
        ::mkdir (path, 0700);

        struct stat info {};

        if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
            return {};

        if ((info.st_mode & 0077) != 0 && ::chmod (path, 0700) != 0)
            return {};

        return folder;
    }

    /** The folder a path names, with every link resolved, so that what was checked is what is used. */
    juce::File resolved (const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path))
            return {};

        char* real = ::realpath (path.toRawUTF8(), nullptr);

        if (real == nullptr)
            return {};

        const juce::File folder (juce::CharPointer_UTF8 { real });
        ::free (real);
        return folder;
    }
}

juce::File findInstanceFolder()
{
    const auto runtimeDir = resolved (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));

    if (runtimeDir != juce::File())
        if (auto folder = privateFolderIn (runtimeDir, "orvane-plix"); folder != juce::File())
            return folder;

    const auto home = resolved (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
    return home != juce::File() ? privateFolderIn (home, ".orvane-plix") : juce::File();
}
