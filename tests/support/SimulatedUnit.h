#pragma once

#include "support/SimulatedMidi.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

/** A unit of the family on a simulated MIDI system. In normal mode it lists an output and an
    input under its family port name; the enter-upgrade SysEx makes it leave the lists and come
    back as an output and an input under its upgrade port name. In upgrade mode it decodes the
    nibble-coded command frames (each after the sync message) and data packets, checks them, keeps
    the image and the sequence numbers it received, and answers from its own thread after a short
    delay with Note On channel 16, note = command code, velocity 0. An acknowledged reset makes it
    restart in normal mode. On cue it reacts otherwise at a chosen stage.
*/
class SimulatedUnit final : public SimulatedReceiver
{
public:
    enum class Stage { connect, erase, packet, reset };

    enum class Reaction
    {
        acknowledge,
        stayQuiet,
        sendEndSignal,  // velocity 127 with the command's note, instead of the acknowledgement
        sendGarbage,    // messages that acknowledge nothing, instead of the acknowledgement
        disappear       // the unit's ports leave the system for good
    };

    SimulatedUnit (SimulatedMidiSystem& system, const juce::String& normalPortName,
                   const juce::String& upgradePortName = "Velk firmware upgrade 1");
    ~SimulatedUnit() override;

    /** Switches to upgrade mode at once, as if it had been sent the enter-upgrade SysEx. */
    void enterUpgradeMode();
    /** The mode, once any change of ports under way has finished. */
    bool isInUpgradeMode() const;
    /** False once the unit has disappeared. */
    bool isPresent() const;

    /** How long the unit takes to answer or to restart; 0 answers at once. */
    void setReplyDelay (int milliseconds);

    /** How the unit reacts at a stage from now on. For packets, `packetIndex` picks one packet
        (0 is the first of an upload); -1 means every packet without a reaction of its own. */
    void setReaction (Stage stage, Reaction reaction, int packetIndex = -1);

    struct Command
    {
        std::uint8_t code = 0, parameter = 0;
    };

    /** The image bytes of the packets received since the last erase, filler included. */
    std::vector<std::uint8_t> receivedImage() const;
    std::vector<int> sequenceNumbers() const;
    std::vector<Command> receivedCommands() const;
    int numEnterRequests() const;
    /** Everything the unit found wrong in what it was sent (bad checksums, missing sync, ...). */
    juce::StringArray protocolErrors() const;

    void receive (const juce::MidiMessage& message) override;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void schedule (std::function<void()> action);
    void answer (std::vector<juce::MidiMessage> messages);
    void showPorts (bool upgradePorts);
    void hidePorts();
    void switchMode (bool toUpgradeMode);

    // These run with `lock` held.
    void decode (const juce::MidiMessage& message);
    void handleBlock (const std::vector<std::uint8_t>& bytes);
    Reaction reactionFor (Stage stage, int packetIndex) const;
    void react (Stage stage, std::uint8_t code, int packetIndex);

    SimulatedMidiSystem& system;
    const juce::String normalName, upgradeName;

    // Held for a whole change of the unit's ports, so that a mode read after it matches the lists.
    // Taken before `lock`, never while the system's lock is held.
    mutable std::mutex portsLock;
    mutable std::mutex lock;
    std::condition_variable wakeUp;
    std::multimap<Clock::time_point, std::function<void()>> actions;
    bool stopping = false;

    bool upgradeMode = false, present = true, syncSeen = false;
    int replyDelayMs = 1, enterRequests = 0;
    std::vector<std::uint8_t> pending, image;
    std::vector<int> sequences;
    std::vector<Command> commands;
    juce::StringArray errors;
    std::map<std::pair<Stage, int>, Reaction> reactions;

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SimulatedUnit)
};
