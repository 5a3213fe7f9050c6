/*
 * Defines the rights line, then its length, which needs the line constructed first.
 */
#include "editor/AboutNotice.h"

const juce::String aboutNotice ("Copyright (C) 2012-2026 Velk Audio Works");

const unsigned int aboutNoticeLength = (unsigned int) aboutNotice.length();
