#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The firmware catalogue client: fetches the server's XML list of firmware images, keeps the
    entries of one product and gives the download address of an entry.
*/

/** Where the catalogue and the firmware files lie unless something else is set. */
inline constexpr const char* defaultCatalogueBaseAddress = "https://firmware.velkaudioworks.example/";

/** The catalogue server's base address, ending in "/". */
juce::String catalogueBaseAddress();

/** Replaces the base address (a "/" is added when missing); an empty text restores the default. */
void setCatalogueBaseAddress (const juce::String& address);

/** Whether the text can serve as the base address: an http or https address with a host,
    without user information (in any form, empty included), query or fragment. */
bool isCatalogueAddress (const juce::String& address);

/** Time-out of every connection to the catalogue server, and of every pause in its answer. */
inline constexpr int catalogueTimeoutMs = 2000;

/** A whole catalogue request (reachability test and reading) ends by then. */
inline constexpr int catalogueDeadlineMs = 10000;

/** Redirects followed per request, and only safe ones (see HttpFetch). */
inline constexpr int catalogueMaxRedirects = 5;

/** "firmware-special.xml" for the products 94 and 130, "firmware.xml" for the others. */
juce::String catalogueDocumentName (int productId);

/** Fetches the catalogue and reduces `firmwares` to the entries of the product (at least one on
    success). The failures before the document is converted leave `firmwares` untouched.
    The server is talked to on a thread of its own; called on the message thread, this keeps the
    message loop running meanwhile, notices the end of the request when it comes, and stops the
    request as soon as `shouldStop` (when given) says so or the application is asked to quit. */
juce::Result fetchFirmwareList (int productId, juce::ValueTree& firmwares,
                                const std::function<bool()>& shouldStop = {});

/** Up to three GET attempts, 50 ms apart (a failed certificate or TLS handshake is not tried
    again, and no attempt starts past the deadline); true at the first 2xx answer. Runs as
    `fetchFirmwareList` does, keeping the message loop alive. */
bool isServerReachable (const juce::URL& url);

/** Whether a catalogue's "fw" names a file under the base address: once its escapes are decoded,
    a non-empty relative path without scheme, leading "/", "." or ".." segment, query, fragment,
    backslash or control character (an escaped "/" or "." counts as one); never for a malformed
    escape or bytes that are not well-formed UTF-8 (an encoded surrogate half or an overlong form
    among them). */
bool isSafeFirmwarePath (const juce::String& fw);

/** The base address followed by the entry's "fw", decoded and encoded again as a URL path; an
    empty URL when "fw" is not a safe path. */
juce::URL firmwareDownloadUrl (const juce::ValueTree& entry);
