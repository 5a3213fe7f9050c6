/*
 * Runs a scripted HTTP/1.1 server for tests. The constructor binds the listener and starts an
 * accept thread, and that thread starts one thread per connection running serve. serve reads the
 * request head and logs the path. Under the shared mutex it takes the next scripted Reply for that
 * path, then writes the head it builds and hands the body to sendBody. Reply's static makers build
 * a base answer, and its const modifiers each return an altered copy, so they chain. The stopping
 * event lets every pause end early, so the destructor can wake waiting threads before joining
 * them.
 */
#include "support/LoopbackHttpServer.h"

#include <csignal>

namespace
{
    // Also bounds how long writeAll waits for the socket to take more bytes, not only how long a
    // request read waits.
    constexpr int requestReadTimeoutMs = 5000;
    // Upper bound for a stall; the destructor's stopping signal ends it sooner.
    constexpr int longestStallMs = 60000;

    // Reason phrase for the generated status line. Codes outside the list get the generic word,
    // e.g. 418 gives "HTTP/1.1 418 Status".
    juce::String reasonFor (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 206: return "Partial Content";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default:  return "Status";
        }
    }

    // Writes the whole buffer, at most 64 KiB per call, and loops over partial writes. It returns
    // false when the socket is not writable within the timeout or a write returns zero or less, so
    // callers stop once the client has gone.
    bool writeAll (juce::StreamingSocket& socket, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            if (socket.waitUntilReady (false, requestReadTimeoutMs) != 1)
                return false;

            const auto written = socket.write (bytes, (int) juce::jmin (size, (size_t) 65536));

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    /** The request's head, up to the blank line; empty when none arrives in time. */
    juce::String readRequestHead (juce::StreamingSocket& socket)
    {
        juce::MemoryBlock head;
        char c = 0;

        // A head that reaches 16384 bytes without its blank line is treated like no head at all,
        // and the connection is dropped.
        while (head.getSize() < 16384)
        {
            // Reads one byte at a time so nothing past the blank line is consumed; a timeout, a
            // close or an error yields an empty head.
            if (socket.waitUntilReady (true, requestReadTimeoutMs) != 1 || socket.read (&c, 1, false) != 1)
                return {};

            head.append (&c, 1);

            if (head.toString().endsWith ("\r\n\r\n"))
                return head.toString();
        }

        return {};
    }
}

// The body gets the text's UTF-8 bytes without a terminating zero.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withBody (const juce::String& text, int status)
{
    Reply reply;
    reply.status = status;
    reply.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withData (const juce::MemoryBlock& data)
{
    Reply reply;
    reply.body = data;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirectTo (const juce::String& location, int status)
{
    Reply reply;
    reply.status = status;
    reply.location = location;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::stalled()
{
    Reply reply;
    reply.stallBeforeAnswer = true;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::hungUp()
{
    Reply reply;
    reply.hangUp = true;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::asSent (const juce::MemoryBlock& answer)
{
    Reply reply;
    reply.verbatim = answer;
    return reply;
}

// Keeps every other field of the answer; sendBody looks at bytesBeforeCut only when the ending is
// not whole.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::cutAfter (size_t bytes, Ending howItEnds) const
{
    auto reply = *this;
    reply.ending = howItEnds;
    reply.bytesBeforeCut = bytes;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::inChunks() const
{
    auto reply = *this;
    reply.framing = Framing::chunked;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::closeDelimited() const
{
    auto reply = *this;
    reply.framing = Framing::closeDelimited;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withStatus (int newStatus) const
{
    auto reply = *this;
    reply.status = newStatus;
    return reply;
}

// Framing asGiven makes serve add neither Content-Length nor Transfer-Encoding, so the given lines
// are the only framing the client sees.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::framedBy (const juce::StringArray& lines) const
{
    auto reply = *this;
    reply.framing = Framing::asGiven;
    reply.headers.addArray (lines);
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withHeader (const juce::String& line) const
{
    auto reply = *this;
    reply.headers.add (line);
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::trickled (int bytesPerSecondToSend) const
{
    auto reply = *this;
    reply.bytesPerSecond = bytesPerSecondToSend;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withStatusLine (const juce::String& line) const
{
    auto reply = *this;
    reply.statusLine = line;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::afterInterim (const juce::String& interimAnswers) const
{
    auto reply = *this;
    reply.interim = interimAnswers;
    return reply;
}

// Compresses the current body. The inner scope destroys the compressor so it flushes everything
// into `compressed` before the block is taken.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::gzipped() const
{
    juce::MemoryOutputStream compressed;

    {
        // By zlib's convention, window bits above 15 select the gzip wrapper instead of the zlib
        // one.
        constexpr int gzipWindowBits = 15 + 16;
        juce::GZIPCompressorOutputStream gzip (compressed, 9, gzipWindowBits);
        gzip.write (body.getData(), body.getSize());
    }

    // The header is added on each call, so gzipping twice lists it twice and compresses the
    // already compressed body.
    auto reply = withHeader ("Content-Encoding: gzip");
    reply.body = compressed.getMemoryBlock();
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer (int portToListenOn, const juce::String& address)
    : host (address)
{
    // A client may hang up while a body is still being written (the reachability test closes
    // its stream unread); that must end the write, not the test process.
    std::signal (SIGPIPE, SIG_IGN);

    // On failure port stays 0 and no accept thread starts, so the destructor finds nothing
    // joinable.
    if (! listener.createListener (portToListenOn, host))
        return;

    port = listener.getBoundPort();
    // Started only after port is set, since acceptLoop runs from this point on.
    acceptor = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters. stopped makes acceptLoop quit, the signal wakes every pause, and closing
    // the listener ends a pending waitForNextConnection, so the accept thread can be joined.
    stopped = true;
    stopping.signal();
    listener.close();

    if (acceptor.joinable())
        acceptor.join();

    // Taken only after the acceptor has ended, so no thread can be added any more. Swapping under
    // the lock and joining outside it lets serve threads that still need the lock finish.
    std::vector<std::thread> running;

    {
        const std::lock_guard<std::mutex> guard (lock);
        running.swap (connections);
    }

    for (auto& thread : running)
        thread.join();
}

juce::String LoopbackHttpServer::getBaseAddress() const
{
    return "http://" + host + ":" + juce::String (port) + "/";
}

void LoopbackHttpServer::setReply (const juce::String& path, Reply reply)
{
    setReplies (path, { std::move (reply) });
}

// Replaces any earlier script for the path; an empty sequence makes the path answer 404.
void LoopbackHttpServer::setReplies (const juce::String& path, std::vector<Reply> sequence)
{
    const std::lock_guard<std::mutex> guard (lock);
    replies[path] = std::move (sequence);
}

juce::StringArray LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return log;
}

int LoopbackHttpServer::numRequestsFor (const juce::String& path) const
{
    const std::lock_guard<std::mutex> guard (lock);
    int count = 0;

    // Counts exact matches only, so a logged "/a?x=1" is not counted for "/a".
    for (const auto& requested : log)
        if (requested == path)
            ++count;

    return count;
}

void LoopbackHttpServer::setGreeting (const juce::String& bytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    greeting = bytes;
}

void LoopbackHttpServer::clearRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    log.clear();
}

// Runs on the acceptor thread; each accepted socket goes to a new thread, and serve wraps it again
// so it closes when that thread's serve returns.
void LoopbackHttpServer::acceptLoop()
{
    while (! stopped)
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        // A null connection means the listener was closed or failed. The stopped check drops a
        // connection accepted just as the destructor starts.
        if (connection == nullptr || stopped)
            break;

        const std::lock_guard<std::mutex> guard (lock);
        // Added under the lock so it cannot race the destructor's swap of connections.
        connections.emplace_back ([this, c = connection.release()] { serve (std::unique_ptr<juce::StreamingSocket> (c)); });
    }
}

// Must be called with lock held. The first entry answers and is removed unless it is the last,
// which then answers every later request: a sequence {A, B} gives A, B, B, and so on.
LoopbackHttpServer::Reply LoopbackHttpServer::nextReplyFor (const juce::String& path)
{
    const auto found = replies.find (path);

    if (found == replies.end() || found->second.empty())
        return Reply::withBody ("not found", 404);

    auto& sequence = found->second;
    auto reply = sequence.front();

    if (sequence.size() > 1)
        sequence.erase (sequence.begin());

    return reply;
}

// stopping is a manual-reset event that only the destructor signals, so once the server stops,
// every wait returns at once. Returns true when the full time passed.
bool LoopbackHttpServer::pause (int milliseconds)
{
    return ! stopping.wait (milliseconds);
}

void LoopbackHttpServer::serve (std::unique_ptr<juce::StreamingSocket> connection)
{
    juce::String greetingToSend;

    {
        // Copied under the lock because setGreeting may change it while connections are being
        // served.
        const std::lock_guard<std::mutex> guard (lock);
        greetingToSend = greeting;

        if (greetingToSend.isNotEmpty())
            log.add ("(greeted)");
    }

    if (greetingToSend.isNotEmpty())
    {
        // The greeting goes out before any request is read, and the socket closes when serve
        // returns.
        writeAll (*connection, greetingToSend.toRawUTF8(), greetingToSend.getNumBytesAsUTF8());
        return;
    }

    const auto head = readRequestHead (*connection);

    if (head.isEmpty())
        return;

    // The path is the second word of the request line, e.g. "GET /firmware.xml HTTP/1.1" gives
    // "/firmware.xml"; any query string stays part of it.
    const auto path = head.upToFirstOccurrenceOf ("\r\n", false, false)
                          .fromFirstOccurrenceOf (" ", false, false)
                          .upToFirstOccurrenceOf (" ", false, false);

    Reply reply;

    {
        const std::lock_guard<std::mutex> guard (lock);
        log.add (path);
        // Logging and taking the reply under one lock keeps the log order and the script order the
        // same.
        reply = nextReplyFor (path);
    }

    // Returning drops the socket, which closes it without any answer.
    if (reply.hangUp)
        return;

    if (reply.stallBeforeAnswer)
    {
        // Holds the connection open and silent until the stall time ends or the server stops.
        pause (longestStallMs);
        return;
    }

    // If the server stops during the delay, the connection ends without an answer.
    if (reply.delayMs > 0 && ! pause (reply.delayMs))
        return;

    // Verbatim bytes override every other field except delayMs.
    if (! reply.verbatim.isEmpty())
    {
        writeAll (*connection, reply.verbatim.getData(), reply.verbatim.getSize());
        return;
    }

    // Interim answers come first, exactly as given, ahead of the status line.
    juce::String headers (reply.interim);
    headers << (reply.statusLine.isNotEmpty() ? reply.statusLine
                                              : "HTTP/1.1 " + juce::String (reply.status) + " " + reasonFor (reply.status))
            << "\r\n";

    // closeDelimited and asGiven add no framing header; the client then finds the body's end by
    // the close or by the script's own lines.
    if (reply.framing == Reply::Framing::chunked)
        headers << "Transfer-Encoding: chunked\r\n";
    else if (reply.framing == Reply::Framing::contentLength)
        headers << "Content-Length: " << (int) reply.body.getSize() << "\r\n";

    // Every answer closes its connection, which is what ends a closeDelimited body.
    headers << "Connection: close\r\n";

    if (reply.location.isNotEmpty())
        headers << "Location: " << reply.location << "\r\n";

    for (const auto& line : reply.headers)
        headers << line << "\r\n";

    headers << "\r\n";

    if (! writeAll (*connection, headers.toRawUTF8(), headers.getNumBytesAsUTF8()))
        return;

    // sendBody returns false when the client is gone or the server stops.
    if (! sendBody (*connection, reply))
        return;

    // cutAndClose falls through so the socket closes; cutAndStall keeps it open and silent.
    if (reply.ending == Reply::Ending::cutAndStall)
        pause (longestStallMs);
}

bool LoopbackHttpServer::sendBody (juce::StreamingSocket& connection, const Reply& reply)
{
    // A cut beyond the body's size sends the whole body but still counts as a cut, so a chunked
    // body then lacks its final empty chunk.
    const auto cut = reply.ending != Reply::Ending::whole;
    const auto size = cut ? juce::jmin (reply.bytesBeforeCut, reply.body.getSize()) : reply.body.getSize();

    // A trickle goes out in twenty pieces a second; otherwise the body goes in pieces of 4 KiB.
    constexpr int piecesPerSecond = 20;
    // e.g. 1000 bytes per second gives 50-byte pieces every 50 ms. Rates under 20 still send one
    // byte per piece, so they run at 20 bytes per second.
    const auto pieceSize = reply.bytesPerSecond > 0 ? (size_t) juce::jmax (1, reply.bytesPerSecond / piecesPerSecond)
                                                    : (size_t) 4096;

    for (size_t sent = 0; sent < size;)
    {
        // There is no pause before the first piece; a stop during a pause abandons the rest of the
        // body.
        if (reply.bytesPerSecond > 0 && sent > 0 && ! pause (1000 / piecesPerSecond))
            return false;

        const auto piece = juce::jmin (pieceSize, size - sent);
        const auto* data = static_cast<const char*> (reply.body.getData()) + sent;

        if (reply.framing == Reply::Framing::chunked)
        {
            // The chunk size line is hexadecimal, e.g. a 4096-byte piece is headed "1000".
            const auto head = juce::String::toHexString ((int) piece) + "\r\n";

            if (! writeAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8())
                || ! writeAll (connection, data, piece) || ! writeAll (connection, "\r\n", 2))
                return false;
        }
        else if (! writeAll (connection, data, piece))
        {
            return false;
        }

        sent += piece;
    }

    // The final empty chunk ends a chunked body; a cut answer goes without it.
    return reply.framing != Reply::Framing::chunked || cut || writeAll (connection, "0\r\n\r\n", 5);
}
