#include "support/SimulatedMidi.h"

#include <algorithm>

struct SimulatedMidiSystem::Port
{
    juce::String name, identifier;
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

namespace
{
    template <typename PortList>
    juce::String freeIdentifier (const PortList& ports)
    {
        for (int client = 20;; ++client)
        {
            const auto identifier = juce::String (client) + "-0";

            if (std::none_of (ports.begin(), ports.end(), [&] (const auto& p) { return p->identifier == identifier; }))
                return identifier;
        }
    }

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
    juce::Array<juce::MidiDeviceInfo> devicesOf (const PortList& ports)
    {
        juce::Array<juce::MidiDeviceInfo> devices;

        for (const auto& port : ports)
            devices.add ({ port->name, port->identifier });

        return devices;
    }
}

void SimulatedMidiSystem::addOutput (const juce::String& name, SimulatedReceiver* receiver)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    outputs.push_back (std::make_shared<Port> (Port { name, freeIdentifier (outputs), receiver, true }));
}

void SimulatedMidiSystem::addInput (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    inputs.push_back (std::make_shared<Port> (Port { name, freeIdentifier (inputs), nullptr, true }));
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

void SimulatedMidiSystem::afterMessages (int count, std::function<void()> change)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    messageCues.emplace_back (messagesSent + count, std::move (change));
}

void SimulatedMidiSystem::beforeNextOpen (std::function<void()> change)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    openCue = std::move (change);
}

void SimulatedMidiSystem::runOpenCue()
{
    std::function<void()> change;

    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        std::swap (change, openCue);
    }

    if (change)
        change();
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
    std::vector<std::function<void()>> due;

    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        ++messagesSent;

        for (auto it = messageCues.begin(); it != messageCues.end();)
        {
            if (it->first <= messagesSent)
            {
                due.push_back (std::move (it->second));
                it = messageCues.erase (it);
            }
            else
            {
                ++it;
            }
        }

        // A device that has gone away takes nothing.
        if (port.present)
        {
            log.push_back ({ port.name, juce::Time::getMillisecondCounterHiRes(), message });

            if (port.receiver != nullptr)
                port.receiver->receive (message);
        }
    }

    for (auto& change : due)
        change();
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

juce::Array<juce::MidiDeviceInfo> SimulatedMidiSystem::getOutputDevices()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return devicesOf (outputs);
}

juce::Array<juce::MidiDeviceInfo> SimulatedMidiSystem::getInputDevices()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return devicesOf (inputs);
}

std::shared_ptr<SimulatedMidiSystem::Port> SimulatedMidiSystem::openablePort (const std::vector<std::shared_ptr<Port>>& ports,
                                                                              const juce::MidiDeviceInfo& device) const
{
    for (const auto& port : ports)
        if (port->identifier == device.identifier && port->name == device.name && ! failingNames.contains (port->name))
            return port;

    return {};
}

std::unique_ptr<MidiOutputPort> SimulatedMidiSystem::openOutput (const juce::MidiDeviceInfo& device)
{
    runOpenCue();
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (auto port = openablePort (outputs, device))
        return std::make_unique<OutputPort> (*this, std::move (port));

    return {};
}

std::unique_ptr<MidiInputPort> SimulatedMidiSystem::openInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback)
{
    runOpenCue();
    const std::lock_guard<std::recursive_mutex> guard (lock);

    if (auto port = callback != nullptr ? openablePort (inputs, device) : nullptr)
        return std::make_unique<InputPort> (*this, std::move (port), callback);

    return {};
}
