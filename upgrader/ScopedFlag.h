#pragma once

#include <juce_core/juce_core.h>

/** Inverts a bool for its lifetime: a re-entry guard for a step that runs nested message loops. */
class ScopedFlag final
{
public:
    explicit ScopedFlag (bool& flagToInvert) noexcept : flag (flagToInvert)   { flag = ! flag; }
    ~ScopedFlag() noexcept                                                   { flag = ! flag; }

private:
    bool& flag;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlag)
};
