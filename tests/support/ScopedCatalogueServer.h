#pragma once

#include "support/LoopbackHttpServer.h"
#include "upgrader/FirmwareCatalogue.h"

#include <array>

/** A loopback server that the catalogue client uses as its base address for the object's
    lifetime; the default address comes back afterwards. */
struct ScopedCatalogueServer
{
    ScopedCatalogueServer()     { setCatalogueBaseAddress (server.getBaseAddress()); }
    ~ScopedCatalogueServer()    { setCatalogueBaseAddress ({}); }

    LoopbackHttpServer server;
};

/** A catalogue document with one entry per (pid, name, version, fw); an empty fw leaves it out. */
inline juce::String catalogueXml (std::initializer_list<std::array<const char*, 4>> entries)
{
    juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<firmwares>\n");

    for (const auto& e : entries)
    {
        xml << "  <firmware pid=\"" << e[0] << "\" name=\"" << e[1] << "\" version=\"" << e[2] << "\"";

        if (juce::String (e[3]).isNotEmpty())
            xml << " fw=\"" << e[3] << "\"";

        xml << "/>\n";
    }

    return xml + "</firmwares>\n";
}
