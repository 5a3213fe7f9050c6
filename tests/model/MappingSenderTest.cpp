/*
 * Checks that the model's send-to-device path writes one mapping transfer to the selected output
 * of a simulated MIDI port set. A transfer is a nine-byte SysEx header, one 0x9F message per
 * payload byte, and a 0x9E 7F 7F end marker, 144 messages in all, after which the port is closed
 * again. The fixture registers a decoy port ahead of the target, and a shared helper checks each
 * full transfer and returns its header. The tests cover header fields, failures that must change
 * nothing, ports that vanish or return during a send, and product-id normalisation.
 */
#include "common/DocumentKeys.h"
#include "support/MidiBytes.h"
#include "support/ModelFixture.h"
#include "support/SimulatedMidi.h"

#include <functional>
#include <vector>

namespace
{
    // The target port; name matching is case-sensitive, so the all-lowercase spelling is not
    // accepted.
    const juce::String portName ("Orvane 61 MIDI 1");

    class MappingSenderTest : public ModelFixture
    {
    protected:
        void SetUp() override
        {
            ModelFixture::SetUp();
            // Registered ahead of the target so the target is not first in the list, and so
            // removing this port later shifts the target's position.
            ports.addOutput ("Another Synth");
            ports.addOutput (portName);
        }

        /** Sends and checks the 144 messages; returns the header bytes. */
        std::vector<int> sendAndCheckTransfer()
        {
            // Clears messages from earlier cases, since the helper runs several times inside one
            // test.
            ports.clearRecorded();
            // Taken before the send so each data message can be compared with the byte it should
            // carry.
            const auto payload = controllerImage().payload();
            const auto result = model().sendToDevice();
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

            const auto sent = ports.recordedOn (portName);
            EXPECT_EQ (sent.size(), 144u);

            // Stops before the indexed checks below, which would read out of range on a short
            // transfer.
            if (sent.size() != 144u)
                return {};

            // Index 0 is the header, so data message i sits at sent[i + 1] and carries the high
            // nibble and then the low nibble, e.g. payload byte 0x90 gives 9F 09 00.
            for (size_t i = 0; i < payloadSize; ++i)
                EXPECT_EQ (bytesOf (sent[i + 1].message), (std::vector<int> { 0x9F, payload[i] >> 4, payload[i] & 0x0F })) << i;

            EXPECT_EQ (bytesOf (sent.back().message), (std::vector<int> { 0x9E, 0x7F, 0x7F }));
            // The send must close the port again, on success as well as on failure.
            EXPECT_EQ (ports.numOpenOutputs(), 0);
            return bytesOf (sent.front().message);
        }

        SimulatedMidiSystem ports;
    };

    // Builds the expected header; only the two product-id bytes, the flags and the mode byte vary
    // between cases.
    std::vector<int> header (int hi, int lo, int flags, int modeByte)
    {
        return { 0xF0, 0x1D, 0x03, hi, lo, flags, modeByte, 0x7F, 0xF7 };
    }
}

TEST_F (MappingSenderTest, TransfersHeaderPayloadAndEndMarker)
{
    model().setOutputDeviceName (portName);
    EXPECT_EQ (sendAndCheckTransfer(), header (0x00, 0x65, 0x00, 0x02));

    const auto sent = ports.recordedOn (portName);
    // The first payload byte here is 0x90, split into 0x09 and 0x00.
    EXPECT_EQ (bytesOf (sent[1].message), (std::vector<int> { 0x9F, 0x09, 0x00 }));

    // Every data message is followed by its own pause of at least 2 ms, before the next one or the end marker.
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_GE (sent[i + 1].timeMs - sent[i].timeMs, 1.9) << "after data message " << i - 1;
}

TEST_F (MappingSenderTest, HeaderNamesTheNormalisedProductFlagsAndMode)
{
    model().setOutputDeviceName (portName);

    struct Case { int productId; int mode; int toggle; std::vector<int> expected; };

    // Product ids are normalised first (125 to 101 = 0x65, 126 and 112 to 110 = 0x6E) and split
    // into 7-bit bytes (2000 = 15 × 128 + 80, giving 0x0F 0x50). A toggle of 0 sets flags 0x40,
    // and the mode byte is the mode plus one.
    const Case cases[] = {
        { 125, 1, 1, header (0x00, 0x65, 0x00, 0x02) },
        { 112, 6, 0, header (0x00, 0x6E, 0x40, 0x07) },
        { 2000, 5, 1, header (0x0F, 0x50, 0x00, 0x06) },
        { 126, 0, 1, header (0x00, 0x6E, 0x00, 0x01) },
        { 108, 7, 1, header (0x00, 0x6C, 0x00, 0x08) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.productId);
        model().setProductId (c.productId);
        model().setCtMode (CtMode (c.mode));
        model().setButtonToggle (c.toggle);

        // The payload carries the User Defined table in every mode, the HUI mode included.
        controllerImage().userDefinedTable[5][2] = (Byte) c.productId;
        EXPECT_EQ (sendAndCheckTransfer(), c.expected);
    }
}

TEST_F (MappingSenderTest, WithoutCurrentMapTheModeByteIsNine)
{
    // The nameless mode 8 has no map.
    model().setCtMode (CtMode (8));
    model().setProductId (101);
    model().setOutputDeviceName (portName);

    const auto sent = sendAndCheckTransfer();
    // The helper returns an empty vector if the transfer was not 144 messages, so the size is
    // checked before the mode byte is read.
    ASSERT_EQ (sent.size(), 9u);
    EXPECT_EQ (sent[6], 0x09);
}

TEST_F (MappingSenderTest, FailuresNameThePortAndSendNothing)
{
    ports.addOutput ("Stuck Port");
    ports.setOpenFails ("Stuck Port", true);

    struct Case { juce::String name; juce::String error; };

    const Case cases[] = {
        { "", "No device selected" },
        { "orvane 61 midi 1", "orvane 61 midi 1: device does not exist" },
        { "Unplugged", "Unplugged: device does not exist" },
        { "Stuck Port", "Stuck Port: could not open device" },
    };

    // Changes state before the snapshots, so the checks below compare against the values the
    // failed sends must keep.
    model().setButtonToggle (0);
    const auto payload = controllerImage().payload();
    const auto headerBytes = controllerImage().headerSysex;
    const auto modesXml = model().getModes().toXmlString();

    for (const auto& c : cases)
    {
        model().setOutputDeviceName (c.name);
        EXPECT_EQ (model().sendToDevice().getErrorMessage(), c.error);
    }

    EXPECT_TRUE (ports.recorded().empty());
    EXPECT_EQ (ports.numOpenOutputs(), 0);
    EXPECT_EQ (controllerImage().payload(), payload);
    EXPECT_EQ (controllerImage().headerSysex, headerBytes);
    EXPECT_EQ (model().getModes().toXmlString(), modesXml);
    // Failed sends still keep the last name that was set; only the transfer is refused.
    EXPECT_EQ (model().getOutputDeviceName(), "Stuck Port");
    EXPECT_EQ (model().getProductId(), 101);
}

TEST_F (MappingSenderTest, PortsThatChangeWhileSendingNeverGiveAFalseDone)
{
    using Change = std::function<void (SimulatedMidiSystem&)>;
    struct Case { juce::String what; Change change; bool delivers; };

    std::vector<Case> cases {
        { "a port listed before it leaves between the look-up and the open",
          [] (auto& midi) { midi.beforeNextOpen ([&midi] { midi.removeOutput ("Another Synth"); }); }, true },
        { "it leaves between the look-up and the open",
          [] (auto& midi) { midi.beforeNextOpen ([&midi] { midi.removeOutput (portName); }); }, false },
        { "another port leaves during the send",
          [] (auto& midi) { midi.afterMessages (10, [&midi] { midi.removeOutput ("Another Synth"); }); }, true },
    };

    // 143 leaves only the end marker unsent, and 1 leaves only the header sent.
    for (const int sent : { 1, 2, 10, 72, 143 })
    {
        const auto leaves = [sent] (SimulatedMidiSystem& midi) { midi.afterMessages (sent, [&midi] { midi.removeOutput (portName); }); };
        cases.push_back ({ "it leaves after message " + juce::String (sent), leaves, false });

        // Unplugged, then plugged in again by the next message: as on ALSA, it comes back under
        // the identifier it had, so only a look-up between the two messages can tell.
        cases.push_back ({ "it is replaced after message " + juce::String (sent), [leaves, sent] (auto& midi)
                           {
                               leaves (midi);
                               midi.afterMessages (sent + 1, [&midi] { midi.addOutput (portName); });
                           }, false });
    }

    model().setOutputDeviceName (portName);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh port set per case, so removals and re-additions from one case cannot carry into
        // the next.
        SimulatedMidiSystem midi;

        for (const auto& name : { juce::String ("Another Synth"), portName, juce::String ("Other Controller") })
            midi.addOutput (name);

        c.change (midi);
        const auto result = model().sendToDevice();

        if (c.delivers)
            EXPECT_TRUE (result.wasOk() && midi.recordedOn (portName).size() == 144u) << result.getErrorMessage();
        else
            EXPECT_EQ (result.getErrorMessage(), portName + ": device does not exist");

        // Catches messages that reach whichever port now occupies the target's former place in the
        // list.
        EXPECT_EQ (midi.recorded().size(), midi.recordedOn (portName).size()) << "messages reached another port";
        EXPECT_EQ (midi.numOpenOutputs(), 0);
    }
}

// In the listed pairs, 104 and 125 map to 101, and 114 and 126 map to 110; every other id, 0 and
// 2000 included, is returned unchanged.
TEST (ProductIdNormalisation, FamiliesShareOneId)
{
    struct Case { int in; int out; };

    for (const auto& c : { Case { 100, 100 }, Case { 101, 101 }, Case { 104, 101 }, Case { 105, 105 }, Case { 109, 109 },
                           Case { 110, 110 }, Case { 114, 110 }, Case { 115, 115 }, Case { 125, 101 }, Case { 126, 110 },
                           Case { 127, 127 }, Case { 0, 0 }, Case { 2000, 2000 } })
        EXPECT_EQ (normaliseProductId (c.in), c.out) << c.in;
}
