/*
 * Sends upgrade messages to a MIDI output and sleeps between them as an OutputPacing asks, with
 * one counter running across every call of a transfer.
 */
#include "upgrader/UpgradeSending.h"

#include "common/NibbleTransport.h"

void paceMidiOutput (OutputPacing& pacing)
{
    if (! pacing.enabled)
        return;

    // The counter is incremented before the test, so with every 2 the sleep follows each second
    // message; when pacing is disabled the counter never moves.
    if (++pacing.counter >= pacing.every)
    {
        juce::Thread::sleep (pacing.milliseconds);
        pacing.counter = 0;
    }
}

void sendSyncMessage (MidiOutputPort& output, OutputPacing& pacing)
{
    output.sendMessageNow (UpgradeProtocol::syncMessage());
    paceMidiOutput (pacing);
}

void sendCommandFrame (MidiOutputPort& output, const UpgradeProtocol::Frame& frame, OutputPacing& pacing)
{
    sendSyncMessage (output, pacing);

    for (auto byte : frame)
    {
        output.sendMessageNow (nibbleMessage (byte));
        paceMidiOutput (pacing);
    }
}
