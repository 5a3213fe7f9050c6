#include "LinkAddress.h"
#include "OtherAccount.h"
#include "ScopedRuntimeFolder.h"
#include "app/InstanceFolder.h"
#include "app/InstanceLink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (condition())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return condition();
    }

    /** A client of the link that sends what it is given and stays connected while it lives. */
    class RawClient final
    {
    public:
        RawClient (const juce::File& folder, const juce::MemoryBlock& bytes)
        {
            const auto address = linkAddress (folder);

            if (::connect (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
                return;

            connected = true;

            // Until everything is out or the link hangs up.
            while (numSent < bytes.getSize())
            {
                const auto n = ::send (handle, static_cast<const char*> (bytes.getData()) + numSent, bytes.getSize() - numSent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                numSent += (size_t) n;
            }
        }

        ~RawClient() { ::close (handle); }

        const int handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool connected = false;
        size_t numSent = 0;
    };

    juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }

    class InstanceLinkTest : public testing::Test
    {
    protected:
        ScopedRuntimeFolder runtime;
        const juce::File folder = findInstanceFolder();
        int raised = 0;
    };
}

TEST_F (InstanceLinkTest, ARequestReachesTheRunningInstance)
{
    {
        InstanceLink link (folder, [this] { ++raised; });
        ASSERT_TRUE (link.isListening());

        EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
        EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
        EXPECT_TRUE (runLoopUntil ([this] { return raised == 2; }));
    }

    // Nobody listens any more: the request fails after its time-out instead of waiting for ever.
    EXPECT_FALSE (folder.getChildFile (InstanceLink::socketName).exists());
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (InstanceLink::askRunningInstanceToRaise (folder, 300));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
}

TEST_F (InstanceLinkTest, StrayBytesOversizedMessagesAndSilentClientsAreDroppedAndTheLinkListensOn)
{
    InstanceLink link (folder, [this] { ++raised; });
    ASSERT_TRUE (link.isListening());

    juce::MemoryOutputStream oversized;
    oversized.writeInt (0x4f504c58);     // a message header announcing 2^31 - 1 bytes
    oversized.writeInt (0x7fffffff);
    oversized.writeRepeatedByte ('x', 1 << 20);

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool staysConnected;
    } cases[] = {
        { "eight bytes of garbage",                       juce::MemoryBlock ("\x01\xff\x00\x7fgarb", 8), false },
        { "an oversized header and a megabyte of data",   oversized.getMemoryBlock(),                     false },
        { "the request and one byte more",                bytesOf ("raise!"),                             false },
        { "half the request",                             bytesOf ("rai"),                                false },
        { "nothing",                                      {},                                             false },
        { "nothing, and the connection held open",        {},                                             true },
        { "the request, and the connection held open",    bytesOf ("raise"),                              true },
    };

    int expected = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            RawClient stranger (folder, c.bytes);
            ASSERT_TRUE (stranger.connected);

            if (c.bytes.getSize() > 1000)
            {
                EXPECT_LT (stranger.numSent, c.bytes.getSize());   // cut off, not read to the end
            }

            if (c.staysConnected)
            {
                // The listener gives up on it after its time-out and takes the next request.
                EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
                EXPECT_TRUE (runLoopUntil ([this, &expected] { return raised > expected; }));
                EXPECT_EQ (raised, ++expected);
                continue;
            }
        }

        // Processed in turn: the stranger's connection is over before this request is read.
        EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
        EXPECT_TRUE (runLoopUntil ([this, &expected] { return raised > expected; }));
        EXPECT_EQ (raised, ++expected);
    }
}

TEST_F (InstanceLinkTest, OnlyTheUsersOwnProcessesAreHeard)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    InstanceLink link (folder, [this] { ++raised; });
    ASSERT_TRUE (link.isListening());

    // The private folder keeps other accounts out; opened here, the listener still checks who calls.
    for (auto& f : { runtime.getFolder(), folder, folder.getChildFile (InstanceLink::socketName) })
        ::chmod (f.getFullPathName().toRawUTF8(), 0777);

    // The listener may hang up on it before its request is even out, so the outcome on its side varies.
    juce::ignoreUnused (OtherAccount::askToRaise (folder));
    EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
    EXPECT_TRUE (runLoopUntil ([this] { return raised > 0; }));
    EXPECT_EQ (raised, 1);
}

TEST_F (InstanceLinkTest, ASocketLeftByACrashedInstanceNeitherHangsNorBlocksTheNextOne)
{
    // Bound and never closed properly: the file stays, nobody listens.
    {
        const auto address = linkAddress (folder);
        const auto handle = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (handle);
    }

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (InstanceLink::askRunningInstanceToRaise (folder, 300));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);

    InstanceLink link (folder, [this] { ++raised; });
    ASSERT_TRUE (link.isListening());
    EXPECT_TRUE (InstanceLink::askRunningInstanceToRaise (folder));
    EXPECT_TRUE (runLoopUntil ([this] { return raised == 1; }));
}
