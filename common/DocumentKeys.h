#pragma once

#include <juce_core/juce_core.h>

/** The names of the properties and node types of mapping documents and of the model's
    tree of mode mappings. They are built during static initialisation, before the
    application object exists, and live until the process ends. */
namespace Keys
{
    extern const juce::Identifier map, mode, name, btntogg, controls;
    extern const juce::Identifier id, kind, type, chan, value;
    extern const juce::Identifier sustain, othervalue, clockwise, faderOperatingMode;
    extern const juce::Identifier octave, transposition, curve;
    extern const juce::Identifier modes, control, pid;

    // Reserved names of the file format that nothing reads or writes.
    extern const juce::Identifier aid, buttons, car, cdr, faders, knobs, lit, pre, ptVal, ptValRt,
                                  rightValue, siz, sym, tid, val;
}
