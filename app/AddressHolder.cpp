/*
 * Finds the user id of the local socket bound to an instance address, using the kernel's
 * socket-diagnostics netlink interface, which reports listening or unconnected sockets with their
 * bound name and owner. findAddressHolder sends one dump request and reads replies until
 * NLMSG_DONE. It passes each socket's report to uidIfNamed, which walks the report's attributes
 * for the name and the user id. An empty result comes back when no socket matches, when the socket
 * cannot be made, when a send or receive fails, on an error reply and on a malformed message.
 */
#include "app/AddressHolder.h"

#include "common/ScopedDescriptor.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
    // Rounds up to the netlink alignment: with NLMSG_ALIGNTO of 4, 13 becomes 16 and 16 stays 16.
    constexpr size_t align (size_t size) { return (size + NLMSG_ALIGNTO - 1) & ~(size_t) (NLMSG_ALIGNTO - 1); }

    /** The user id in one socket's report when it is bound to `name`. */
    std::optional<uid_t> uidIfNamed (const char* report, size_t size, const char* name, size_t nameLength)
    {
        const char* boundName = nullptr;
        size_t boundLength = 0;
        std::optional<uid_t> uid;

        // Attributes follow the fixed message, which is padded to alignment; the walk stops before
        // a header would run past the report.
        for (auto offset = align (sizeof (unix_diag_msg)); offset + sizeof (rtattr) <= size;)
        {
            rtattr attribute;
            // Copied rather than cast, so nothing is assumed about the alignment of the bytes at
            // this offset.
            std::memcpy (&attribute, report + offset, sizeof (attribute));

            // A length shorter than its own header would never move the offset, and one past the
            // report would read outside it; either ends the walk with what was found so far.
            if (attribute.rta_len < sizeof (rtattr) || offset + attribute.rta_len > size)
                break;

            const auto* payload = report + offset + RTA_LENGTH (0);
            const auto payloadSize = (size_t) attribute.rta_len - RTA_LENGTH (0);

            // The name is compared byte for byte with the caller's whole sun_path name, leading
            // zero included.
            if (attribute.rta_type == UNIX_DIAG_NAME)
            {
                boundName = payload;
                boundLength = payloadSize;
            }
            else if (attribute.rta_type == UNIX_DIAG_UID && payloadSize >= sizeof (uid_t))
            {
                uid_t value = 0;
                std::memcpy (&value, payload, sizeof (value));
                uid = value;
            }

            // Attributes are padded to four bytes: a length of 6 moves the offset by 8.
            offset += RTA_ALIGN ((size_t) attribute.rta_len);
        }

        // A matching name with no uid attribute still gives an empty result, as does a uid whose
        // name differs.
        if (boundName != nullptr && boundLength == nameLength && std::memcmp (boundName, name, nameLength) == 0)
            return uid;

        return {};
    }
}

std::optional<uid_t> findAddressHolder (const InstanceAddress& address)
{
    const ScopedDescriptor diagnostics (::socket (AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));

    if (diagnostics.get() < 0)
        return {};

    // The system answers at once; this only keeps a broken answer from blocking the start.
    const timeval patience { 1, 0 };
    ::setsockopt (diagnostics.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof (patience));

    // Every bound socket that listens or is not connected, with its name and owner.
    struct
    {
        nlmsghdr header;
        unix_diag_req request;
    } query {};

    query.header.nlmsg_len = sizeof (query);
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_UNIX;
    query.request.udiag_states = (1u << TCP_LISTEN) | (1u << TCP_CLOSE);
    query.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;

    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;

    // The kernel is the destination with a zeroed port id; a short send counts as a failure.
    if (::sendto (diagnostics.get(), &query, sizeof (query), 0, reinterpret_cast<const sockaddr*> (&kernel), sizeof (kernel)) != (ssize_t) sizeof (query))
        return {};

    const auto* name = address.address.sun_path;
    // The length covers the family field too; taking away the offset of sun_path leaves the name
    // with its leading zero, so 2+1+12 gives 13.
    const auto nameLength = (size_t) address.length - offsetof (sockaddr_un, sun_path);
    std::optional<uid_t> holder;
    alignas (nlmsghdr) char buffer[32768];

    for (;;)
    {
        // With the one-second receive timeout, a silent kernel makes recv fail with EAGAIN, which
        // ends with an empty result.
        const auto received = ::recv (diagnostics.get(), buffer, sizeof (buffer), 0);

        if (received < 0 && errno == EINTR)
            continue;

        if (received <= 0)
            return {};

        for (size_t offset = 0; offset + sizeof (nlmsghdr) <= (size_t) received;)
        {
            nlmsghdr header;
            std::memcpy (&header, buffer + offset, sizeof (header));

            // A length too short to move the offset, or one past what arrived, is treated as a
            // broken answer.
            if (header.nlmsg_len < sizeof (nlmsghdr) || offset + header.nlmsg_len > (size_t) received)
                return {};

            // The end of the dump comes after every report, so this returns the holder found, or
            // empty when no socket matched.
            if (header.nlmsg_type == NLMSG_DONE)
                return holder;

            if (header.nlmsg_type == NLMSG_ERROR)
                return {};

            const auto reportSize = (size_t) header.nlmsg_len - NLMSG_HDRLEN;

            // After a match, later reports are skipped but still read, so that the dump ends
            // cleanly; the first socket with both name and uid wins.
            if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && reportSize >= sizeof (unix_diag_msg) && ! holder.has_value())
                holder = uidIfNamed (buffer + offset + NLMSG_HDRLEN, reportSize, name, nameLength);

            offset += align (header.nlmsg_len);
        }
    }
}
