#include "OtherAccount.h"
#include "ScopedInstanceName.h"
#include "app/InstanceLink.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/resource.h>
#include <time.h>

namespace
{
    using Answer = InstanceLink::Answer;

    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (condition())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return condition();
    }

    /** A client of the link that sends what it is given, optionally ends its request by
        closing its sending side, and stays connected while it lives. */
    class RawClient final
    {
    public:
        RawClient() = default;

        explicit RawClient (const InstanceAddress& address, const juce::MemoryBlock& bytes = {}, bool endsRequest = false)
        {
            connectTo (address, bytes, endsRequest);
        }

        ~RawClient() { ::close (handle); }

        bool connectTo (const InstanceAddress& address, const juce::MemoryBlock& bytes, bool endsRequest)
        {
            if (handle < 0 || ::connect (handle, address.get(), address.length) != 0)
                return false;

            connected = true;

            // Until everything is out or the link hangs up.
            while (numSent < bytes.getSize())
            {
                const auto n = ::send (handle, static_cast<const char*> (bytes.getData()) + numSent, bytes.getSize() - numSent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                numSent += (size_t) n;
            }

            if (endsRequest)
                ::shutdown (handle, SHUT_WR);

            return true;
        }

        /** What the link answered: its byte, 0 when it hung up, -1 while it has done neither. */
        int reply() const
        {
            char byte = 0;
            const auto count = ::recv (handle, &byte, 1, MSG_DONTWAIT | MSG_PEEK);

            if (count < 0)
                return errno == EAGAIN ? -1 : 0;

            return count == 1 ? (int) (unsigned char) byte : 0;
        }

        const int handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool connected = false;
        size_t numSent = 0;
    };

    juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }

    double processCpuSeconds()
    {
        timespec time {};
        ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &time);
        return (double) time.tv_sec + (double) time.tv_nsec * 1e-9;
    }

    class InstanceLinkTest : public testing::Test
    {
    protected:
        /** Asks as a second start does, from another thread, while this one hands the
            requests to the link's callback. */
        Answer ask (int timeoutMs = 5000)
        {
            auto answer = std::async (std::launch::async, [address = name.address(), timeoutMs]
                                      { return InstanceLink::askRunningInstanceToRaise (address, timeoutMs); });
            runLoopUntil ([&answer] { return answer.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, timeoutMs + 5000);
            return answer.get();
        }

        ScopedInstanceName name;
        std::unique_ptr<InstanceLock> lock = std::make_unique<InstanceLock> (name.address());
        std::unique_ptr<InstanceLink> link = std::make_unique<InstanceLink> (*lock, [this] { ++raised; });
        int raised = 0;
    };
}

TEST_F (InstanceLinkTest, ARequestIsAnsweredOnceTheRunningInstanceHasTakenIt)
{
    ASSERT_EQ (lock->getState(), InstanceLock::State::held);
    ASSERT_TRUE (link->isListening());

    EXPECT_EQ (ask(), Answer::taken);
    EXPECT_EQ (raised, 1);
    EXPECT_EQ (ask(), Answer::taken);
    EXPECT_EQ (raised, 2);

    // While the message thread does not take it, the request waits, and goes unanswered
    // when the instance ends meanwhile.
    auto pending = std::async (std::launch::async, [address = name.address()] { return InstanceLink::askRunningInstanceToRaise (address, 20000); });
    EXPECT_EQ (pending.wait_for (std::chrono::milliseconds (300)), std::future_status::timeout);
    link = nullptr;
    lock = nullptr;
    EXPECT_EQ (pending.get(), Answer::ended);
    EXPECT_EQ (raised, 2);

    // Nobody holds the address any more: the answer comes at once.
    EXPECT_EQ (InstanceLink::askRunningInstanceToRaise (name.address(), 20000), Answer::nobodyListens);
}

TEST_F (InstanceLinkTest, StrayBytesOversizedMessagesAndSilentClientsAreDroppedAndTheLinkListensOn)
{
    ASSERT_TRUE (link->isListening());

    juce::MemoryOutputStream oversized;
    oversized.writeInt (0x4f504c58);     // a message header announcing 2^31 - 1 bytes
    oversized.writeInt (0x7fffffff);
    oversized.writeRepeatedByte ('x', 1 << 20);

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool endsRequest;
    } cases[] = {
        { "eight bytes of garbage",                     juce::MemoryBlock ("\x01\xff\x00\x7fgarb", 8), true },
        { "an oversized header and a megabyte of data", oversized.getMemoryBlock(),                     false },
        { "the request and one byte more",              bytesOf ("raise!"),                             true },
        { "half the request",                           bytesOf ("rai"),                                true },
        { "nothing",                                    {},                                             true },
        { "nothing, and the connection held open",      {},                                             false },
        { "the request, not ended",                     bytesOf ("raise"),                              false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RawClient stranger (name.address(), c.bytes, c.endsRequest);
        ASSERT_TRUE (stranger.connected);

        if (c.bytes.getSize() > 1000)
        {
            EXPECT_LT (stranger.numSent, c.bytes.getSize());   // cut off, not read to the end
        }

        // Served beside the stranger, who is hung up on without an answer.
        EXPECT_EQ (ask(), Answer::taken);
        EXPECT_TRUE (runLoopUntil ([&stranger] { return stranger.reply() == 0; }));
    }

    EXPECT_EQ (raised, (int) std::size (cases));
}

TEST_F (InstanceLinkTest, IdleConnectionsHoldUpNoRequest)
{
    constexpr int numIdle = 1000;

    // Room for the idle connections' descriptors on both sides.
    rlimit original {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &original), 0);
    rlimit raisedLimit = original;
    raisedLimit.rlim_cur = std::max (original.rlim_cur, std::min (original.rlim_max, (rlim_t) 4096));
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &raisedLimit), 0);

    // A thousand of the user's own connections that send nothing: the link keeps the newest
    // few and serves a request beside them, long before the first of them times out.
    std::vector<std::unique_ptr<RawClient>> idle;

    for (int i = 0; i < numIdle; ++i)
    {
        idle.push_back (std::make_unique<RawClient> (name.address()));
        ASSERT_TRUE (idle.back()->connected) << i;
    }

    EXPECT_EQ (ask(), Answer::taken);
    EXPECT_EQ (raised, 1);

    const auto numHungUp = [&idle] { return (int) std::count_if (idle.begin(), idle.end(), [] (auto& c) { return c->reply() == 0; }); };
    EXPECT_GE (numHungUp(), numIdle - InstanceLink::maxConnections);

    // The rest go at their deadline.
    EXPECT_TRUE (runLoopUntil ([&numHungUp] { return numHungUp() == numIdle; }));

    idle.clear();
    ::setrlimit (RLIMIT_NOFILE, &original);
}

TEST_F (InstanceLinkTest, WithoutFileDescriptorsTheLinkWaitsQuietlyAndListensOn)
{
    // Served once first, so that the listener runs and nothing of it needs a descriptor for the
    // first time while none is left (the sanitizers' checks would).
    ASSERT_EQ (ask(), Answer::taken);

    // Every descriptor the process may have is in use: the link cannot accept the request.
    rlimit original {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &original), 0);
    RawClient client;
    std::vector<int> filler;

    rlimit lowered = original;
    lowered.rlim_cur = (rlim_t) client.handle + 64;
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &lowered), 0);

    for (int handle; (handle = ::dup (client.handle)) >= 0;)
        filler.push_back (handle);

    EXPECT_TRUE (client.connectTo (name.address(), bytesOf (InstanceLink::raiseRequest), true));

    // It leaves the connection queued and waits, instead of trying again and again.
    const auto cpuBefore = processCpuSeconds();
    juce::Thread::sleep (1000);
    const auto cpuSeconds = processCpuSeconds() - cpuBefore;

    for (auto handle : filler)
        ::close (handle);

    ::setrlimit (RLIMIT_NOFILE, &original);
    EXPECT_LT (cpuSeconds, 0.3);

    // Once descriptors are free again the request is taken.
    EXPECT_TRUE (runLoopUntil ([&client] { return client.reply() == InstanceLink::acknowledgement; }));
    EXPECT_EQ (raised, 2);
}

TEST_F (InstanceLinkTest, OnlyTheUsersOwnProcessesAreHeard)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    EXPECT_FALSE (OtherAccount::askToRaise (::geteuid()));
    runLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (raised, 0);

    EXPECT_EQ (ask(), Answer::taken);
    EXPECT_EQ (raised, 1);
}

TEST_F (InstanceLinkTest, ARequestGoesToTheUsersOwnInstanceOnly)
{
    if (! OtherAccount::isAvailable())
        GTEST_SKIP() << "needs root to play another account";

    // Another account took the user's address first: it is told nothing, and a queue it
    // keeps full (or lets the first asker fill) is no sign of the user's own instance.
    link = nullptr;
    lock = nullptr;

    for (const auto* mode : { "squat", "queue-0", "full-queue" })
    {
        SCOPED_TRACE (mode);
        ScopedInstanceName apart;
        OtherAccount::Squatter squatter (::geteuid(), mode);
        ASSERT_TRUE (squatter.isListening());

        for (int asker = 0; asker < 2; ++asker)
        {
            EXPECT_EQ (InstanceLink::askRunningInstanceToRaise (apart.address(), 5000), Answer::notOurs);

            if (juce::String (mode) == "squat")
            {
                EXPECT_EQ (squatter.bytesOfNextConnection(), 0);
            }
        }
    }
}

TEST_F (InstanceLinkTest, ARequestWhoseSenderHasGoneIsNotCarriedOut)
{
    ASSERT_TRUE (link->isListening());

    // The message thread is busy (it runs this test) until the sender gives up and goes.
    EXPECT_EQ (InstanceLink::askRunningInstanceToRaise (name.address(), 1000), Answer::noAnswer);

    // Then it takes what has arrived meanwhile.
    bool handled = false;
    juce::MessageManager::callAsync ([&handled] { handled = true; });
    EXPECT_TRUE (runLoopUntil ([&handled] { return handled; }));
    EXPECT_EQ (raised, 0);

    // A sender that waits is still served.
    EXPECT_EQ (ask(), Answer::taken);
    EXPECT_EQ (raised, 1);
}
