#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <optional>

/** The program's one road to MIDI: the ports of the moment in system order, opening the very
    port that was listed, sending at once, and receiving on another thread. Production goes
    through JUCE's MidiInput and MidiOutput; tests install a simulated system in its place.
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

    /** The ports of the moment, in system order, each with its name and identifier. The
        identifier (ALSA's "<client>-<port>") stays with a port while it exists, whatever comes or
        goes around it, but a port that arrives later may be given the identifier of one that
        left: a port is known by its identifier and its name together. */
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;

    /** Opens that port of the list, or gives nullptr when it cannot be opened or is no longer
        listed under that identifier and name; never another port. */
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& device) = 0;
    /** As openOutput; the input is not started yet. */
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& device,
                                                      juce::MidiInputCallback* callback) = 0;

    /** The names of the ports of the moment, in system order. */
    juce::StringArray getOutputNames();
    juce::StringArray getInputNames();

    /** The first port of the moment with that name, exactly or ignoring case. */
    std::optional<juce::MidiDeviceInfo> findOutput (const juce::String& name, bool ignoreCase = false);
    std::optional<juce::MidiDeviceInfo> findInput (const juce::String& name, bool ignoreCase = false);

    /** Whether that port is listed now. An open output whose port has left the system reaches
        nothing and reports nothing, also once a port of the same identifier and name has come
        back; looking the port up again, often enough, is how a sender finds out. */
    bool hasOutput (const juce::MidiDeviceInfo& device);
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
