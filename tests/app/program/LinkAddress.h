#pragma once

#include "app/InstanceLink.h"

#include <sys/socket.h>
#include <sys/un.h>

/** The address of the instance link's socket in `folder`, for tests that talk to it directly. */
inline sockaddr_un linkAddress (const juce::File& folder)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    folder.getChildFile (InstanceLink::socketName).getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    return address;
}
