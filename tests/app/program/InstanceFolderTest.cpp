#include "OtherAccount.h"
#include "ScopedRuntimeFolder.h"
#include "app/InstanceFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
    /** A runtime folder and a home folder of the user's, both private, named by the environment. */
    class InstanceFolderTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            for (auto& [name, value] : saved)
                if (const char* v = std::getenv (name))
                    value = std::make_unique<std::string> (v);

            base = makePrivateTempFolder();
            runtime = base.getChildFile ("runtime");
            home = base.getChildFile ("home");
            ASSERT_NE (base, juce::File());

            for (auto& folder : { runtime, home })
            {
                ASSERT_TRUE (folder.createDirectory());
                ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
            }

            ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            for (auto& [name, value] : saved)
                if (value != nullptr)
                    ::setenv (name, value->c_str(), 1);
                else
                    ::unsetenv (name);

            removeFolder (base);
        }

        static void expectPrivate (const juce::File& folder)
        {
            struct stat info {};
            ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0) << folder.getFullPathName();
            EXPECT_TRUE (S_ISDIR (info.st_mode));
            EXPECT_EQ (info.st_uid, ::getuid());
            EXPECT_EQ (info.st_mode & 0777, 0700u);
        }

        enum class Expected { inRuntimeFolder, inHome, none };

        struct Case
        {
            const char* what;
            std::function<void (const juce::File& runtime, const juce::File& home)> arrange;
            Expected expected;
        };

        void check (const std::vector<Case>& cases)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                TearDown();
                SetUp();
                c.arrange (runtime, home);

                const auto folder = findInstanceFolder();

                switch (c.expected)
                {
                    case Expected::inRuntimeFolder: EXPECT_EQ (folder, runtime.getChildFile ("orvane-plix")); break;
                    case Expected::inHome:          EXPECT_EQ (folder, home.getChildFile (".orvane-plix")); break;
                    case Expected::none:            EXPECT_EQ (folder, juce::File()); break;
                }

                if (folder != juce::File())
                    expectPrivate (folder);
            }
        }

        static void unsetRuntime (const juce::File&, const juce::File&) { ::unsetenv ("XDG_RUNTIME_DIR"); }

        static void chmodTo (const juce::File& folder, mode_t mode)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), mode);
        }

        juce::File base, runtime, home;
        std::pair<const char*, std::unique_ptr<std::string>> saved[2] = { { "XDG_RUNTIME_DIR", nullptr }, { "HOME", nullptr } };
    };
}

TEST_F (InstanceFolderTest, IsTheUsersOwnAndClosedToOthers)
{
    check ({
        { "a private runtime folder",             [] (auto&, auto&) {},  Expected::inRuntimeFolder },
        { "no runtime folder",                    unsetRuntime,          Expected::inHome },
        { "a runtime folder that is no absolute path",
          [] (auto&, auto&) { ::setenv ("XDG_RUNTIME_DIR", "run", 1); }, Expected::inHome },
        { "a runtime folder open to everyone",    [] (auto& r, auto&) { chmodTo (r, 01777); }, Expected::inHome },
        { "the folder was left open to others",
          [] (auto& r, auto&) { r.getChildFile ("orvane-plix").createDirectory(); chmodTo (r.getChildFile ("orvane-plix"), 0755); },
          Expected::inRuntimeFolder },
        { "a link in place of the folder",
          [] (auto& r, auto& h) { h.createSymbolicLink (r.getChildFile ("orvane-plix"), true); }, Expected::inHome },
        { "a home that others may write into and no runtime folder",
          [] (auto& r, auto& h) { unsetRuntime (r, h); chmodTo (h, 0777); }, Expected::none },
    });
}

TEST_F (InstanceFolderTest, NothingAnotherAccountMadeIsUsed)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    // What another account can reach: a runtime folder named wrongly, or one open to all.
    check ({
        { "the runtime folder is another account's", [] (auto& r, auto&) { OtherAccount::give (r); }, Expected::inHome },
        { "another account made the folder in a runtime folder open to all",
          [] (auto& r, auto&)
          {
              chmodTo (r, 01777);
              r.getChildFile ("orvane-plix").createDirectory();
              chmodTo (r.getChildFile ("orvane-plix"), 0700);
              OtherAccount::give (r.getChildFile ("orvane-plix"));
          },
          Expected::inHome },
        { "another account linked the folder to one of its own",
          [] (auto& r, auto& h)
          {
              const auto theirs = h.getSiblingFile ("theirs");
              theirs.createDirectory();
              chmodTo (theirs, 0700);
              OtherAccount::give (theirs);
              chmodTo (r, 01777);
              theirs.createSymbolicLink (r.getChildFile ("orvane-plix"), true);
              OtherAccount::give (r.getChildFile ("orvane-plix"));
          },
          Expected::inHome },
        { "the home is another account's and there is no runtime folder",
          [] (auto& r, auto& h) { unsetRuntime (r, h); OtherAccount::give (h); }, Expected::none },
    });
}
