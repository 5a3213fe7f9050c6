// The safe writer follows only the links the system would follow. (Saving through links,
// modes, owners and full disks: MappingFilesTest.)

#include "common/FileReplacing.h"
#include "support/ScopedUnprivilegedUser.h"

#include <gtest/gtest.h>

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
