#pragma once

#include "app/InstanceAddress.h"

#include <optional>

/** The user id of the socket bound to `address`, as the system's table of local sockets reports
    it: also when the holder takes no connection (it does not listen, or its queue is full), when
    asking it would tell nothing. Empty when nothing is bound there, or when the system does not
    say (no socket diagnostics). */
std::optional<uid_t> findAddressHolder (const InstanceAddress& address);
