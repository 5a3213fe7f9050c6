#pragma once

#include "interp/Scheme.h"

#include <string>

/** What a stop handler throws in tests, so that a stop ends the evaluation, not the process. */
struct SchemeStopped final
{
    std::string line;
};

[[noreturn]] inline void throwSchemeStop (const std::string& line)
{
    throw SchemeStopped { line };
}

/** Installs the throwing stop handler for as long as it lives. */
class ScopedThrowingStop final
{
public:
    ScopedThrowingStop() : previous (schemeSetStopHandler (throwSchemeStop)) {}
    ~ScopedThrowingStop()   { schemeSetStopHandler (previous); }

    ScopedThrowingStop (const ScopedThrowingStop&) = delete;
    ScopedThrowingStop& operator= (const ScopedThrowingStop&) = delete;

private:
    SchemeStopHandler previous;
};

/** Reads and evaluates a text in an environment: the printed value, or "stop: " and the
    line of the stop. */
inline std::string evaluateCatchingStops (const std::string& text, SchemeEnvironment& environment)
{
    const ScopedThrowingStop throwing;

    try
    {
        return schemeToString (schemeEval (schemeRead (text), &environment));
    }
    catch (const SchemeStopped& stop)
    {
        return "stop: " + stop.line;
    }
}

/** Reads a text: the printed expression, or "stop: " and the line of the stop. */
inline std::string readCatchingStops (const std::string& text)
{
    const ScopedThrowingStop throwing;

    try
    {
        return schemeToString (schemeRead (text));
    }
    catch (const SchemeStopped& stop)
    {
        return "stop: " + stop.line;
    }
}
