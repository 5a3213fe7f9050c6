#pragma once

#include "common/MidiPorts.h"

#include <mutex>
#include <vector>

/** The controller's side of a simulated output port: it is handed every message that the
    program sends there, on the sending thread. */
class SimulatedReceiver
{
public:
    virtual ~SimulatedReceiver() = default;
    virtual void receive (const juce::MidiMessage& message) = 0;
};

/** A message that reached a simulated output port, with the time it was sent. */
struct RecordedMessage
{
    juce::String portName;
    double timeMs = 0.0;
    juce::MidiMessage message;
};

/** A MIDI system without hardware. Ports appear and disappear on cue (names may repeat, as
    they can on a real system), outputs record everything sent to them with a timestamp and
    hand it to their receiver, and a device answers through `sendFromDevice` from any thread.
*/
class SimulatedMidiSystem final : public MidiPortSystem
{
public:
    SimulatedMidiSystem();
    ~SimulatedMidiSystem() override;

    /** Appends a port to the end of the system's list. */
    void addOutput (const juce::String& name, SimulatedReceiver* receiver = nullptr);
    void addInput (const juce::String& name);

    /** Removes the first port of that name; an open one stays open but reaches nothing. */
    void removeOutput (const juce::String& name);
    void removeInput (const juce::String& name);

    /** Makes opening the ports of that name (both directions) fail or succeed again. */
    void setOpenFails (const juce::String& name, bool shouldFail);

    /** Delivers a message to every started input port of that name; false when none took it. */
    bool sendFromDevice (const juce::String& inputName, const juce::MidiMessage& message);

    std::vector<RecordedMessage> recorded() const;
    std::vector<RecordedMessage> recordedOn (const juce::String& outputName) const;
    void clearRecorded();

    /** How many output and input ports the program holds open right now. */
    int numOpenOutputs() const;
    int numOpenInputs() const;

    //==============================================================================
    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback* callback) override;

private:
    struct Port;
    class OutputPort;
    class InputPort;

    void deliver (Port& port, const juce::MidiMessage& message);

    mutable std::recursive_mutex lock;
    std::vector<std::shared_ptr<Port>> outputs, inputs;
    std::vector<InputPort*> openInputs;
    std::vector<RecordedMessage> log;
    juce::StringArray failingNames;
    int openOutputCount = 0;
    ScopedMidiPortSystem installation { *this };

    JUCE_DECLARE_NON_COPYABLE (SimulatedMidiSystem)
};
