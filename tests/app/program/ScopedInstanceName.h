#pragma once

#include "app/InstanceAddress.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

/** Gives the single instance of the code under test a name of its own while it lives (through
    the tests' own setting), apart from any copy of the program running on the machine, from
    other tests running at the same time and from earlier tests of the same process. */
class ScopedInstanceName final
{
public:
    ScopedInstanceName()
    {
        static std::atomic<int> counter { 0 };

        if (const char* value = std::getenv (variable))
            previous = std::make_unique<std::string> (value);

        suffix = "test-" + std::to_string (::getpid()) + "-" + std::to_string (++counter);
        ::setenv (variable, suffix.c_str(), 1);
    }

    ~ScopedInstanceName()
    {
        if (previous != nullptr)
            ::setenv (variable, previous->c_str(), 1);
        else
            ::unsetenv (variable);
    }

    /** The address the code under test uses for this user. */
    InstanceAddress address() const { return InstanceAddress::ofThisUser(); }

    const std::string& getSuffix() const noexcept { return suffix; }

private:
    static constexpr const char* variable = InstanceAddress::testSuffixVariable;

    std::string suffix;
    std::unique_ptr<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedInstanceName)
};
