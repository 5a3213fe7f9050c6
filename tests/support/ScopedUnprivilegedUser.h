#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

/** Makes file permissions apply to this process for its lifetime as they apply to a user.

    Root (as CI runs) passes every permission check, so there the process takes the effective
    user and group of the account "nobody" (for all its threads) and takes root's back
    afterwards; a process that is no root meets the permissions anyway and changes nothing.
    Files and folders the scope must write belong to "nobody" through `give`. */
class ScopedUnprivilegedUser final
{
public:
    static constexpr uid_t nobody = 65534;

    ScopedUnprivilegedUser()
    {
        if (::geteuid() == 0 && ::setegid ((gid_t) nobody) == 0)
        {
            switched = ::seteuid (nobody) == 0;

            if (! switched)
            {
                [[maybe_unused]] const auto group = ::setegid (0);
            }
        }
    }

    ~ScopedUnprivilegedUser()
    {
        if (switched)
        {
            [[maybe_unused]] const auto user = ::seteuid (0);
            [[maybe_unused]] const auto group = ::setegid (0);
        }
    }

    /** True when permissions now apply: not root, or no longer root. */
    bool permissionsApply() const noexcept { return ::geteuid() != 0; }

    /** Gives the file or folder (not following a link) to the user a scope runs as: "nobody"
        when this process is root, else it is the user's already. */
    static bool give (const juce::File& file)
    {
        return ::geteuid() != 0 || ::lchown (file.getFullPathName().toRawUTF8(), nobody, (gid_t) nobody) == 0;
    }

    ScopedUnprivilegedUser (const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator= (const ScopedUnprivilegedUser&) = delete;

private:
    bool switched = false;
};
