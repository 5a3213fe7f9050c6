#include "common/MidiPorts.h"

namespace
{
    juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;

        for (const auto& device : devices)
            names.add (device.name);

        return names;
    }

    class JuceMidiOutputPort final : public MidiOutputPort
    {
    public:
        explicit JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

        void sendMessageNow (const juce::MidiMessage& message) override    { output->sendMessageNow (message); }
        void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override { output->sendBlockOfMessagesNow (buffer); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };

    class JuceMidiInputPort final : public MidiInputPort
    {
    public:
        explicit JuceMidiInputPort (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}

        void start() override  { input->start(); }
        void stop() override   { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    class JuceMidiPortSystem final : public MidiPortSystem
    {
    public:
        juce::StringArray getOutputNames() override  { return namesOf (juce::MidiOutput::getAvailableDevices()); }
        juce::StringArray getInputNames() override   { return namesOf (juce::MidiInput::getAvailableDevices()); }

        std::unique_ptr<MidiOutputPort> openOutput (int index) override
        {
            const auto devices = juce::MidiOutput::getAvailableDevices();

            if (! juce::isPositiveAndBelow (index, devices.size()))
                return {};

            if (auto output = juce::MidiOutput::openDevice (devices[index].identifier))
                return std::make_unique<JuceMidiOutputPort> (std::move (output));

            return {};
        }

        std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback* callback) override
        {
            const auto devices = juce::MidiInput::getAvailableDevices();

            if (! juce::isPositiveAndBelow (index, devices.size()))
                return {};

            if (auto input = juce::MidiInput::openDevice (devices[index].identifier, callback))
                return std::make_unique<JuceMidiInputPort> (std::move (input));

            return {};
        }
    };

    MidiPortSystem*& installedSystem()
    {
        static MidiPortSystem* installed = nullptr;
        return installed;
    }
}

MidiPortSystem& midiPorts()
{
    if (auto* installed = installedSystem())
        return *installed;

    static JuceMidiPortSystem juceSystem;
    return juceSystem;
}

ScopedMidiPortSystem::ScopedMidiPortSystem (MidiPortSystem& replacement)
    : previous (installedSystem())
{
    installedSystem() = &replacement;
}

ScopedMidiPortSystem::~ScopedMidiPortSystem()
{
    installedSystem() = previous;
}
