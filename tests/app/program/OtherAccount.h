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

    /** Sends the running instance of the user with id `user` the request to come to the front,
        as the other account, without first checking who listens; true when it was answered as
        taken. Returns once the helper has ended. */
    inline bool askToRaise (uid_t user)
    {
        juce::ChildProcess helper;
        return helper.start (juce::StringArray { PLIX_OTHER_ACCOUNT_HELPER, juce::String (uid), "raise", juce::String (user) }, 0)
            && helper.waitForProcessToFinish (10000)
            && helper.getExitCode() == 0;
    }

    /** One line of the helper's output, without its line break. */
    inline juce::String readLine (juce::ChildProcess& helper)
    {
        juce::String line;

        for (char c = 0; helper.readProcessOutput (&c, 1) == 1 && c != '\n';)
            line += c;

        return line;
    }

    /** The other account holds the single-instance address of the user with id `user` and
        listens on it while this object lives: in the helper's mode "squat" it accepts and notes
        what each connection sends; in "queue-0" it never accepts, with a queue of 0; in
        "full-queue" that queue is full of a connection of its own. */
    class Squatter final
    {
    public:
        explicit Squatter (uid_t user, const juce::String& mode = "squat")
        {
            listening = helper.start (juce::StringArray { PLIX_OTHER_ACCOUNT_HELPER, juce::String (uid), mode, juce::String (user) }, juce::ChildProcess::wantStdOut)
                     && readLine (helper) == "listening";
        }

        ~Squatter() { helper.kill(); }

        bool isListening() const noexcept { return listening; }

        /** How many bytes the next connection sent; waits for one (the helper ends by itself at the latest after two minutes). */
        int bytesOfNextConnection()
        {
            const auto line = readLine (helper);
            return line.startsWith ("received ") ? line.fromFirstOccurrenceOf (" ", false, false).getIntValue() : -1;
        }

    private:
        juce::ChildProcess helper;
        bool listening = false;

        JUCE_DECLARE_NON_COPYABLE (Squatter)
    };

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
