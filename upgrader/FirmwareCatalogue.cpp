#include "upgrader/FirmwareCatalogue.h"

#include "common/XmlGate.h"
#include "upgrader/BackgroundTask.h"

#include <cstring>
#include <vector>

namespace
{
    juce::String& baseAddressSetting()
    {
        static juce::String address { defaultCatalogueBaseAddress };
        return address;
    }

    const juce::Identifier pidKey { "pid" }, fwKey { "fw" };

    const juce::String unavailable { "The firmware server is currently unavailable." };
    const juce::String connectionError { "Error connecting to server" };
    const juce::String unreadable { "Could not read server response" };

    constexpr int reachabilityAttempts = 3;
    constexpr int pauseBetweenAttemptsMs = 50;

    /** A caller on the message thread notices the end of a request as soon as it comes. */
    constexpr int pollMs = 0;

    /** A catalogue whose end only the close told is taken: cut short, it is not well-formed XML
        (its root is not closed), and the gate refuses it. */
    HttpFetch::Limits catalogueLimits (HttpFetch::Clock::time_point deadline, size_t maxBytes = 0)
    {
        return { catalogueTimeoutMs, deadline, catalogueMaxRedirects, maxBytes };
    }

    bool reachable (const juce::URL& url, HttpFetch::Clock::time_point deadline, HttpFetch::Cancellation& cancellation)
    {
        for (int attempt = 0; attempt < reachabilityAttempts; ++attempt)
        {
            // Only the status is asked for; the body is not read.
            const auto outcome = HttpFetch::probe (url, catalogueLimits (deadline), &cancellation);

            if (outcome.wasOk())
                return true;

            // A certificate or handshake that failed will fail again.
            if (outcome.failure == HttpFetch::Failure::secureConnection
                || ! cancellation.pause (pauseBetweenAttemptsMs, deadline))
                break;
        }

        return false;
    }

    juce::Result fetchDocument (const juce::URL& url, juce::MemoryBlock& document, HttpFetch::Cancellation& cancellation)
    {
        const auto deadline = HttpFetch::deadlineIn (catalogueDeadlineMs);

        if (! reachable (url, deadline, cancellation))
            return juce::Result::fail (unavailable);

        const auto read = HttpFetch::get (url, catalogueLimits (deadline, XmlGate::catalogue.maxBytes), document, &cancellation);

        if (read.failure == HttpFetch::Failure::tooLarge)
            return juce::Result::fail (unreadable);

        return read.wasOk() ? juce::Result::ok() : juce::Result::fail (connectionError);
    }

    /** A path's bytes with its %XX escapes decoded; false for a malformed escape. */
    bool decodeEscapes (const juce::String& text, juce::MemoryOutputStream& decoded)
    {
        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            if (*p != '%')
            {
                decoded.writeByte (*p);
                continue;
            }

            const auto high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[1]);
            const auto low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[2]) : -1;

            if (low < 0)
                return false;

            decoded.writeByte ((char) (high * 16 + low));
            p += 2;
        }

        return true;
    }

    /** Whether the bytes are UTF-8 as the standard has it: shortest forms only, no surrogate
        halves, nothing above U+10FFFF. */
    bool isStrictUtf8 (const unsigned char* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // The sequence's length and the range its second byte must lie in.
            size_t length = 0;
            unsigned char low = 0x80, high = 0xbf;

            if (lead >= 0xc2 && lead <= 0xdf)       { length = 2; }
            else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
            else if (lead == 0xed)                  { length = 3; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef)  { length = 3; }
            else if (lead == 0xf0)                  { length = 4; low = 0x90; }
            else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3)  { length = 4; }
            else                                    { return false; }

            if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
                return false;

            for (size_t k = 2; k < length; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += length;
        }

        return true;
    }

    /** The "fw" path with its escapes decoded, when it is safe (see isSafeFirmwarePath); else empty. */
    juce::String decodedFirmwarePath (const juce::String& fw)
    {
        juce::MemoryOutputStream bytes;

        if (! decodeEscapes (fw, bytes))
            return {};

        const auto* data = static_cast<const char*> (bytes.getData());
        const auto size = bytes.getDataSize();

        if (std::memchr (data, 0, size) != nullptr || ! isStrictUtf8 (static_cast<const unsigned char*> (bytes.getData()), size))
            return {};

        const auto path = juce::String::fromUTF8 (data, (int) size);

        if (path.isEmpty() || path.startsWithChar ('/'))
            return {};

        for (auto c : path)
            if (c < ' ' || c == 0x7f || juce::String (":?#\\").containsChar (c))
                return {};

        for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
            if (segment == ".." || segment == ".")
                return {};

        return path;
    }

    /** Percent-encodes every byte that may not stand as it is in a URL path; "/" separates. */
    juce::String encodePath (const juce::String& path)
    {
        static constexpr const char* keptAsTheyAre = "-._~/!$&'()*+,;=@";
        std::string encoded;

        for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;

            if ((c < 0x80 && juce::CharacterFunctions::isLetterOrDigit ((char) c)) || std::strchr (keptAsTheyAre, c) != nullptr)
                encoded += (char) c;
            else
                encoded += "%" + juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase().toStdString();
        }

        return encoded;
    }
}

juce::String catalogueBaseAddress()
{
    return baseAddressSetting();
}

void setCatalogueBaseAddress (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty())
        baseAddressSetting() = defaultCatalogueBaseAddress;
    else
        baseAddressSetting() = trimmed.endsWithChar ('/') ? trimmed : trimmed + "/";
}

bool isCatalogueAddress (const juce::String& address)
{
    // The catalogue's addresses are made by appending to the base: a query or a fragment in it
    // would take in what is appended.
    return HttpFetch::isWebAddress (address) && ! address.containsAnyOf ("?#");
}

juce::String catalogueDocumentName (int productId)
{
    return productId == 94 || productId == 130 ? "firmware-special.xml" : "firmware.xml";
}

bool isServerReachable (const juce::URL& url)
{
    BackgroundTask task ("Firmware server", [&url] (HttpFetch::Cancellation& cancellation)
    {
        return reachable (url, HttpFetch::deadlineIn (catalogueDeadlineMs), cancellation) ? juce::Result::ok()
                                                                                           : juce::Result::fail (unavailable);
    });

    return task.waitForResult (pollMs).wasOk();
}

juce::Result fetchFirmwareList (int productId, juce::ValueTree& firmwares, const std::function<bool()>& shouldStop)
{
    if (productId < 0 || productId == 2000)
        return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

    const juce::URL address (catalogueBaseAddress() + catalogueDocumentName (productId));
    juce::MemoryBlock document;

    {
        BackgroundTask task ("Firmware catalogue", [&address, &document] (HttpFetch::Cancellation& cancellation)
        {
            return fetchDocument (address, document, cancellation);
        });

        const auto fetched = task.waitForResult (pollMs, shouldStop);

        if (fetched.failed())
            return fetched;
    }

    // The document comes from the network: the gate reads it (text between entries is left out).
    auto tree = XmlGate::read (document, XmlGate::catalogue);

    if (! tree.isValid())
        return juce::Result::fail (unreadable);

    firmwares = tree;

    // The entries are taken out and the product's put back: removing the others one by one would
    // move the entries after each, in time that grows with the square of the catalogue's length.
    std::vector<juce::ValueTree> entries (firmwares.begin(), firmwares.end());
    firmwares.removeAllChildren (nullptr);

    for (const auto& entry : entries)
        if (entry[pidKey].toString().getIntValue() == productId)
            firmwares.appendChild (entry, nullptr);

    if (firmwares.getNumChildren() == 0)
        return juce::Result::fail ("No firmware matches in the server, please try again manually!");

    return juce::Result::ok();
}

bool isSafeFirmwarePath (const juce::String& fw)
{
    return decodedFirmwarePath (fw).isNotEmpty();
}

juce::URL firmwareDownloadUrl (const juce::ValueTree& entry)
{
    const auto path = decodedFirmwarePath (entry[fwKey].toString());
    return path.isNotEmpty() ? juce::URL (catalogueBaseAddress() + encodePath (path)) : juce::URL();
}
