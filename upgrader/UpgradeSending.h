#pragma once

#include "common/MidiPorts.h"
#include "upgrader/UpgradeProtocol.h"

/** The pauses of one transfer: when enabled, the sender sleeps `milliseconds` after every
    `every` messages so that the system's MIDI driver keeps up (uploads pace only on Windows 10
    or later). The counter serves the whole transfer.
*/
struct OutputPacing
{
    bool enabled = false;
    int every = 2;
    int milliseconds = 1;
    int counter = 0;
};

/** The step after each sent message: counts it and sleeps when the count is reached. */
void paceMidiOutput (OutputPacing& pacing);

/** Sends the sync message, then paces. */
void sendSyncMessage (MidiOutputPort& output, OutputPacing& pacing);

/** Sends the sync message and then the frame's bytes as nibble messages, pacing after each. */
void sendCommandFrame (MidiOutputPort& output, const UpgradeProtocol::Frame& frame, OutputPacing& pacing);
