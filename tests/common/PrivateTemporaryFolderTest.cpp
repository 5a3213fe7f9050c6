/*
 * Tests PrivateTemporaryFolder through its folder and getChildFile. Each object makes a new
 * directory of its own, with mode 0700 and owned by the running user, and it goes away with its
 * contents when the object ends. The second test sets TMPDIR to one value after another, checks
 * which parent the folder is made in, and then restores the variable.
 */
#include "common/PrivateTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

TEST (PrivateTemporaryFolder, IsNewClosedToOthersAndGoesWithItsContents)
{
    juce::File kept;

    {
        const PrivateTemporaryFolder first, second;
        kept = first.getFolder();

        ASSERT_TRUE (kept.isDirectory());
        EXPECT_NE (kept, second.getFolder());
        EXPECT_EQ (kept.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));

        struct stat info {};
        // lstat rather than stat, so a symbolic link standing in place of the folder fails S_ISDIR
        // instead of being followed.
        ASSERT_EQ (::lstat (kept.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISDIR (info.st_mode));
        EXPECT_EQ (info.st_mode & 0777, 0700u);
        EXPECT_EQ (info.st_uid, ::getuid());

        EXPECT_TRUE (first.getChildFile ("firmware.bin").replaceWithText ("image"));
        EXPECT_EQ (first.getChildFile ("firmware.bin").getParentDirectory(), kept);
    }

    EXPECT_FALSE (kept.exists());
}

TEST (PrivateTemporaryFolder, LiesInTmpUnlessTmpdirIsAnAbsoluteFolderThatExists)
{
    const auto* previous = std::getenv ("TMPDIR");
    // setenv below may overwrite the text getenv points at, so the old value is copied first.
    const std::string kept = previous != nullptr ? previous : "";

    const auto ownFolder = juce::File ("/tmp").getNonexistentChildFile ("plix-tmpdir", "");
    ASSERT_TRUE (ownFolder.createDirectory());
    const auto aFile = ownFolder.getChildFile ("file");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    struct Case { juce::String tmpdir; juce::File parent; };

    // Only an absolute path to an existing directory is used. An empty or relative value, a tilde
    // form, a missing path and a regular file all fall back to /tmp.
    for (const auto& c : { Case { "", juce::File ("/tmp") },
                           Case { "relative/folder", juce::File ("/tmp") },
                           // JUCE would take these for the home folders they name.
                           Case { "~", juce::File ("/tmp") },
                           Case { "~root", juce::File ("/tmp") },
                           Case { ownFolder.getChildFile ("missing").getFullPathName(), juce::File ("/tmp") },
                           Case { aFile.getFullPathName(), juce::File ("/tmp") },
                           Case { ownFolder.getFullPathName(), ownFolder } })
    {
        ::setenv ("TMPDIR", c.tmpdir.toRawUTF8(), 1);
        const PrivateTemporaryFolder folder;

        EXPECT_TRUE (folder.getFolder().isDirectory()) << c.tmpdir;
        EXPECT_EQ (folder.getFolder().getParentDirectory(), c.parent) << c.tmpdir;
    }

    if (previous != nullptr)
        ::setenv ("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv ("TMPDIR");

    ownFolder.deleteRecursively();
}
