#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** A small HTTP/1.1 server on a loopback address (127.0.0.1 unless told otherwise; a free port,
    so parallel tests do not meet) that answers GET requests from a script: per path a status, a
    body (with a length, chunked or ended by the close; at once or trickled), extra headers, an
    interim answer before the final one, a status line of its own, a delay, a redirect, a stall,
    an answer cut short or one given byte for byte. It logs the path of every request it receives, in order. Each connection
    is served on its own thread, so a stalled one does not hold up the others.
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
        /** Read the request, then close the connection without a word. */
        bool hangUp = false;
        /** How the body's end is told: by its Content-Length, by chunks ("Transfer-Encoding:
            chunked"), only by the close of the connection (neither), or by framing header lines
            of the script's own among `headers`, with the body sent as it is. */
        enum class Framing { contentLength, chunked, closeDelimited, asGiven };
        Framing framing = Framing::contentLength;
        /** Further header lines, such as "Content-Encoding: gzip". */
        juce::StringArray headers;
        /** Sent in place of "HTTP/1.1 <status> <reason>" when not empty. */
        juce::String statusLine;
        /** Sent before the answer as it is: interim (1xx) answers, each with its blank line. */
        juce::String interim;
        /** Body bytes per second; 0 sends the body at once. */
        int bytesPerSecond = 0;
        /** Sent in place of the whole answer, head and body, when not empty. */
        juce::MemoryBlock verbatim;

        /** How the answer ends: whole, or after `bytesBeforeCut` bytes of the body (a chunked
            body without its final empty chunk) followed by a closed or a silent connection. */
        enum class Ending { whole, cutAndClose, cutAndStall };
        Ending ending = Ending::whole;
        size_t bytesBeforeCut = 0;

        static Reply withBody (const juce::String& text, int status = 200);
        static Reply withData (const juce::MemoryBlock& data);
        static Reply redirectTo (const juce::String& location, int status = 301);
        static Reply stalled();
        static Reply hungUp();
        /** These bytes as the whole answer, head included, then the close. */
        static Reply asSent (const juce::MemoryBlock& answer);

        /** This answer cut after `bytes` bytes of its body. */
        Reply cutAfter (size_t bytes, Ending howItEnds) const;
        /** This answer's body chunked. */
        Reply inChunks() const;
        /** This answer's body ended only by the close of the connection. */
        Reply closeDelimited() const;
        /** This answer with another status. */
        Reply withStatus (int newStatus) const;
        /** This answer with these header lines in place of the server's own framing header, and
            its body sent byte for byte as it is, even where the lines announce another framing. */
        Reply framedBy (const juce::StringArray& lines) const;
        /** This answer with one more header line. */
        Reply withHeader (const juce::String& line) const;
        /** This answer with its own status line, such as "HTTP/1.0 200 OK". */
        Reply withStatusLine (const juce::String& line) const;
        /** This answer after interim answers, sent as they are. */
        Reply afterInterim (const juce::String& interimAnswers) const;
        /** This answer's body compressed with gzip and marked so ("Content-Encoding: gzip"), as a
            server that compresses unasked sends it. */
        Reply gzipped() const;
        /** This answer's body trickled at the rate. */
        Reply trickled (int bytesPerSecondToSend) const;
    };

    /** Listens on the port of the loopback address, or on a free one when the port is 0 (the
        port stays 0 when it is taken). */
    explicit LoopbackHttpServer (int portToListenOn = 0, const juce::String& address = "127.0.0.1");
    ~LoopbackHttpServer();

    int getPort() const noexcept            { return port; }
    /** "http://<address>:<port>/" */
    juce::String getBaseAddress() const;

    /** The answer for a path ("/firmware.xml"); paths without one get 404. */
    void setReply (const juce::String& path, Reply reply);

    /** Answers for successive requests of a path; the last one answers all further requests. */
    void setReplies (const juce::String& path, std::vector<Reply> sequence);

    /** Answers every connection with these bytes as soon as it is accepted, without reading a
        request, then closes it (logged as "(greeted)"); empty: answer requests. */
    void setGreeting (const juce::String& bytes);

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
    /** Sends the body as the reply says: whole or up to its cut, chunked or not, trickled or not. */
    bool sendBody (juce::StreamingSocket& connection, const Reply& reply);

    juce::StreamingSocket listener;
    const juce::String host;
    int port = 0;

    mutable std::mutex lock;
    std::map<juce::String, std::vector<Reply>> replies;
    juce::String greeting;
    juce::StringArray log;
    std::vector<std::thread> connections;
    juce::WaitableEvent stopping { true };
    std::atomic<bool> stopped { false };
    std::thread acceptor;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};
