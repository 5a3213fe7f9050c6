#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The program's one road to MIDI: port names in system order, opening a port by its index,
    sending at once, and receiving on another thread. Production goes through JUCE's
    MidiInput and MidiOutput; tests install a simulated system in its place.
*/

/** An open MIDI output. Closing is deleting it. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    /** Sends every message of the buffer at once, in order; sample positions are ignored. */
    virtual void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) = 0;
};

/** An open MIDI input; it calls its callback on another thread between start and stop. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual void start() = 0;
    /** After this returns the callback is not called again. */
    virtual void stop() = 0;
};

class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    virtual juce::StringArray getOutputNames() = 0;
    virtual juce::StringArray getInputNames() = 0;

    /** The output at this index of `getOutputNames`, or nullptr when it cannot be opened. */
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;
    /** The input at this index of `getInputNames`, or nullptr; not started yet. */
    virtual std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback* callback) = 0;
};

/** The system the program uses: JUCE's, unless a test has installed another. */
MidiPortSystem& midiPorts();

/** Puts another port system in place for its lifetime (tests and benchmarks). */
class ScopedMidiPortSystem final
{
public:
    explicit ScopedMidiPortSystem (MidiPortSystem& replacement);
    ~ScopedMidiPortSystem();

private:
    MidiPortSystem* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedMidiPortSystem)
};
