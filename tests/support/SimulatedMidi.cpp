#include "support/SimulatedMidi.h"

struct SimulatedMidiSystem::Port
{
    juce::String name;
    SimulatedReceiver* receiver = nullptr;
    bool present = true;
};

class SimulatedMidiSystem::OutputPort final : public MidiOutputPort
{
public:
    OutputPort (SimulatedMidiSystem& s, std::shared_ptr<Port> p) : system (s), port (std::move (p))
    {
        const std::lock_guard<std::recursive_mutex> guard (system.lock);
        ++system.openOutputCount;
    }

    ~OutputPort() override
    {
        const std::lock_guard<std::recursive_mutex> guard (system.lock);
        --system.openOutputCount;
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        system.deliver (*port, message);
    }

    void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override
    {
        for (const auto metadata : buffer)
            system.deliver (*port, metadata.getMessage());
    }

private:
    SimulatedMidiSystem& system;
    std::shared_ptr<Port> port;
};

class SimulatedMidiSystem::InputPort final : public MidiInputPort
{
public:
    InputPort (SimulatedMidiSystem& s, std::shared_ptr<Port> p, juce::MidiInputCallback* cb)
        : system (s), port (std::move (p)), callback (cb)
    {
        const std::lock_guard<std::recursive_mutex> guard (system.lock);
        system.openInputs.push_back (this);
    }

    ~InputPort() override
    {
        const std::lock_guard<std::recursive_mutex> guard (system.lock);
        auto& open = system.openInputs;
        open.erase (std::remove (open.begin(), open.end(), this), open.end());
    }

    // Delivery holds the system's lock, so once stop() returns no callback is running or will run.
    void start() override { const std::lock_guard<std::recursive_mutex> guard (system.lock); started = true; }
    void stop() override  { const std::lock_guard<std::recursive_mutex> guard (system.lock); started = false; }

    SimulatedMidiSystem& system;
    std::shared_ptr<Port> port;
    juce::MidiInputCallback* callback;
    bool started = false;
};

//==============================================================================
SimulatedMidiSystem::SimulatedMidiSystem() = default;

SimulatedMidiSystem::~SimulatedMidiSystem()
{
    jassert (openInputs.empty() && openOutputCount == 0);
}

void SimulatedMidiSystem::addOutput (const juce::String& name, SimulatedReceiver* receiver)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    outputs.push_back (std::make_shared<Port> (Port { name, receiver, true }));
}

void SimulatedMidiSystem::addInput (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    inputs.push_back (std::make_shared<Port> (Port { name, nullptr, true }));
}

namespace
{
    template <typename PortList>
    void removeFirstNamed (PortList& ports, const juce::String& name)
    {
        for (auto it = ports.begin(); it != ports.end(); ++it)
        {
            if ((*it)->name == name)
            {
                (*it)->present = false;
                ports.erase (it);
                return;
            }
        }
    }

    template <typename PortList>
    juce::StringArray namesOf (const PortList& ports)
    {
        juce::StringArray names;

        for (const auto& port : ports)
            names.add (port->name);

        return names;
    }
}

void SimulatedMidiSystem::removeOutput (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    removeFirstNamed (outputs, name);
}

void SimulatedMidiSystem::removeInput (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    removeFirstNamed (inputs, name);
}

void SimulatedMidiSystem::setOpenFails (const juce::String& name, bool shouldFail)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    failingNames.removeString (name);

    if (shouldFail)
        failingNames.add (name);
}

bool SimulatedMidiSystem::sendFromDevice (const juce::String& inputName, const juce::MidiMessage& message)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    bool delivered = false;

    for (auto* input : openInputs)
    {
        if (input->started && input->port->present && input->port->name == inputName)
        {
            input->callback->handleIncomingMidiMessage (nullptr, message);
            delivered = true;
        }
    }

    return delivered;
}

void SimulatedMidiSystem::deliver (Port& port, const juce::MidiMessage& message)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    // A device that has gone away takes nothing.
    if (! port.present)
        return;

    log.push_back ({ port.name, juce::Time::getMillisecondCounterHiRes(), message });

    if (port.receiver != nullptr)
        port.receiver->receive (message);
}

std::vector<RecordedMessage> SimulatedMidiSystem::recorded() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return log;
}

std::vector<RecordedMessage> SimulatedMidiSystem::recordedOn (const juce::String& outputName) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    std::vector<RecordedMessage> result;

    for (const auto& entry : log)
        if (entry.portName == outputName)
            result.push_back (entry);

    return result;
}

void SimulatedMidiSystem::clearRecorded()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    log.clear();
}

int SimulatedMidiSystem::numOpenOutputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return openOutputCount;
}

int SimulatedMidiSystem::numOpenInputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) openInputs.size();
}

juce::StringArray SimulatedMidiSystem::getOutputNames()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return namesOf (outputs);
}

juce::StringArray SimulatedMidiSystem::getInputNames()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return namesOf (inputs);
}

std::unique_ptr<MidiOutputPort> SimulatedMidiSystem::openOutput (int index)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (! juce::isPositiveAndBelow (index, (int) outputs.size()) || failingNames.contains (outputs[(size_t) index]->name))
        return {};

    return std::make_unique<OutputPort> (*this, outputs[(size_t) index]);
}

std::unique_ptr<MidiInputPort> SimulatedMidiSystem::openInput (int index, juce::MidiInputCallback* callback)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (callback == nullptr || ! juce::isPositiveAndBelow (index, (int) inputs.size())
        || failingNames.contains (inputs[(size_t) index]->name))
        return {};

    return std::make_unique<InputPort> (*this, inputs[(size_t) index], callback);
}
