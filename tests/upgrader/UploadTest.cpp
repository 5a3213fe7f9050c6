/*
 * Runs the MIDI upload engine end to end against a simulated unit on a simulated MIDI system, with
 * a recording owner standing in for the wizard. The fixture puts the unit into upgrade mode and
 * opens the engine on its port, so most tests only load an image and call uploadFirmware. Setting
 * the unit's reaction per stage (garbage, silence, disappearance or an end signal) drives the
 * engine into each failure message. Tests then check progress reports, status texts, the commands
 * and packets the unit received, and the timestamped messages recorded on the port. A quit during
 * a wait is tested in a child process, because a quit cannot be undone within one process.
 */
#include "support/ScopedFifo.h"
#include "support/SimulatedUnit.h"
#include "upgrader/MidiInputHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <unistd.h>

namespace
{
    using Handler = velk::FirmwareUpgraderBase::MidiInputHandler;
    using Stage = SimulatedUnit::Stage;
    using Reaction = SimulatedUnit::Reaction;

    // Serves as both the unit's input and output name. Later tests rely on its exact case, since
    // output names are matched exactly.
    const juce::String upgradePort = "Velk firmware upgrade 1";

    // One setUploadProgress call. operator== and PrintTo let gtest compare and print whole lists
    // of them.
    struct Progress
    {
        int stage, done, total;
        bool operator== (const Progress& o) const { return stage == o.stage && done == o.done && total == o.total; }
    };

    void PrintTo (const Progress& p, std::ostream* os) { *os << "(" << p.stage << ", " << p.done << ", " << p.total << ")"; }

    /** Stands in for the wizard: records what the engine tells it. */
    class RecordingOwner final : public velk::UploadOwner
    {
    public:
        // The handler reads this at creation as its model code, which
        // ModelCodeIsTheOwnersTargetAtCreation checks.
        int getTargetProduct() const override                           { return 103; }
        void setUploadProgress (int stage, int done, int total) override { progress.push_back ({ stage, done, total }); }
        void setStatusText (const juce::String& text) override
        {
            statusTexts.add (text);

            if (onStatusText != nullptr)
                onStatusText (text);
        }

        // Returning the paced flag lets each test, rather than the host system, decide whether
        // output is paced.
        bool runsOnWindows10OrLater() const override                    { return paced; }

        bool paced = false;
        // Runs after each status text is stored, so a test can act at a stage boundary while the
        // upload is still running.
        std::function<void (const juce::String&)> onStatusText;
        std::vector<Progress> progress;
        juce::StringArray statusTexts;
    };

    /** An image whose bytes are never zero, so filler stands out. */
    juce::MemoryBlock imageOfSize (size_t size)
    {
        juce::MemoryBlock block (size);

        // Bytes run 1 + (i × 7) mod 251, which stays between 1 and 251. For example, i = 36 gives
        // 252 mod 251 = 1, so the byte is 2.
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<char> (1 + (i * 7) % 251);

        return block;
    }

    /** A simulated unit already in upgrade mode, and the engine with its ports open. */
    class UpgraderUpload : public testing::Test
    {
    protected:
        // Every test starts with the unit in upgrade mode and the handler open on upgradePort.
        // Tests that need other ports close it first.
        UpgraderUpload()
        {
            unit.enterUpgradeMode();
            handler.open (upgradePort);
        }

        // Overwrites the same temporary file each time, so a later load in the same test sees the
        // newest image.
        juce::File writeImage (size_t size)
        {
            const auto image = imageOfSize (size);
            firmware.getFile().replaceWithData (image.getData(), image.getSize());
            return firmware.getFile();
        }

        juce::Result uploadImageOfSize (size_t size)
        {
            handler.loadFirmware (writeImage (size));
            return handler.uploadFirmware();
        }

        std::vector<int> sentCommandCodes() const
        {
            std::vector<int> codes;

            for (const auto& command : unit.receivedCommands())
                codes.push_back (command.code);

            return codes;
        }

        // Declaration order matters. midi is built before the unit that uses it and owner before
        // the handler that holds it, and destruction in reverse order removes the handler before
        // both.
        SimulatedMidiSystem midi;
        SimulatedUnit unit { midi, "Orv-ane 5" };
        RecordingOwner owner;
        Handler handler { owner };
        juce::TemporaryFile firmware { ".bin" };
    };

    class UpgraderUploadSizes : public UpgraderUpload,
                                public testing::WithParamInterface<size_t> {};
}

TEST_P (UpgraderUploadSizes, UnitReceivesTheImageWithZeroFillerInNumberedPackets)
{
    const auto size = GetParam();
    // Packets round up: 1000 bytes give (1000 + 511) / 512 = 2. total is the size plus 3, and the
    // first three reports count 0, 1 and 2 before any packet.
    const auto packets = (size + 511) / 512;
    const auto total = (int) size + 3;

    const auto result = uploadImageOfSize (size);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto expectedImage = imageOfSize (size);
    // The last packet is filled with zeros up to 512 bytes, so the unit holds the image padded to
    // a whole number of packets.
    expectedImage.setSize (packets * 512, true);
    const auto received = unit.receivedImage();
    ASSERT_EQ (received.size(), expectedImage.getSize());
    EXPECT_EQ (std::memcmp (received.data(), expectedImage.getData(), received.size()), 0);

    // Sequence numbers start at 0 and rise by one per packet.
    std::vector<int> expectedSequence (packets);
    std::iota (expectedSequence.begin(), expectedSequence.end(), 0);
    EXPECT_EQ (unit.sequenceNumbers(), expectedSequence);

    const auto commands = unit.receivedCommands();
    // Only connect, erase and reset go out. The erase parameter is 0x70 because model 103 is not
    // one of the 0x71 codes.
    ASSERT_EQ (commands.size(), 3u);
    EXPECT_EQ (commands[0].code, 0x7F);
    EXPECT_EQ (commands[1].code, 0x00);
    EXPECT_EQ (commands[1].parameter, 0x70);
    EXPECT_EQ (commands[2].code, 0x02);
    EXPECT_TRUE (unit.protocolErrors().isEmpty()) << unit.protocolErrors().joinIntoString ("; ");

    std::vector<Progress> expectedProgress { { 4, 0, total }, { 4, 1, total }, { 4, 2, total } };

    // Each packet reports its end offset, p × 512. The last report can therefore exceed total:
    // with 1000 bytes it is 1024 of 1003.
    for (size_t p = 1; p <= packets; ++p)
        expectedProgress.push_back ({ 4, (int) (p * 512), total });

    EXPECT_EQ (owner.progress, expectedProgress);
    EXPECT_EQ (owner.statusTexts.joinIntoString ("|"), "Connecting...|Erasing...|Installing...|Resetting...");

    // Every message went out as sent: 3 frames with their sync messages and 530 per packet.
    EXPECT_EQ (midi.recordedOn (upgradePort).size(), 3 * 18 + packets * 530);
}

// 512 and 63487 are the smallest and largest accepted sizes. 63487 needs 124 packets with one
// filler byte, and 1000 ends in a partial packet.
INSTANTIATE_TEST_SUITE_P (Upgrader, UpgraderUploadSizes, testing::Values (size_t (512), size_t (1000), size_t (63487)));

TEST_F (UpgraderUpload, SecondPacketOfAThousandBytesReportsTheWholePacket)
{
    ASSERT_TRUE (uploadImageOfSize (1000).wasOk());
    ASSERT_EQ (owner.progress.size(), 5u);
    EXPECT_EQ (owner.progress[4], (Progress { 4, 1024, 1003 }));
}

TEST_F (UpgraderUpload, PacedUploadPausesAfterEverySecondMessage)
{
    owner.paced = true;
    // 600 bytes make two packets.
    ASSERT_TRUE (uploadImageOfSize (600).wasOk());
    EXPECT_EQ (unit.sequenceNumbers(), (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (unit.protocolErrors().isEmpty());

    // One count runs through the whole upload, frames and packets alike: a pause of at least
    // 1 ms follows the 2nd, 4th, 6th ... message.
    const auto sent = midi.recordedOn (upgradePort);
    // That is 54 frame messages plus 1060 packet messages.
    ASSERT_EQ (sent.size(), 3 * 18 + 2 * 530u);

    // i walks the zero-based indices of the 2nd, 4th, 6th and later messages. A gap of 0.9 ms is
    // accepted for the pause of at least 1 ms.
    for (size_t i = 1; i + 1 < sent.size(); i += 2)
        ASSERT_GE (sent[i + 1].timeMs - sent[i].timeMs, 0.9) << "after message " << i;
}

TEST_F (UpgraderUpload, ImagesOutsideTheSizeLimitsAreRefusedBeforeAnythingIsSent)
{
    // 511 and 63488 lie just outside the accepted range of 512 to 63487, and 0 and 200000 lie well
    // outside it.
    for (auto size : { size_t (511), size_t (63488), size_t (0), size_t (200000) })
    {
        const auto result = uploadImageOfSize (size);
        EXPECT_EQ (result.getErrorMessage(), "Firmware may not exist!") << size;
    }

    handler.loadFirmware (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("missing", ".bin"));
    EXPECT_EQ (handler.uploadFirmware().getErrorMessage(), "Firmware may not exist!");

    // Refusal comes before connect, so nothing reaches the port and no progress is reported.
    EXPECT_TRUE (midi.recordedOn (upgradePort).empty());
    EXPECT_TRUE (owner.progress.empty());
}

TEST_F (UpgraderUpload, OnlyARegularFileIsReadAsTheImageAndNothingIsWaitedFor)
{
    const ScopedFifo fifo ("firmware.bin");
    ASSERT_TRUE (fifo.wasCreated());

    // Opening a FIFO for reading blocks until a writer appears, /dev/zero and /dev/urandom never
    // end, and a directory has no data. Each must be refused within 5 seconds.
    for (const auto& file : { fifo.getFile(), juce::File ("/dev/zero"), juce::File ("/dev/urandom"), fifo.getFile().getParentDirectory() })
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto started = std::chrono::steady_clock::now();
        handler.loadFirmware (file);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
        EXPECT_EQ (handler.uploadFirmware().getErrorMessage(), "Firmware may not exist!");
    }

    EXPECT_TRUE (midi.recordedOn (upgradePort).empty());

    // A link to a regular image is read.
    const auto link = fifo.getFile().getSiblingFile ("link.bin");
    // Passing true replaces any existing link. What decides acceptance is the regular file behind
    // the link.
    ASSERT_TRUE (writeImage (512).createSymbolicLink (link, true));
    handler.loadFirmware (link);
    EXPECT_TRUE (handler.uploadFirmware().wasOk());
    link.deleteFile();
}

TEST_F (UpgraderUpload, NoInputOrNoOutputIsReportedFirst)
{
    // With both ports closed, the missing input is reported rather than the missing output.
    handler.close();
    handler.loadFirmware (writeImage (512));
    EXPECT_EQ (handler.uploadFirmware().getErrorMessage(), "No MIDI input device is open");

    // An input without an output of the same name.
    midi.addInput ("Lonely input");
    // The input is found despite the different case and stays open. Without an output of that
    // name, though, the handler does not count as open.
    handler.open ("LONELY INPUT");
    EXPECT_FALSE (handler.isOpen());
    EXPECT_EQ (midi.numOpenInputs(), 1);
    EXPECT_EQ (handler.uploadFirmware().getErrorMessage(), "No MIDI output device is open");
}

TEST_F (UpgraderUpload, UnitThatAnswersOnlyGarbageAtConnectFails)
{
    // Only the connect command goes out, because a failed connect ends the upload before erase.
    unit.setReaction (Stage::connect, Reaction::sendGarbage);

    EXPECT_EQ (uploadImageOfSize (512).getErrorMessage(), "Could not connect to hardware");
    EXPECT_EQ (sentCommandCodes(), (std::vector<int> { 0x7F }));
}

TEST_F (UpgraderUpload, UnitThatDisappearsAtEraseFails)
{
    unit.setReaction (Stage::erase, Reaction::disappear);

    EXPECT_EQ (uploadImageOfSize (512).getErrorMessage(), "Could not erase existing firmware");
    EXPECT_FALSE (unit.isPresent());
    // The erase failure ends the upload before any packet is sent.
    EXPECT_TRUE (unit.sequenceNumbers().empty());
}

TEST_F (UpgraderUpload, SilentPacketEndsTheUpload)
{
    // Packet 0 is acknowledged, so progress ends at 512 of 2003; packet 1 gets no answer.
    unit.setReaction (Stage::packet, Reaction::stayQuiet, 1);

    EXPECT_EQ (uploadImageOfSize (2000).getErrorMessage(), "Could not write new firmware");
    // Nothing is retried and nothing follows: no third packet, no reset.
    EXPECT_EQ (unit.sequenceNumbers(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (sentCommandCodes(), (std::vector<int> { 0x7F, 0x00 }));
    EXPECT_EQ (owner.progress.back(), (Progress { 4, 512, 2003 }));
}

TEST_F (UpgraderUpload, EndSignalAtResetAsksForAPowerCycle)
{
    unit.setReaction (Stage::reset, Reaction::sendEndSignal);

    EXPECT_EQ (uploadImageOfSize (512).getErrorMessage(),
               "Your firmware has been upgraded! Power off your unit and wait for 5 seconds, "
               "then turn back on for changes to take effect");
    // The end signal at reset comes back as an error message even though all three commands went
    // out and the upgrade went through.
    EXPECT_EQ (sentCommandCodes(), (std::vector<int> { 0x7F, 0x00, 0x02 }));
}

TEST_F (UpgraderUpload, ResetWaitEndsOnTheEndSignal)
{
    // A reset acknowledgement that comes half a second after the end signal is not waited for.
    unit.setReaction (Stage::reset, Reaction::sendEndSignal);
    // Must be joined before the test returns. Destroying a joinable std::thread calls
    // std::terminate, and the thread also uses the fixture's midi.
    std::thread lateAcknowledgement;

    // The status callback runs as the reset stage begins, so the 500 ms delay makes the 0x9F 0x02
    // reset acknowledgement arrive after the unit's end signal.
    owner.onStatusText = [&] (const juce::String& text)
    {
        if (text == "Resetting...")
            lateAcknowledgement = std::thread ([this]
            {
                juce::Thread::sleep (500);
                midi.sendFromDevice (upgradePort, juce::MidiMessage (0x9F, 0x02, 0x00, 0.0));
            });
    };

    const auto result = uploadImageOfSize (512);
    // joinable is true only if the callback fired, which shows the reset stage was reached.
    ASSERT_TRUE (lateAcknowledgement.joinable());
    lateAcknowledgement.join();

    // The result is the power-cycle message, so the end signal ended the wait without waiting for
    // the late acknowledgement.
    EXPECT_TRUE (result.getErrorMessage().startsWith ("Your firmware has been upgraded! Power off your unit"));
}

TEST_F (UpgraderUpload, ResetThatHearsNothingSucceeds)
{
    unit.setReaction (Stage::reset, Reaction::stayQuiet);

    EXPECT_TRUE (uploadImageOfSize (512).wasOk());
}

TEST_F (UpgraderUpload, SecondUploadStartsItsSequenceAfresh)
{
    ASSERT_TRUE (uploadImageOfSize (1024).wasOk());

    // The acknowledged reset sent the unit back to normal mode; bring it back.
    for (int i = 0; i < 1000 && unit.isInUpgradeMode(); ++i)
        juce::Thread::sleep (1);

    // The loop above polls for up to about one second. By then the unit must have left upgrade
    // mode after the acknowledged reset.
    ASSERT_FALSE (unit.isInUpgradeMode());

    unit.enterUpgradeMode();
    handler.open (upgradePort);
    ASSERT_TRUE (uploadImageOfSize (700).wasOk());
    // A sequence carried over from the first upload would have numbered these packets 2 and 3.
    EXPECT_EQ (unit.sequenceNumbers(), (std::vector<int> { 0, 1 }));
}

TEST_F (UpgraderUpload, PortsClosedWhileTheUploadRunsEndItCleanly)
{
    // The wizard is called back between the stages; whatever it does then must not crash the upload.
    for (auto* stage : { "Erasing...", "Installing...", "Resetting..." })
    {
        // Closing from inside the status callback removes the ports between stages. Whichever
        // stage it hits, the upload must report the missing output.
        owner.onStatusText = [this, stage] (const juce::String& text)
        {
            if (text == stage)
                handler.close();
        };

        // The previous round closed the handler, so each round re-enters upgrade mode and reopens
        // the port.
        unit.enterUpgradeMode();
        handler.open (upgradePort);
        EXPECT_EQ (uploadImageOfSize (1024).getErrorMessage(), "No MIDI output device is open") << stage;
    }
}

//==============================================================================
namespace
{
    /** A quit of the program asked while the engine waits for the unit. */
    struct QuitCase
    {
        const char* name;
        Stage stage;
        /** The wait has begun once this many frames and packets have reached the unit. */
        size_t frames, packets;
        /** The unit's answer, which comes just before the quit; -1: none comes. */
        int answer;
    };

    void PrintTo (const QuitCase& c, std::ostream* os)   { *os << c.name; }

    /** Runs a function on the message thread every millisecond. */
    struct Poll final : private juce::Timer
    {
        // A 1 ms juce::Timer calls tick on the message thread. The destructor stops the timer
        // before tick, which captures test locals, is destroyed.
        explicit Poll (std::function<void()> f) : tick (std::move (f))   { startTimer (1); }
        ~Poll() override                                                 { stopTimer(); }
        void timerCallback() override                                    { tick(); }

        std::function<void()> tick;
    };

    class UpgraderUploadQuit : public UpgraderUpload, public testing::WithParamInterface<QuitCase>
    {
    protected:
        /** Uploads two packets to a unit that stays quiet at the stage, answers for it once the
            stage's wait has begun and asks the program to quit. Exits the process with 0 when
            nothing reached the unit after the quit and the upload says it was stopped. A quit is
            for good, so this runs in a process of its own. */
        [[noreturn]] void quitDuringTheWait()
        {
            const auto& c = GetParam();
            // With the unit silent at this stage, the engine stays in the stage's wait until the
            // poll acts.
            unit.setReaction (c.stage, Reaction::stayQuiet, 0);
            handler.loadFirmware (writeImage (1000));

            auto quit = false;
            // The number of messages recorded at the quit. Any count above it afterwards means
            // something was sent after the quit.
            size_t sentAtQuit = 0;
            const Poll poll ([&]
            {
                // Acts only once, and only after the unit has received enough frames and packets
                // to place the engine inside the wait.
                if (quit || unit.receivedCommands().size() < c.frames || unit.sequenceNumbers().size() < c.packets)
                    return;

                // The answer is injected before the quit so a reply is already pending when it
                // comes; -1 skips it.
                if (c.answer >= 0)
                    midi.sendFromDevice (upgradePort, juce::MidiMessage (0x9F, c.answer, 0x00, 0.0));

                sentAtQuit = midi.recordedOn (upgradePort).size();
                juce::MessageManager::getInstance()->stopDispatchLoop();
                quit = true;
            });

            const auto result = handler.uploadFirmware();
            const auto sentAfterQuit = midi.recordedOn (upgradePort).size() - sentAtQuit;
            // The line goes to stderr because EXPECT_EXIT matches its pattern against the child's
            // stderr. _exit does not flush stdio buffers, hence the fflush.
            std::fprintf (stderr, "quit during the wait: %d messages reached the unit afterwards "
                                  "(%d frames and %d packets in all), result \"%s\"\n",
                          (int) sentAfterQuit, (int) unit.receivedCommands().size(), (int) unit.sequenceNumbers().size(),
                          result.getErrorMessage().toRawUTF8());
            std::fflush (stderr);

            ::_exit (quit && sentAfterQuit == 0 && Handler::wasStopped (result) ? 0 : 1);
        }
    };

    TEST_P (UpgraderUploadQuit, SendsNothingMoreAndSaysTheUploadWasStopped)
    {
        // The threadsafe style re-executes the test binary for the child, so the child does not
        // start from a forked copy of the parent's running threads.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        // Exit code 0 means all three conditions checked in quitDuringTheWait held.
        EXPECT_EXIT (quitDuringTheWait(), testing::ExitedWithCode (0), "quit during the wait");
    }

    // The connect wait begins after 1 frame, the erase wait after 2, and the packet wait after 2
    // frames and 1 packet. 0x7F, 0x00 and 0x01 are the acknowledgement notes of those stages, and
    // the last case quits with no answer at all.
    INSTANTIATE_TEST_SUITE_P (Upgrader, UpgraderUploadQuit, testing::Values (
        QuitCase { "ConnectWaitAfterTheAnswer", Stage::connect, 1, 0, 0x7F },
        QuitCase { "EraseWaitAfterTheAnswer",   Stage::erase,   2, 0, 0x00 },
        QuitCase { "PacketWaitAfterTheAnswer",  Stage::packet,  2, 1, 0x01 },
        QuitCase { "EraseWaitBeforeTheAnswer",  Stage::erase,   2, 0, -1 }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}

//==============================================================================
TEST_F (UpgraderUpload, CloseReleasesBothPortsButOnlyWhenAnInputIsOpen)
{
    ASSERT_TRUE (handler.isOpen());
    handler.close();
    EXPECT_FALSE (handler.isOpen());
    // Closing with the input open releases both ports.
    EXPECT_EQ (midi.numOpenInputs(), 0);
    EXPECT_EQ (midi.numOpenOutputs(), 0);

    // With only an output open, close leaves it open.
    midi.addOutput ("Output only");
    handler.open ("Output only");
    EXPECT_FALSE (handler.isOpen());
    // An output with no input of that name is opened and held, but the handler does not count as
    // open.
    EXPECT_EQ (midi.numOpenOutputs(), 1);

    handler.close();
    EXPECT_EQ (midi.numOpenOutputs(), 1);

    // The input's name is matched ignoring case, the output's exactly.
    handler.open ("velk FIRMWARE upgrade 1");
    // The input matched despite the case difference, while the output, matched exactly, did not
    // open. The Output only output held before was released by this open, leaving none.
    EXPECT_EQ (midi.numOpenInputs(), 1);
    EXPECT_EQ (midi.numOpenOutputs(), 0);
}

TEST_F (UpgraderUpload, PortsThatShiftBeforeTheOpenAreStillTheOnesLookedUp)
{
    handler.close();
    SimulatedUnit second { midi, "Orv-ane 3", "Velk firmware upgrade 2" };
    second.enterUpgradeMode();
    // The bystander ports must receive nothing, which shows the open did not land on a
    // neighbouring device.
    midi.addOutput ("Bystander");
    midi.addInput ("Bystander");

    // The first unit's ports, listed before the second's, leave between the look-up and the open.
    midi.beforeNextOpen ([this]
    {
        midi.removeOutput (upgradePort);
        midi.removeInput (upgradePort);
    });

    // The removal moves later ports up one place, so opening by the position found at look-up
    // would reach another device. The upload must still reach the second unit.
    handler.open ("Velk firmware upgrade 2");
    EXPECT_TRUE (uploadImageOfSize (512).wasOk());
    EXPECT_EQ (second.receivedImage().size(), 512u);
    EXPECT_TRUE (midi.recordedOn ("Bystander").empty());
}

TEST_F (UpgraderUpload, ModelCodeIsTheOwnersTargetAtCreation)
{
    EXPECT_EQ (handler.getModelCode(), 103);
}

TEST_F (UpgraderUpload, PortThatFailsToOpenStaysClosed)
{
    handler.close();
    // The port is listed but refuses to open. The handler then stays closed, and the upload
    // reports no input.
    midi.setOpenFails (upgradePort, true);
    handler.open (upgradePort);
    EXPECT_FALSE (handler.isOpen());
    EXPECT_EQ (handler.uploadFirmware().getErrorMessage(), "No MIDI input device is open");
}
