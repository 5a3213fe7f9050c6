#include "app/InstanceLink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    const juce::String pipeName ("orvane-plix-instance");

    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (condition())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return condition();
    }
}

TEST (InstanceLink, TheFolderIsPrivate)
{
    const auto folder = InstanceLink::pipeFolder();
    ASSERT_TRUE (folder.isDirectory());

    struct stat info {};
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::getuid());
}

TEST (InstanceLink, ARequestReachesTheRunningInstance)
{
    int raised = 0;
    {
        InstanceLink link ([&raised] { ++raised; });
        ASSERT_TRUE (link.isListening());

        EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise());
        EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise());
        EXPECT_TRUE (runLoopUntil ([&raised] { return raised == 2; }));

        // Anything but the request is ignored.
        struct Stranger final : juce::InterprocessConnection
        {
            Stranger() : juce::InterprocessConnection (true, 0x4f504c58) {}
            ~Stranger() override { disconnect(); }
            void connectionMade() override {}
            void connectionLost() override {}
            void messageReceived (const juce::MemoryBlock&) override {}
        } stranger;

        ASSERT_TRUE (stranger.connectToPipe (InstanceLink::pipeFolder().getChildFile (pipeName).getFullPathName(), 500));
        EXPECT_TRUE (stranger.sendMessage (juce::MemoryBlock ("raise!", 6)));
        runLoopUntil ([] { return false; }, 200);
        EXPECT_EQ (raised, 2);
    }

    // Nobody listens any more: the request fails instead of waiting for ever.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (InstanceLink::askRunningInstanceToRaise (300));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
}

TEST (InstanceLink, APipeLeftByACrashedInstanceNeitherHangsNorBlocksTheNextOne)
{
    const auto base = InstanceLink::pipeFolder().getChildFile (pipeName).getFullPathName();

    for (auto suffix : { "_in", "_out" })
        ::mkfifo ((base + suffix).toRawUTF8(), 0600);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (InstanceLink::askRunningInstanceToRaise (300));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);

    int raised = 0;
    InstanceLink link ([&raised] { ++raised; });
    ASSERT_TRUE (link.isListening());
    EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise());
    EXPECT_TRUE (runLoopUntil ([&raised] { return raised == 1; }));
}
