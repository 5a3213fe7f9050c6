#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

/** Another account on the machine ("nobody"), played by a helper program that drops to its uid.
    Only root can switch accounts: tests that need one skip when not run as root (CI runs as root).
*/
namespace OtherAccount
{
    inline constexpr int uid = 65534;

    inline bool isAvailable() { return ::geteuid() == 0; }

    /** Makes the file or folder (not following a link) belong to the other account. */
    inline bool give (const juce::File& file)
    {
        return ::lchown (file.getFullPathName().toRawUTF8(), (uid_t) uid, (gid_t) uid) == 0;
    }

    /** Asks the instance listening in `folder` to come to the front, as the other account;
        true when the request went out. Returns once the helper has ended. */
    inline bool askToRaise (const juce::File& folder)
    {
        juce::ChildProcess helper;
        return helper.start (juce::StringArray { PLIX_OTHER_ACCOUNT_HELPER, juce::String (uid), "raise", folder.getFullPathName() }, 0)
            && helper.waitForProcessToFinish (10000)
            && helper.getExitCode() == 0;
    }

    /** A POSIX (fcntl) lock the other account holds on a file while this object lives; the
        file is made with mode 0666 when missing and removed again afterwards. */
    class HeldLock final
    {
    public:
        explicit HeldLock (const juce::File& lockFile)
            : file (lockFile), fileWasThere (lockFile.exists())
        {
            char line[8] = {};
            locked = helper.start (juce::StringArray { PLIX_OTHER_ACCOUNT_HELPER, juce::String (uid), "hold-lock", file.getFullPathName() }, juce::ChildProcess::wantStdOut)
                  && helper.readProcessOutput (line, 7) == 7
                  && juce::String (line, 7) == "locked\n";
        }

        ~HeldLock()
        {
            helper.kill();
            helper.waitForProcessToFinish (5000);

            if (! fileWasThere)
                file.deleteFile();
        }

        bool isLocked() const noexcept { return locked; }

    private:
        const juce::File file;
        const bool fileWasThere;
        juce::ChildProcess helper;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (HeldLock)
    };
}
