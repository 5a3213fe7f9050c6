/*
 * Answers questions about the window manager, and moves and clicks the pointer, by running the X
 * command-line tools as child processes and reading their text output. run is the one path to
 * those tools: isRunning, stackingOrder and clientArea parse what it returns, manages builds on
 * stackingOrder, and windowOf maps a JUCE component to the id those reports use. Nothing is
 * cached, so each answer reflects the display at the moment of the call.
 */
#include "WindowManager.h"

namespace windowManager
{

namespace
{
    juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess process;

        // A tool that cannot be started gives an empty string, which callers read as nothing
        // reported: isRunning is false and the stacking order is empty.
        if (! process.start (command))
            return {};

        // Waits for the tool to finish and returns all it wrote to standard output.
        return process.readAllProcessOutput();
    }

    /** The number after "<label>:" on its own line of xwininfo's report. */
    int valueAfter (const juce::String& report, const juce::String& label)
    {
        for (const auto& line : juce::StringArray::fromLines (report))
            if (line.trim().startsWith (label + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();

        // A label that is not found gives -1, so a failed xwininfo call leaves each field of
        // clientArea at -1.
        return -1;
    }
}

bool isRunning()
{
    // The root only holds this property with a window id once a manager has set it there.
    return run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id");
}

std::vector<WindowId> stackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400005, 0x600005"
    const auto ids = run ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" }).fromFirstOccurrenceOf ("#", false, false);
    std::vector<WindowId> order;

    // Splits on commas, spaces and newlines and keeps only tokens starting with 0x, so "0x400005,
    // 0x600005" gives 0x400005 then 0x600005, and an error message gives an empty list.
    for (const auto& id : juce::StringArray::fromTokens (ids, ", \n", {}))
        if (id.startsWithIgnoreCase ("0x"))
            order.push_back ((WindowId) id.substring (2).getHexValue64());

    return order;
}

WindowId windowOf (juce::Component& component)
{
    // Goes through the top-level component, so any child maps to its window's id; a window not on
    // the desktop has no peer.
    if (auto* peer = component.getTopLevelComponent()->getPeer())
        return (WindowId) (juce::pointer_sized_uint) peer->getNativeHandle();

    return 0;
}

bool manages (WindowId window)
{
    const auto order = stackingOrder();
    // Rejects 0 first, so a component without a native window never counts as managed.
    return window != 0 && std::find (order.begin(), order.end(), window) != order.end();
}

juce::Rectangle<int> clientArea (WindowId window)
{
    // xwininfo takes the id in hex: id 4194309 becomes "0x400005".
    const auto report = run ({ "xwininfo", "-id", "0x" + juce::String::toHexString ((juce::int64) window) });
    return { valueAfter (report, "Absolute upper-left X"), valueAfter (report, "Absolute upper-left Y"),
             valueAfter (report, "Width"), valueAfter (report, "Height") };
}

void movePointerTo (juce::Point<int> screenPosition, bool click)
{
    juce::StringArray command { "xdotool", "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y) };

    // The click runs in the same xdotool call, right after the move, so it lands where the pointer
    // was just put.
    if (click)
        command.addArray ({ "click", "1" });

    run (command);
}

} // namespace windowManager
