#pragma once

#include "common/MidiPorts.h"

#include <functional>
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
    As on ALSA, a port's identifier is "<number>-0" with the lowest number from 20 up that no
    port of its direction has at the time, so a port that comes back after another left may
    get the identifier of the one that left.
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

    /** Runs `change` once `count` more messages have been sent to outputs (those that reach a
        port that has gone included), right after the last of them and outside the system's lock. */
    void afterMessages (int count, std::function<void()> change);

    /** Runs `change` at the start of the next open of a port, as if the lists changed between the
        program's look-up and its open. */
    void beforeNextOpen (std::function<void()> change);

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
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& device) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback) override;

private:
    struct Port;
    class OutputPort;
    class InputPort;

    void deliver (Port& port, const juce::MidiMessage& message);
    void runOpenCue();
    /** The listed port of that identifier and name that may be opened, or nullptr. */
    std::shared_ptr<Port> openablePort (const std::vector<std::shared_ptr<Port>>& ports, const juce::MidiDeviceInfo& device) const;

    mutable std::recursive_mutex lock;
    std::vector<std::shared_ptr<Port>> outputs, inputs;
    std::vector<InputPort*> openInputs;
    std::vector<RecordedMessage> log;
    juce::StringArray failingNames;
    int openOutputCount = 0;
    int messagesSent = 0;
    std::vector<std::pair<int, std::function<void()>>> messageCues;
    std::function<void()> openCue;
    ScopedMidiPortSystem installation { *this };

    JUCE_DECLARE_NON_COPYABLE (SimulatedMidiSystem)
};
