#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** A small HTTP/1.1 server on 127.0.0.1 (a free port, so parallel tests do not meet) that answers
    GET requests from a script: per path a status, a body, a delay, a redirect or a stall. It
    logs the path of every request it receives, in order. Each connection is served on its own
    thread, so a stalled one does not hold up the others.
*/
class LoopbackHttpServer final
{
public:
    struct Reply
    {
        int status = 200;
        juce::MemoryBlock body;
        /** Sent as the Location header when not empty. */
        juce::String location;
        /** Pause before the answer. */
        int delayMs = 0;
        /** Accept and read the request, then never answer. */
        bool stallBeforeAnswer = false;
        /** Send the headers and half the body, then nothing more. */
        bool stallInBody = false;
        /** Read the request, then close the connection without a word. */
        bool hangUp = false;

        static Reply withBody (const juce::String& text, int status = 200);
        static Reply withData (const juce::MemoryBlock& data);
        static Reply redirectTo (const juce::String& location, int status = 301);
        static Reply stalled();
        static Reply hungUp();
    };

    /** Listens on the port, or on a free one when it is 0 (the port stays 0 when it is taken). */
    explicit LoopbackHttpServer (int portToListenOn = 0);
    ~LoopbackHttpServer();

    int getPort() const noexcept            { return port; }
    /** "http://127.0.0.1:<port>/" */
    juce::String getBaseAddress() const;

    /** The answer for a path ("/firmware.xml"); paths without one get 404. */
    void setReply (const juce::String& path, Reply reply);

    /** Answers for successive requests of a path; the last one answers all further requests. */
    void setReplies (const juce::String& path, std::vector<Reply> sequence);

    /** The paths requested so far, in order of arrival. */
    juce::StringArray requests() const;
    int numRequestsFor (const juce::String& path) const;
    void clearRequests();

private:
    void acceptLoop();
    void serve (std::unique_ptr<juce::StreamingSocket> connection);
    /** The next scripted answer for the path (taken with `lock` held). */
    Reply nextReplyFor (const juce::String& path);
    /** Waits up to the time, or less when the server stops; false when it stops. */
    bool pause (int milliseconds);

    juce::StreamingSocket listener;
    int port = 0;

    mutable std::mutex lock;
    std::map<juce::String, std::vector<Reply>> replies;
    juce::StringArray log;
    std::vector<std::thread> connections;
    juce::WaitableEvent stopping { true };
    std::atomic<bool> stopped { false };
    std::thread acceptor;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};
