#pragma once

/** How the program presents itself: the window title is the name, a blank, "V" and the version. */
namespace ProgramIdentity
{
    inline constexpr const char* name = "Orvane Plix";
    inline constexpr const char* version = "1.18";
}
