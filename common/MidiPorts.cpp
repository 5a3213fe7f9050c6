/*
 * Puts JUCE's MIDI inputs and outputs behind the MidiPortSystem interface. The non-virtual helpers
 * (names, lookups by name, hasOutput) are built only on the virtual device listings, so a
 * replacement system supplies just listing and opening. midiPorts returns an installed replacement
 * when there is one, else a JUCE system made on first use; ScopedMidiPortSystem installs a
 * replacement and puts the previous one back when it goes.
 */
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

    // Gives the first match in system order: with ports "Synth" then "synth", a search for "SYNTH"
    // ignoring case finds "Synth", and without ignoring case finds nothing.
    std::optional<juce::MidiDeviceInfo> firstNamed (const juce::Array<juce::MidiDeviceInfo>& devices,
                                                    const juce::String& name, bool ignoreCase)
    {
        for (const auto& device : devices)
            if (ignoreCase ? device.name.equalsIgnoreCase (name) : device.name == name)
                return device;

        return std::nullopt;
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
        juce::Array<juce::MidiDeviceInfo> getOutputDevices() override  { return juce::MidiOutput::getAvailableDevices(); }
        juce::Array<juce::MidiDeviceInfo> getInputDevices() override   { return juce::MidiInput::getAvailableDevices(); }

        // JUCE opens whatever port has the identifier when it opens, and names the result after
        // that port: a different name means the listed port has gone and another took its place.
        std::unique_ptr<MidiOutputPort> openOutput (const juce::MidiDeviceInfo& device) override
        {
            auto output = juce::MidiOutput::openDevice (device.identifier);

            // Returning empty here drops `output`, which closes the port that was opened under the
            // reused identifier.
            if (output == nullptr || output->getDeviceInfo() != device)
                return {};

            return std::make_unique<JuceMidiOutputPort> (std::move (output));
        }

        std::unique_ptr<MidiInputPort> openInput (const juce::MidiDeviceInfo& device, juce::MidiInputCallback* callback) override
        {
            auto input = juce::MidiInput::openDevice (device.identifier, callback);

            if (input == nullptr || input->getDeviceInfo() != device)
                return {};

            return std::make_unique<JuceMidiInputPort> (std::move (input));
        }
    };

    // A reference to a function-local static pointer, so the scoped installer can assign it and it
    // exists before any other static needs it.
    MidiPortSystem*& installedSystem()
    {
        static MidiPortSystem* installed = nullptr;
        return installed;
    }
}

juce::StringArray MidiPortSystem::getOutputNames()  { return namesOf (getOutputDevices()); }
juce::StringArray MidiPortSystem::getInputNames()   { return namesOf (getInputDevices()); }

std::optional<juce::MidiDeviceInfo> MidiPortSystem::findOutput (const juce::String& name, bool ignoreCase)
{
    return firstNamed (getOutputDevices(), name, ignoreCase);
}

std::optional<juce::MidiDeviceInfo> MidiPortSystem::findInput (const juce::String& name, bool ignoreCase)
{
    return firstNamed (getInputDevices(), name, ignoreCase);
}

bool MidiPortSystem::hasOutput (const juce::MidiDeviceInfo& device)
{
    // Compares name and identifier together: a port still under the same identifier but with a new
    // name counts as gone.
    return getOutputDevices().contains (device);
}

MidiPortSystem& midiPorts()
{
    if (auto* installed = installedSystem())
        return *installed;

    // Made only on the first call with nothing installed, then kept until the process ends; while
    // a replacement is installed it is not returned.
    static JuceMidiPortSystem juceSystem;
    return juceSystem;
}

// The previous system is kept before it is overwritten, so scopes that end in reverse order of
// creation restore correctly: installing A then B, ending B brings back A, and ending A brings
// back the JUCE system.
ScopedMidiPortSystem::ScopedMidiPortSystem (MidiPortSystem& replacement)
    : previous (installedSystem())
{
    installedSystem() = &replacement;
}

ScopedMidiPortSystem::~ScopedMidiPortSystem()
{
    installedSystem() = previous;
}
