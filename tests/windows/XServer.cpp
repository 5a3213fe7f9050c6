/*
 * Queries and drives the X server directly through Xlib, for tests that need what the server holds
 * rather than what the window manager reports. The free functions share one connection opened on
 * first use, and each returns an empty, zero or -1 result when that connection or the window id is
 * missing. Tree walks go through childrenOf: frameOf climbs from a client window to its top-level
 * window under the root, visiblePoint uses that frame and the root's children, bottom first, to
 * find a spot no later sibling covers, and isInside climbs the same way. OtherClientWindow opens a
 * second connection, so its window belongs to a separate client.
 */
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace xServer
{

namespace
{
    /** One connection of the test's own for the whole run. */
    Display* connection()
    {
        // Opened once, on the first call, and kept for the whole run; nullptr when the display
        // cannot be opened, which every caller checks.
        static Display* display = XOpenDisplay (nullptr);
        return display;
    }

    /** Sends the window's client a message of this type, with the atom named `what` (if any)
        as its first value. */
    void sendClientMessage (WindowId window, const char* type, const char* what)
    {
        auto* display = connection();

        if (display == nullptr || window == 0)
            return;

        // Zero-initialised, so the fields not set below, such as the remaining data values, go out
        // as 0.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) window;
        // With False the atom is created if the server has none by that name yet, so any type name
        // gives a usable message type.
        event.xclient.message_type = XInternAtom (display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = what != nullptr ? (long) XInternAtom (display, what, False) : 0;
        event.xclient.data.l[1] = CurrentTime;

        // With an empty event mask the event goes to the client that created the window; XSync
        // then waits until the server has processed the request.
        XSendEvent (display, (Window) window, False, NoEventMask, &event);
        XSync (display, False);
    }

    std::vector<Window> childrenOf (Display* display, Window window, Window* parent = nullptr)
    {
        Window root = 0, parentWindow = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        // On failure the list stays empty and the parent stays 0, which the tree walks below take
        // as the top.
        if (XQueryTree (display, window, &root, &parentWindow, &children, &count) != 0)
        {
            // XQueryTree lists the children bottom first in stacking order, which rootStacking and
            // visiblePoint rely on.
            result.assign (children, children + count);
            XFree (children);
        }

        if (parent != nullptr)
            *parent = parentWindow;

        return result;
    }

    /** The display number of $DISPLAY (":99" or ":99.0"); -1 when there is none. */
    int displayNumber()
    {
        const char* name = std::getenv ("DISPLAY");
        const char* colon = name != nullptr ? std::strrchr (name, ':') : nullptr;
        // atoi stops at the dot, so ":99.0" gives 99; a name without a colon gives -1.
        return colon != nullptr ? std::atoi (colon + 1) : -1;
    }
}

std::vector<WindowId> rootStacking()
{
    auto* display = connection();
    std::vector<WindowId> order;

    if (display != nullptr)
        for (auto window : childrenOf (display, DefaultRootWindow (display)))
            order.push_back (window);

    return order;
}

WindowId frameOf (WindowId window)
{
    auto* display = connection();

    if (display == nullptr || window == 0)
        return 0;

    const auto root = DefaultRootWindow (display);
    auto current = (Window) window;

    // Climbs one parent at a time and stops below the root, so for client, frame, root it returns
    // the frame; a window the manager never reparented returns itself.
    for (;;)
    {
        Window parent = 0;
        childrenOf (display, current, &parent);

        if (parent == 0 || parent == root)
            return current;

        current = parent;
    }
}

bool isViewable (WindowId window)
{
    auto* display = connection();
    XWindowAttributes attributes {};

    // Only IsViewable counts, so a mapped window under an unmapped ancestor reads as not shown.
    return display != nullptr && window != 0 && XGetWindowAttributes (display, (Window) window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

std::optional<std::pair<int, int>> visiblePoint (WindowId window, int margin)
{
    auto* display = connection();
    const auto frame = (Window) frameOf (window);
    XWindowAttributes client {};
    int left = 0, top = 0;
    Window child = 0;

    // The client's top-left corner in root coordinates is the origin of the scan below; its size
    // comes from its own attributes.
    if (display == nullptr || frame == 0 || XGetWindowAttributes (display, (Window) window, &client) == 0
        || XTranslateCoordinates (display, (Window) window, DefaultRootWindow (display), 0, 0, &left, &top, &child) == 0)
        return std::nullopt;

    // The shown windows stacked above the frame, as the server has them now.
    struct Box { int x, y, right, bottom; };
    std::vector<Box> above;
    bool frameSeen = false;

    // The root's children come bottom first, so every viewable window after the frame is stacked
    // above it, and those before it cannot cover it.
    for (auto other : childrenOf (display, DefaultRootWindow (display)))
    {
        XWindowAttributes a {};

        if (other == frame)
            frameSeen = true;
        else if (frameSeen && XGetWindowAttributes (display, other, &a) != 0 && a.map_state == IsViewable)
            above.push_back ({ a.x, a.y, a.x + a.width + 2 * a.border_width, a.y + a.height + 2 * a.border_width });
    }

    // Scans row by row in 8-pixel steps inside the margin and returns the first point outside
    // every box: a client at (100, 50) sized 400 by 300 with margin 12 tries (112, 62), then (120,
    // 62), and so on. No point is found when all are covered or the client is no larger than twice
    // the margin.
    constexpr int step = 8;

    for (int y = top + margin; y < top + client.height - margin; y += step)
        for (int x = left + margin; x < left + client.width - margin; x += step)
            if (std::none_of (above.begin(), above.end(), [x, y] (const Box& b) { return x >= b.x && y >= b.y && x < b.right && y < b.bottom; }))
                return std::make_pair (x, y);

    return std::nullopt;
}

WindowId transientFor (WindowId window)
{
    auto* display = connection();
    Window owner = 0;

    // A window without a WM_TRANSIENT_FOR hint gives 0.
    if (display == nullptr || window == 0 || XGetTransientForHint (display, (Window) window, &owner) == 0)
        return 0;

    return owner;
}

void requestClose (WindowId window)
{
    // The close request a window manager sends when the user closes a window from its frame.
    sendClientMessage (window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
}

void poke (WindowId window)
{
    // The type is the message's only content; the first value is 0.
    sendClientMessage (window, "PLIX_TEST_POKE", nullptr);
}

WindowId focusWindow()
{
    auto* display = connection();
    Window focused = 0;
    int revertTo = 0;

    // The focus may also be None or PointerRoot rather than a real window; without a connection
    // the result is 0.
    if (display != nullptr)
        XGetInputFocus (display, &focused, &revertTo);

    return focused;
}

bool isInside (WindowId inner, WindowId outer)
{
    auto* display = connection();

    if (display == nullptr || inner == 0 || outer == 0)
        return false;

    const auto root = DefaultRootWindow (display);

    // Stops at the root or when a query fails and leaves the parent at 0; a window counts as
    // inside itself.
    for (auto current = (Window) inner; current != 0 && current != root;)
    {
        if (current == outer)
            return true;

        Window parent = 0;
        childrenOf (display, current, &parent);
        current = parent;
    }

    return false;
}

int countResources (WindowId anyWindowOfClient, const std::string& kind)
{
    auto* display = connection();
    int eventBase = 0, errorBase = 0;

    if (display == nullptr || ! XResQueryExtension (display, &eventBase, &errorBase))
        return -1;

    int numClients = 0;
    XResClient* clients = nullptr;

    if (XResQueryClients (display, &numClients, &clients) == 0)
        return -1;

    XID base = 0;

    // A client's ids share its base in the bits outside its mask, so clearing those bits of any of
    // its windows gives the base: with mask 0x1fffff, window 0x400005 gives 0x400000.
    for (int i = 0; i < numClients; ++i)
        if ((anyWindowOfClient & ~(WindowId) clients[i].resource_mask) == clients[i].resource_base)
            base = clients[i].resource_base;

    XFree (clients);

    // No client owns the id: -1, kept apart from a count of zero.
    if (base == 0)
        return -1;

    int numTypes = 0;
    XResType* types = nullptr;

    if (XResQueryClientResources (display, base, &numTypes, &types) == 0)
        return -1;

    // With True no atom is created; a kind with no atom yet gives None and a count of 0.
    const auto atom = XInternAtom (display, kind.c_str(), True);
    int count = 0;

    for (int i = 0; i < numTypes; ++i)
        if (atom != None && types[i].resource_type == atom)
            count = (int) types[i].count;

    XFree (types);
    return count;
}

long serverMemoryKiB()
{
    const auto number = displayNumber();

    if (number < 0)
        return 0;

    const auto wanted = ":" + std::to_string (number);
    auto* proc = opendir ("/proc");

    if (proc == nullptr)
        return 0;

    long kib = 0;

    // Every process is checked; if more than one matches, the last one read sets the result.
    while (auto* entry = readdir (proc))
    {
        const std::string pid = entry->d_name;

        // Skips entries of /proc that are not process ids.
        if (pid.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        // The command line's arguments are separated by NULs.
        std::ifstream cmdline ("/proc/" + pid + "/cmdline");
        std::vector<std::string> arguments;

        for (std::string argument; std::getline (cmdline, argument, '\0');)
            arguments.push_back (argument);

        // Matches a server started as "Xvfb :99 ..." with the display as its first argument; one
        // with options before the display is not matched.
        const auto isServer = ! arguments.empty() && arguments[0].find ("Xvfb") != std::string::npos
                              && arguments.size() > 1 && arguments[1] == wanted;

        if (! isServer)
            continue;

        std::ifstream status ("/proc/" + pid + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmRSS:", 0) == 0)
                std::istringstream (line.substr (6)) >> kib;
    }

    closedir (proc);
    return kib;
}

//==============================================================================
OtherClientWindow::OtherClientWindow (int x, int y, int width, int height)
{
    // A connection of its own: the server and the window manager see another application.
    auto* d = XOpenDisplay (nullptr);
    // Stored even when null, so the destructor and activate can test it.
    display = d;

    if (d == nullptr)
        return;

    const auto screen = DefaultScreen (d);
    window = XCreateSimpleWindow (d, RootWindow (d, screen), x, y, (unsigned int) width, (unsigned int) height, 0,
                                  BlackPixel (d, screen), WhitePixel (d, screen));
    XStoreName (d, (Window) window, "Another Application");

    // Placed where asked, not where the window manager would choose.
    XSizeHints hints {};
    // Marks the position and size as chosen by the user, which the window manager honours.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints (d, (Window) window, &hints);

    XMapWindow (d, (Window) window);
    // The window and its map request reach the server before the constructor returns; the manager
    // may still be framing it.
    XSync (d, False);
}

OtherClientWindow::~OtherClientWindow()
{
    if (auto* d = static_cast<Display*> (display))
    {
        // The window is destroyed on the connection that created it, before that connection is
        // closed.
        if (window != 0)
            XDestroyWindow (d, (Window) window);

        XCloseDisplay (d);
    }
}

void OtherClientWindow::activate()
{
    auto* d = static_cast<Display*> (display);

    if (d == nullptr || window == 0)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // as a pager or task bar asks: honoured at once
    event.xclient.data.l[1] = CurrentTime;

    // Sent to the root with the substructure masks, the way a client asks the window manager to
    // act; XSync waits until the server has it.
    XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync (d, False);
}

} // namespace xServer
