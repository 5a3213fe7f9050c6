#include "common/FileReplacing.h"

#include "common/ScopedDescriptor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/limits.h>
#include <random>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
    /** As many as the system itself follows in one path. */
    constexpr int maxLinksFollowed = 40;

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? "/" : path.substr (0, slash);
    }

    /** Whether the system would follow the link at `path`, owned by `owner`, for this user: in a
        folder that is sticky and writable by everyone (as /tmp) only a link of the user's own or
        of the folder's owner, so that another account cannot plant one there that steers a save
        into a file of the user's. The system may have its own check switched off
        (fs.protected_symlinks); links followed here keep it all the same. */
    bool mayFollow (const std::string& path, uid_t owner)
    {
        // The user whose access the system checks; an invalid id reads it without a change.
        if (owner == (uid_t) ::setfsuid ((uid_t) -1))
            return true;

        struct stat folder {};

        if (::stat (folderOf (path).c_str(), &folder) != 0)
            return false;

        return (folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || folder.st_uid == owner;
    }

    /** The path at the end of the chain of symbolic links that starts at `path`: `path` itself
        when it is no link. A link's text is taken as the system takes it, relative to the
        link's folder ("..", too, is left to the system). Empty for a chain that does not end
        and for one through a link the system would not follow. */
    std::string followLinks (std::string path)
    {
        for (int followed = 0; followed <= maxLinksFollowed; ++followed)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            if (! mayFollow (path, info.st_uid))
                return {};

            std::string text (PATH_MAX, '\0');
            const auto length = ::readlink (path.c_str(), text.data(), text.size());

            if (length <= 0 || (size_t) length >= text.size())
                return {};

            text.resize ((size_t) length);
            path = text.front() == '/' ? text : folderOf (path) + "/" + text;
        }

        return {};
    }

    constexpr const char* accessAclName = "system.posix_acl_access";

    /** The file that a new one replaces: its mode, owner and group, and its access ACL as the
        system stores it (empty when it has none). */
    struct Replaced
    {
        bool exists = false;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        std::string acl;
    };

    /** False when the file's access ACL, which it may have, could not be read. */
    bool readAccessAcl (const std::string& path, std::string& acl)
    {
        // No value can be longer: one read, which a change meanwhile cannot make too short.
        acl.resize (XATTR_SIZE_MAX);
        const auto size = ::lgetxattr (path.c_str(), accessAclName, acl.data(), acl.size());
        acl.resize (size < 0 ? 0 : (size_t) size);
        return size >= 0 || errno == ENODATA || errno == ENOTSUP;
    }

    /** False when something is at `path` that may not be replaced: anything but a regular file,
        a file this user may not write, and one whose access rights could not all be read. */
    bool mayReplace (const std::string& path, Replaced& replaced)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return errno == ENOENT;

        if (! S_ISREG (info.st_mode) || ::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return false;

        replaced = { true, (mode_t) (info.st_mode & 07777), info.st_uid, info.st_gid, {} };
        return readAccessAcl (path, replaced.acl);
    }

    /** A new file in `folder`, open for writing, under a hidden name whose length does not
        depend on the target's (a name near the system's limit leaves no room to add to it). */
    int createNewFile (const std::string& folder, mode_t mode, std::string& path)
    {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            path = folder + "/.orvane-plix-";

            for (int i = 0; i < 8; ++i)
                path += letters[random() % (sizeof (letters) - 1)];

            const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }

    bool writeAll (int fd, const juce::MemoryBlock& data)
    {
        const auto* bytes = static_cast<const char*> (data.getData());
        size_t written = 0;

        while (written < data.getSize())
        {
            const auto n = ::write (fd, bytes + written, data.getSize() - written);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            written += (size_t) n;
        }

        return true;
    }

    /** The new file gets exactly the access ACL of the one it replaces: that one, or none
        where it had none (rather than what the folder's default ACL gave the new file). */
    bool takeOverAcl (int fd, const Replaced& replaced)
    {
        if (! replaced.acl.empty())
            return ::fsetxattr (fd, accessAclName, replaced.acl.data(), replaced.acl.size(), 0) == 0;

        return ::fremovexattr (fd, accessAclName) == 0 || errno == ENODATA || errno == ENOTSUP;
    }

    /** Gives the new file the owner and group of the one it replaces, as far as this user may
        (a user may give a file to any of their groups), then its access ACL, then its mode:
        changing the owner clears the set-id bits. With an ACL the mode's group bits are the
        ACL's mask, so the mode must not come without the ACL: that would widen the group's
        access to the mask and drop the named users'. */
    bool takeOver (int fd, const Replaced& replaced)
    {
        if (::fchown (fd, replaced.owner, replaced.group) != 0)
        {
            [[maybe_unused]] const auto groupOnly = ::fchown (fd, (uid_t) -1, replaced.group);
        }

        return takeOverAcl (fd, replaced) && ::fchmod (fd, replaced.mode) == 0;
    }
}

bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto path = followLinks (target.getFullPathName().toStdString());
    Replaced replaced;

    if (path.empty() || ! mayReplace (path, replaced))
        return false;

    // Beside the target, so that the rename stays on one file system. A new file is private
    // until it has the old one's mode; without an old one it takes the usual mode for new files.
    std::string newPath;
    ScopedDescriptor fd (createNewFile (folderOf (path), replaced.exists ? 0600 : 0666, newPath));

    if (fd.get() < 0)
        return false;

    struct stat written {};

    // A short write (a full disk, a file size limit) can report no error: the size tells.
    const auto complete = writeAll (fd.get(), data)
                       && ::fsync (fd.get()) == 0
                       && ::fstat (fd.get(), &written) == 0
                       && written.st_size == (off_t) data.getSize()
                       && (! replaced.exists || takeOver (fd.get(), replaced));

    // The rename never puts a file in the place of a folder, should one have come meanwhile.
    if (! fd.close() || ! complete || ::rename (newPath.c_str(), path.c_str()) != 0)
    {
        ::unlink (newPath.c_str());
        return false;
    }

    return true;
}
