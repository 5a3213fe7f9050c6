#include "upgrader/FirmwareCatalogue.h"

#include "common/XmlGate.h"
#include "upgrader/HttpFetch.h"

#include <juce_events/juce_events.h>

namespace
{
    juce::String& baseAddressSetting()
    {
        static juce::String address { defaultCatalogueBaseAddress };
        return address;
    }

    const juce::Identifier pidKey { "pid" }, fwKey { "fw" };

    constexpr int reachabilityAttempts = 3;
    constexpr int pauseBetweenAttemptsMs = 50;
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

juce::String catalogueDocumentName (int productId)
{
    return productId == 94 || productId == 130 ? "firmware-special.xml" : "firmware.xml";
}

bool isServerReachable (const juce::URL& url)
{
    for (int attempt = 0; attempt < reachabilityAttempts; ++attempt)
    {
        // The stream is closed without reading from it.
        if (HttpFetch::open (url, catalogueTimeoutMs, catalogueMaxRedirects).isSuccess())
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (pauseBetweenAttemptsMs);
    }

    return false;
}

juce::Result fetchFirmwareList (int productId, juce::ValueTree& firmwares)
{
    if (productId < 0 || productId == 2000)
        return juce::Result::fail ("Cannot fetch firmware details for Unknown product");

    const juce::URL address (catalogueBaseAddress() + catalogueDocumentName (productId));

    if (! isServerReachable (address))
        return juce::Result::fail ("The firmware server is currently unavailable.");

    juce::MemoryBlock document;

    if (HttpFetch::readAll (address, catalogueTimeoutMs, catalogueMaxRedirects,
                            XmlGate::catalogue.maxBytes, document).failed())
        return juce::Result::fail ("Error connecting to server");

    // The document comes from the network: it passes the gate before JUCE parses it.
    const auto xml = XmlGate::parse (document, XmlGate::catalogue);
    auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();

    if (! tree.isValid())
        return juce::Result::fail ("Could not read server response");

    firmwares = tree;

    for (int i = firmwares.getNumChildren(); --i >= 0;)
        if (firmwares.getChild (i)[pidKey].toString().getIntValue() != productId)
            firmwares.removeChild (i, nullptr);

    if (firmwares.getNumChildren() == 0)
        return juce::Result::fail ("No firmware matches in the server, please try again manually!");

    return juce::Result::ok();
}

bool isSafeFirmwarePath (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('/'))
        return false;

    for (auto c : path)
        if (c <= ' ' || c == 0x7f || juce::String (":?#%\\").containsChar (c))
            return false;

    for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
        if (segment == ".." || segment == ".")
            return false;

    return true;
}

juce::URL firmwareDownloadUrl (const juce::ValueTree& entry)
{
    const auto path = entry[fwKey].toString();
    return isSafeFirmwarePath (path) ? juce::URL (catalogueBaseAddress() + path) : juce::URL();
}
