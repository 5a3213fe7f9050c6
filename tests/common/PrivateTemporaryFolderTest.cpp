#include "common/PrivateTemporaryFolder.h"

#include <gtest/gtest.h>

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
        ASSERT_EQ (::lstat (kept.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISDIR (info.st_mode));
        EXPECT_EQ (info.st_mode & 0777, 0700u);
        EXPECT_EQ (info.st_uid, ::getuid());

        EXPECT_TRUE (first.getChildFile ("firmware.bin").replaceWithText ("image"));
        EXPECT_EQ (first.getChildFile ("firmware.bin").getParentDirectory(), kept);
    }

    EXPECT_FALSE (kept.exists());
}
