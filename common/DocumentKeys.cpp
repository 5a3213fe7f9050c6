/*
 * Defines each identifier declared in the header from its own text. Most texts match their C++
 * names; a few differ.
 */
#include "common/DocumentKeys.h"

namespace Keys
{
    const juce::Identifier map ("map"), mode ("mode"), name ("name"), btntogg ("btntogg"), controls ("controls");
    const juce::Identifier id ("id"), kind ("kind"), type ("type"), chan ("chan"), value ("value");
    // The stored text is hyphenated, so searching documents for this property needs
    // "fader-operating-mode", not the C++ name.
    const juce::Identifier sustain ("sustain"), othervalue ("othervalue"), clockwise ("clockwise"),
                           faderOperatingMode ("fader-operating-mode");
    const juce::Identifier octave ("octave"), transposition ("transposition"), curve ("curve");
    const juce::Identifier modes ("modes"), control ("control"), pid ("pid");

    // Here too ptVal, ptValRt and rightValue are stored with underscores.
    const juce::Identifier aid ("aid"), buttons ("buttons"), car ("car"), cdr ("cdr"), faders ("faders"),
                           knobs ("knobs"), lit ("lit"), pre ("pre"), ptVal ("pt_val"), ptValRt ("pt_val_rt"),
                           rightValue ("right_value"), siz ("siz"), sym ("sym"), tid ("tid"), val ("val");
}
