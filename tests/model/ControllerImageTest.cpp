/*
 * Tests the shared controller image, a byte model of the controller's settings. The image covers
 * payload serialisation, the mode-dependent factory reset, the header sysex builder, and the
 * per-control readers that choose bytes from the image by mode. controllerImage() returns one
 * shared object: edits made through one reference are seen by later calls, so each test starts by
 * replacing it and resetting it for mode 1. Tests then edit single bytes and check which readers,
 * modes and resets see the change.
 */
#include "model/ControllerImage.h"

#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    class ControllerImageTest : public testing::Test
    {
    protected:
        // Assigning a default image first drops edits left by earlier tests; the mode-1 reset then
        // fills in the factory records.
        void SetUp() override
        {
            // Without this, edits made in one test would carry into the next through the shared
            // image.
            controllerImage() = ControllerImage();
            resetImageFromFactory (CtMode (1));
        }
    };
}

TEST_F (ControllerImageTest, FactoryPayloadInModeOneIsByteExact)
{
    // 27 leading bytes followed by 23 five-byte rows, 142 bytes in all.
    const std::vector<int> expected {
        0x90, 0x08, 0x08, 0x00, 0xF1,
        0x0B, 0xB0, 0x40, 0x00, 0x7F, 0xF1,
        0x0B, 0xB0, 0x0B, 0x00, 0x7F, 0xF1,
        0x1E, 0xE0, 0x01, 0x01, 0x00,
        0x1B, 0xB0, 0x01, 0x00, 0x00,
        // the factory User Defined table, rows 0 to 22
        0x09, 0x90, 0x32, 0x7F, 0x00,   0x09, 0x90, 0x4A, 0x7F, 0x00,   0x09, 0x90, 0x4B, 0x7F, 0x00,
        0x09, 0x90, 0x5D, 0x7F, 0x00,   0x09, 0x90, 0x5B, 0x7F, 0x00,   0x09, 0x90, 0x5C, 0x7F, 0x00,
        0x09, 0x90, 0x5E, 0x7F, 0x00,   0x09, 0x90, 0x5F, 0x7F, 0x00,   0x09, 0x90, 0x56, 0x7F, 0x00,
        0x09, 0x90, 0x17, 0x7F, 0x00,   0x09, 0x90, 0x00, 0x7F, 0x00,   0x09, 0x90, 0x17, 0x7F, 0x00,
        0x09, 0x90, 0x08, 0x7F, 0x00,   0x09, 0x90, 0x2E, 0x7F, 0x00,   0x09, 0x90, 0x10, 0x7F, 0x00,
        0x09, 0x90, 0x2F, 0x7F, 0x00,   0x09, 0x90, 0x20, 0x7F, 0x00,   0x0B, 0xB0, 0x10, 0x00, 0x80,
        0x0C, 0xC0, 0x00, 0x00, 0x00,   0x0B, 0xB0, 0x3C, 0x00, 0x80,   0x0E, 0xE0, 0x1C, 0x00, 0x00,
        0x1E, 0xE0, 0x01, 0x00, 0x00,   0x1B, 0xB0, 0x01, 0x00, 0x00,
    };

    const auto payload = controllerImage().payload();
    // Checking the size first stops the test before an element comparison of two vectors whose
    // lengths differ.
    ASSERT_EQ (expected.size(), payload.size());
    // Both sides become std::vector<int>, so EXPECT_EQ compares values of the same type.
    EXPECT_EQ (expected, std::vector<int> (payload.begin(), payload.end()));

    // After a mode-1 reset both mode tables hold the factory User Defined table.
    EXPECT_EQ (controllerImage().mode0Table, factoryUserDefinedTable);
    EXPECT_EQ (controllerImage().mode1Table, factoryUserDefinedTable);
}

// A mode-5 reset zeroes headerSysex[5] and nothing else. The payload stays equal even though that
// byte changes, so the payload does not include it.
TEST_F (ControllerImageTest, HuiResetClearsOnlyTheFlagsByte)
{
    auto& image = controllerImage();
    image.headerSysex[5] = 0x60;
    image.pianoSettings[1] = 12;
    image.pedalWheelRecords[2][3] = 0;
    image.userDefinedTable[4][2] = 0x33;

    const auto before = image.payload();
    auto expectedHeader = image.headerSysex;
    expectedHeader[5] = 0;

    resetImageFromFactory (CtMode (5));

    EXPECT_EQ (image.payload(), before);
    EXPECT_EQ (image.headerSysex, expectedHeader);
    EXPECT_EQ (image.mode1Table, factoryUserDefinedTable);

    // An MCP reset restores the keys and the pedals and wheels; the User Defined table only in its own mode.
    resetImageFromFactory (CtMode (1));
    EXPECT_EQ (image.pianoSettings, factoryPianoSettings);
    EXPECT_EQ (image.pedalWheelRecords, factoryPedalWheelRecords);
    // The mode-1 reset left the edited User Defined byte alone.
    EXPECT_EQ (image.userDefinedTable[4][2], 0x33);

    // Only a mode-6 reset restores the User Defined table.
    resetImageFromFactory (CtMode (6));
    EXPECT_EQ (image.userDefinedTable, factoryUserDefinedTable);
}

TEST_F (ControllerImageTest, HeaderCarriesProductIdFlagsAndMode)
{
    // The product id is split into two 7-bit bytes: 101 gives 0x00, 0x65, and 200 = 1 × 128 + 72
    // gives 0x01, 0x48. The mode byte is getSysexByte: 1 gives 0x02, 6 gives 0x07 and 10 gives
    // 0x0B.
    EXPECT_EQ (bytesOf (makeHeaderSysex (101, CtMode (1))),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x00, 0x65, 0x00, 0x02, 0x7F, 0xF7 }));

    // makeHeaderSysex copies the image's flags byte into byte 5 of the header it builds, so 0x60
    // appears there.
    controllerImage().headerSysex[5] = HeaderFlag::buttonToggleOn | HeaderFlag::faderInstant;
    EXPECT_EQ (bytesOf (makeHeaderSysex (101, CtMode (6))),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x00, 0x65, 0x60, 0x07, 0x7F, 0xF7 }));
    EXPECT_EQ (bytesOf (makeHeaderSysex (200, CtMode (10))),
               (std::vector<int> { 0xF0, 0x1D, 0x03, 0x01, 0x48, 0x60, 0x0B, 0x7F, 0xF7 }));
    EXPECT_TRUE (makeHeaderSysex (200, CtMode (1)).isSysEx());

    // Both readers give 0 here even though the flags byte was just set; they change only after the
    // mode-3 reset below.
    EXPECT_EQ (faderOperatingMode(), 0);
    EXPECT_EQ (buttonToggleOf(), 0);
    resetImageFromFactory (CtMode (3));
    EXPECT_EQ (faderOperatingMode(), 1);
    EXPECT_EQ (buttonToggleOf(), 1);
}

TEST_F (ControllerImageTest, EndMarkerIsTheSameInEveryMode)
{
    // makeEndMarker takes no mode, so one byte string serves every mode.
    EXPECT_EQ (bytesOf (makeEndMarker()), (std::vector<int> { 0x9E, 0x7F, 0x7F }));
}

TEST_F (ControllerImageTest, ReadersAfterResetInEveryMode)
{
    // Modes 11 and 12 have no name, yet they still get checked readers.
    for (int m = 0; m <= 12; ++m)
    {
        const CtMode mode (m);
        SCOPED_TRACE (m);

        // Keys, pedals and wheels read their own records whatever the mode.
        EXPECT_EQ (valueOf (mode, 32), 64);
        // Ids 31 to 35 read the keyboard and pedal/wheel records, so these expectations hold in
        // all 13 modes.
        EXPECT_EQ (valueOf (mode, 33), 11);
        EXPECT_EQ (valueOf (mode, 34), 1);
        EXPECT_EQ (valueOf (mode, 35), 1);
        EXPECT_EQ (channelOf (mode, 31), 1);
        EXPECT_EQ (msgTypeCodeOf (mode, 31), 9);
        EXPECT_EQ (msgTypeCodeOf (mode, 32), 11);
        EXPECT_EQ (msgTypeCodeOf (mode, 34), 14);
        EXPECT_EQ (sustainOf (mode, 32), 0);
        EXPECT_EQ (otherValueOf (mode, 34), 1);
        EXPECT_EQ (otherValueOf (mode, 35), 0);
        EXPECT_EQ (otherValueOf (mode, 33), 0);

        // In the HUI mode, buttons 3 and 19 read their own id as a cc on channel 1, while jog 17,
        // fader 20 and keys 31 read 0.
        if (mode.isHui())
        {
            EXPECT_EQ (channelOf (mode, 3), 1);
            EXPECT_EQ (msgTypeCodeOf (mode, 3), 11);
            EXPECT_EQ (msgTypeCodeOf (mode, 20), 11);
            EXPECT_EQ (valueOf (mode, 3), 3);
            EXPECT_EQ (valueOf (mode, 19), 19);
            EXPECT_EQ (valueOf (mode, 17), 0);
            EXPECT_EQ (valueOf (mode, 20), 0);
            EXPECT_EQ (valueOf (mode, 31), 0);
            // Skips the MCP expectations, which do not hold in the HUI mode.
            continue;
        }

        EXPECT_EQ (valueOf (mode, 31), 0);
        EXPECT_EQ (valueOf (mode, 17), 16);
        EXPECT_EQ (valueOf (mode, 20), 28);
        EXPECT_EQ (valueOf (mode, 25), 50);
        EXPECT_EQ (msgTypeCodeOf (mode, 20), 14);
        EXPECT_EQ (msgTypeCodeOf (mode, 17), 11);
        EXPECT_EQ (msgTypeCodeOf (mode, 1), 9);
        EXPECT_EQ (channelOf (mode, 1), 1);
        EXPECT_EQ (clockwiseOf (mode, 17), 0);
        EXPECT_EQ (clockwiseOf (mode, 19), 0);
        EXPECT_EQ (clockwiseOf (mode, 18), 0);
    }
}

// valueOf (mode, id) and buttonNumberInMode (mode, id - 1) must agree, because buttons are indexed
// from 0. Modes 0, 1, 6, 11 and -1 give 0x5D for id 3, while modes 2, 3, 7 and 8 give 0x5B.
TEST_F (ControllerImageTest, ButtonNumbersFollowTheModeTable)
{
    struct Case { int mode; int id; int value; };

    const Case cases[] = {
        { 1, 3, 0x5D }, { 0, 3, 0x5D }, { 6, 3, 0x5D }, { 2, 3, 0x5B }, { 3, 3, 0x5B }, { 4, 8, 0x5F },
        { 7, 5, 0x59 }, { 7, 9, 0x60 }, { 7, 11, 0x61 }, { 7, 13, 0x30 }, { 7, 15, 0x31 }, { 7, 3, 0x5B },
        { 8, 3, 0x5B }, { 9, 5, 0x56 }, { 10, 8, 0x5F }, { 11, 3, 0x5D }, { -1, 3, 0x5D }, { 1, 1, 0x4A },
        { 1, 40, 0x32 }, { 2, 43, 0x32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " id " << c.id);
        EXPECT_EQ (valueOf (CtMode (c.mode), c.id), c.value);
        EXPECT_EQ (buttonNumberInMode (CtMode (c.mode), c.id - 1), c.value);
    }
}

// Only mode 6 reads userDefinedTable. Row 3 gives id 3 its value from byte 2 (7), its type from
// byte 0 (11) and its channel from the low nibble of byte 1 plus one (0xB4 gives 5). Zeroing byte
// 4 of row 17 makes clockwiseOf read 1 where the factory 0x80 reads 0.
TEST_F (ControllerImageTest, UserDefinedEditsReachOnlyModeSix)
{
    auto& image = controllerImage();
    image.userDefinedTable[3] = { 0x0B, 0xB4, 0x07, 0x7F, 0x00 };
    image.userDefinedTable[17][4] = 0x00;

    EXPECT_EQ (valueOf (CtMode (6), 3), 7);
    EXPECT_EQ (channelOf (CtMode (6), 3), 5);
    EXPECT_EQ (msgTypeCodeOf (CtMode (6), 3), 11);
    EXPECT_EQ (clockwiseOf (CtMode (6), 17), 1);

    // Mode 1 still reads its factory values, so the edit stays inside the User Defined table.
    EXPECT_EQ (valueOf (CtMode (1), 3), 0x5D);
    EXPECT_EQ (channelOf (CtMode (1), 3), 1);
    EXPECT_EQ (clockwiseOf (CtMode (1), 17), 0);
}

// pedalWheelRecords[0][3] = 0x7F turns sustain on for id 32. Channels come from the low nibble
// plus one: 0xB9 gives 10 for id 33, and pianoSettings[0] = 0x9C gives 13 for id 31. The loop
// shows modes 1, 5 and 8 read these records alike.
TEST_F (ControllerImageTest, PedalAndWheelChoicesFollowTheirBytes)
{
    auto& image = controllerImage();
    image.pedalWheelRecords[0][3] = 0x7F;
    image.pedalWheelRecords[1][1] = 0xB9;
    image.pianoSettings[0] = 0x9C;

    for (int m : { 1, 5, 8 })
    {
        EXPECT_EQ (sustainOf (CtMode (m), 32), 1);
        EXPECT_EQ (sustainOf (CtMode (m), 33), 0);
        EXPECT_EQ (channelOf (CtMode (m), 33), 10);
        EXPECT_EQ (channelOf (CtMode (m), 31), 13);
    }
}
