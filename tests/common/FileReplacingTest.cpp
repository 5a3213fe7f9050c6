// The safe writer follows only the links the system would follow, and keeps the access ACL of
// the file it replaces. (Saving through links, modes, owners and full disks: MappingFilesTest.)

#include "common/FileReplacing.h"
#include "support/ScopedUnprivilegedUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    class FileReplacingTest : public testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
        void TearDown() override { folder.getFile().deleteRecursively(); }

        /** Everything below `root`, hidden new files too, as sorted relative paths. */
        static juce::String names (const juce::File& root)
        {
            juce::StringArray all;

            for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
                all.add (entry.getFile().getRelativePathFrom (root));

            all.sort (false);
            return all.joinIntoString (" ");
        }

        static bool replace (const juce::File& file) { return replaceFileContents (file, juce::MemoryBlock (newContents, sizeof (newContents) - 1)); }

        static constexpr char newContents[] = "new contents";
        const juce::TemporaryFile folder;
    };

    constexpr uid_t root = 0, nobody = ScopedUnprivilegedUser::nobody;

    /** A command's output, or a failure naming it; `ran` tells whether it ended with 0. */
    juce::String run (const juce::StringArray& command, bool& ran)
    {
        juce::ChildProcess process;
        ran = process.start (command);
        const auto output = ran ? process.readAllProcessOutput() : juce::String ("cannot start " + command[0]);
        ran = ran && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
        return output;
    }

    /** What setfacl says when it cannot set `acl` on the file (its -m, or "-b" to remove every
        ACL); empty when it could. */
    juce::String setAcl (const juce::File& file, const char* acl)
    {
        const auto path = file.getFullPathName();
        bool ran = false;
        const auto output = run (juce::String (acl) == "-b" ? juce::StringArray { "setfacl", "-b", path }
                                                            : juce::StringArray { "setfacl", "-m", acl, path }, ran);
        return ran ? juce::String() : output.isEmpty() ? juce::String ("setfacl failed") : output;
    }

    /** The file's access ACL as getfacl shows it (its base entries too, as its mode). */
    juce::String aclOf (const juce::File& file)
    {
        bool ran = false;
        const auto shown = run ({ "getfacl", "--omit-header", "--numeric", "--absolute-names", file.getFullPathName() }, ran);
        return ran ? shown.trim() : "getfacl failed: " + shown;
    }
}

TEST_F (FileReplacingTest, ALinkInAStickyFolderOpenToAllIsFollowedOnlyWhereTheSystemWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give links to another account";

    // Each row has a folder of its own holding root's private "notes.txt" and a shared folder,
    // in which the save names "map.plix". The links are given to their owners. The save runs as
    // root, for whom "nobody" is another account, or as the user "nobody" (ScopedUnprivilegedUser).
    struct Link { const char* name; const char* text; uid_t owner; };

    struct Case
    {
        const char* what;
        mode_t sharedMode;
        uid_t sharedOwner;
        std::vector<Link> links;
        bool asTheUser;
        const char* written;   // the file that gets the new contents; nullptr: the save is refused
    };

    const Case cases[] = {
        { "another account's link to the user's file in a sticky folder open to all",
          01777, root, { { "map.plix", "../notes.txt", nobody } }, false, nullptr },
        { "another account's dangling link there",
          01777, root, { { "map.plix", "../made.plix", nobody } }, false, nullptr },
        { "a chain through another account's link there",
          01777, root, { { "map.plix", "hop.plix", root }, { "hop.plix", "../notes.txt", nobody } }, false, nullptr },
        { "the user's own link there",
          01777, root, { { "map.plix", "../notes.txt", root } }, false, "notes.txt" },
        { "the user's own dangling link there, as the user",
          01777, root, { { "map.plix", "made.plix", nobody } }, true, "shared/made.plix" },
        { "a link of the folder's owner",
          01777, nobody, { { "map.plix", "../notes.txt", nobody } }, false, "notes.txt" },
        { "another account's link in a folder open to all but not sticky",
          0777, root, { { "map.plix", "../notes.txt", nobody } }, false, "notes.txt" },
        { "another account's link in a sticky folder that only its group may write",
          01775, root, { { "map.plix", "../notes.txt", nobody } }, false, "notes.txt" },
    };

    const juce::String notes ("the user's notes");
    int row = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto rowFolder = folder.getFile().getChildFile ("row " + juce::String (++row));
        const auto shared = rowFolder.getChildFile ("shared");
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), c.sharedOwner, c.sharedOwner), 0);
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), c.sharedMode), 0);

        const auto notesFile = rowFolder.getChildFile ("notes.txt");
        ASSERT_TRUE (notesFile.replaceWithText (notes));
        ASSERT_EQ (::chmod (notesFile.getFullPathName().toRawUTF8(), 0600), 0);

        for (const auto& link : c.links)
        {
            const auto at = shared.getChildFile (link.name).getFullPathName();
            ASSERT_EQ (::symlink (link.text, at.toRawUTF8()), 0);
            ASSERT_EQ (::lchown (at.toRawUTF8(), link.owner, link.owner), 0);
        }

        const auto before = names (rowFolder);
        bool saved = false;

        if (c.asTheUser)
        {
            const ScopedUnprivilegedUser user;
            ASSERT_TRUE (user.permissionsApply());
            saved = replace (shared.getChildFile ("map.plix"));
        }
        else
        {
            saved = replace (shared.getChildFile ("map.plix"));
        }

        EXPECT_EQ (saved, c.written != nullptr);

        if (c.written != nullptr)
        {
            EXPECT_EQ (rowFolder.getChildFile (c.written).loadFileAsString(), newContents);
        }

        if (c.written == nullptr || juce::String (c.written) != "notes.txt")
        {
            EXPECT_EQ (notesFile.loadFileAsString(), notes);
        }

        // Links are kept; nothing is made but the file written, and no new file is left.
        juce::StringArray expected;
        expected.addTokens (before, " ", {});

        if (c.written != nullptr)
            expected.addIfNotAlreadyThere (c.written);

        expected.sort (false);
        EXPECT_EQ (names (rowFolder), expected.joinIntoString (" "));
    }
}

TEST_F (FileReplacingTest, TheReplacedFileKeepsItsOwnAccessAcl)
{
    // Each row sets ACLs (setfacl's -m, or -b to remove them) on a folder of its own and on
    // "song.plix" in it, made there unless the row is about a new file.
    struct Case { const char* what; const char* folderAcl; const char* fileAcl; bool newFile; };

    const Case cases[] = {
        { "a 0640 file where a named user may write", nullptr, "u:65534:rw-", false },
        { "a file that took its folder's default ACL", "d:u:65534:rw-", nullptr, false },
        { "a file without an ACL in a folder with a default ACL", "d:u:65534:rw-", "-b", false },
        { "a new file in a folder with a default ACL", "d:u:65534:rw-", nullptr, true },
    };

    // Only a file system that keeps no ACLs excuses the test; a missing setfacl fails it.
    const auto probe = setAcl (folder.getFile(), "u:65534:r-x");

    if (probe.contains ("Operation not supported"))
        GTEST_SKIP() << "no ACLs on the file system of " << folder.getFile().getFullPathName();

    ASSERT_EQ (probe, "") << "setfacl comes with the package acl";

    int row = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto rowFolder = folder.getFile().getChildFile ("row " + juce::String (++row));
        ASSERT_TRUE (rowFolder.createDirectory());
        const auto file = rowFolder.getChildFile ("song.plix");

        if (c.folderAcl != nullptr)
        {
            ASSERT_EQ (setAcl (rowFolder, c.folderAcl), "");
        }

        // What the new file must have: the old one's ACL, or what the system gives a new file
        // there (as a file made with the mode for new files).
        const auto made = c.newFile ? rowFolder.getChildFile ("made.plix") : file;
        ::close (::open (made.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));

        if (! c.newFile)
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

            if (c.fileAcl != nullptr)
            {
                ASSERT_EQ (setAcl (file, c.fileAcl), "");
            }
        }

        const auto expected = aclOf (made);
        ASSERT_TRUE (replace (file));
        EXPECT_EQ (file.loadFileAsString(), newContents);
        EXPECT_EQ (aclOf (file), expected);
    }

    // The case as a user meets it: the named user keeps write access, the group gets none.
    EXPECT_EQ (aclOf (folder.getFile().getChildFile ("row 1/song.plix")),
               juce::String ("user::rw-\nuser:65534:rw-\ngroup::r--\nmask::rw-\nother::---"));
}
