#pragma once

#include <juce_core/juce_core.h>

/** The rights line of the About box. */
extern const juce::String aboutNotice;

/** Its length in characters, computed once at start-up. */
extern const unsigned int aboutNoticeLength;
