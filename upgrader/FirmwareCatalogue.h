#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** The firmware catalogue client: fetches the server's XML list of firmware images, keeps the
    entries of one product and gives the download address of an entry.
*/

/** Where the catalogue and the firmware files lie unless something else is set. */
inline constexpr const char* defaultCatalogueBaseAddress = "https://firmware.velkaudioworks.example/";

/** The catalogue server's base address, ending in "/". */
juce::String catalogueBaseAddress();

/** Replaces the base address (a "/" is added when missing); an empty text restores the default. */
void setCatalogueBaseAddress (const juce::String& address);

/** Time-out of every connection to the catalogue server. */
inline constexpr int catalogueTimeoutMs = 2000;

/** Redirects followed per request, and only safe ones (same host, never down to http). */
inline constexpr int catalogueMaxRedirects = 5;

/** "firmware-special.xml" for the products 94 and 130, "firmware.xml" for the others. */
juce::String catalogueDocumentName (int productId);

/** Fetches the catalogue and reduces `firmwares` to the entries of the product (at least one on
    success). The failures before the document is converted leave `firmwares` untouched. */
juce::Result fetchFirmwareList (int productId, juce::ValueTree& firmwares);

/** Up to three GET attempts, 50 ms of message loop apart; true at the first 2xx answer. */
bool isServerReachable (const juce::URL& url);

/** Whether a catalogue's "fw" can name a file under the base address: a non-empty relative
    path without scheme, leading "/", "..", query, fragment, escapes, backslashes or blanks. */
bool isSafeFirmwarePath (const juce::String& path);

/** The base address followed by the entry's "fw"; an empty URL when "fw" is not a safe path. */
juce::URL firmwareDownloadUrl (const juce::ValueTree& entry);
