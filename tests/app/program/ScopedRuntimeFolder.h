#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

/** A new folder under the temporary folder, with mode 0700. Made in one step, so that tests
    running side by side never share one. */
inline juce::File makePrivateTempFolder()
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plix-XXXXXX").getFullPathName().toStdString();
    return ::mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}

/** Removes a folder and all in it. (JUCE's File takes a socket for a folder and leaves it.) */
inline void removeFolder (const juce::File& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

/** Points XDG_RUNTIME_DIR at a new private folder while it lives, so that the instance lock and
    link of the code under test are its own, apart from any other copy of the program running
    on the machine and from other tests running at the same time. */
class ScopedRuntimeFolder final
{
public:
    ScopedRuntimeFolder()
    {
        if (const char* value = std::getenv (variable))
            previous = std::make_unique<std::string> (value);

        ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedRuntimeFolder()
    {
        if (previous != nullptr)
            ::setenv (variable, previous->c_str(), 1);
        else
            ::unsetenv (variable);

        removeFolder (folder);
    }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Where the program keeps its instance lock and link below this folder. */
    juce::File instanceFolder() const { return folder.getChildFile ("orvane-plix"); }

private:
    static constexpr const char* variable = "XDG_RUNTIME_DIR";

    const juce::File folder = makePrivateTempFolder();
    std::unique_ptr<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedRuntimeFolder)
};
