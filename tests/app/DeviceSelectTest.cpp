/*
 * Tests the device selection dialog against a simulated MIDI system holding one foreign port and
 * three of the family, two of which differ only in letter case. The fixture clears the remembered
 * selectedDeviceName before and after each test. Tests either drive the component directly or show
 * it through runDialog and answer it with whenModalAppears from inside the loop that runModal
 * runs. They then check both the dialog's chosen name and the remembered global.
 */
#include "DialogDriver.h"
#include "editor/DeviceSelectComponent.h"
#include "editor/EditorPorts.h"
#include "support/SimulatedMidi.h"

#include <gtest/gtest.h>

namespace
{
    class DeviceSelect : public testing::Test
    {
    protected:
        void SetUp() override
        {
            selectedDeviceName = {};

            // The two spellings of 5 make case-sensitive matching visible; the listing checks
            // expect "Midi Through" to be left out.
            for (auto name : { "Midi Through", "Orv Ane 3", "Orv Ane 5", "ORV ANE 5" })
                midi.addOutput (name);
        }

        void TearDown() override { selectedDeviceName = {}; }

        static juce::ComboBox& portBoxOf (DeviceSelectComponent& c) { return *findDescendant<juce::ComboBox> (c); }

        /** Shows the dialog modally as the editor page does and returns its result. */
        static int runDialog (DeviceSelectComponent& content)
        {
            // Same options as the editor page; the content is set non-owned, so the window does
            // not delete the test's stack-allocated component.
            juce::DialogWindow::LaunchOptions options;
            options.dialogTitle = "Select your device";
            options.content.setNonOwned (&content);
            options.escapeKeyTriggersCloseButton = true;
            options.useNativeTitleBar = true;
            options.resizable = false;
            options.useBottomRightCornerResizer = false;
            return options.runModal();
        }

        SimulatedMidiSystem midi;
    };
}

TEST_F (DeviceSelect, ListsTheFamilysPortsAndLaysOutAsDesigned)
{
    DeviceSelectComponent dialog;
    auto& box = portBoxOf (dialog);

    EXPECT_EQ (dialog.getName(), "DeviceSelectComponent");
    // Three items in system order after the foreign port is dropped; item ids are index + 1, so
    // index 2 has id 3.
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (1), "Orv Ane 5");
    EXPECT_EQ (box.getItemId (2), 3);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (8, 76, 284, 24));
    EXPECT_EQ (findDescendant<juce::TextButton> (dialog, [] (auto& b) { return b.getButtonText() == "Connect"; })->getBounds(),
               juce::Rectangle<int> (90, 160, 100, 30));
    EXPECT_EQ (findDescendant<juce::TextButton> (dialog, [] (auto& b) { return b.getButtonText() == "Cancel"; })->getBounds(),
               juce::Rectangle<int> (190, 160, 100, 30));
}

TEST_F (DeviceSelect, PreselectsTheRememberedPortComparedWithItsCase)
{
    // Index 0 is the fallback when nothing matches exactly, including the lower-case spelling;
    // getChosenName still returns the remembered text unchanged, even for a port that is gone.
    const std::pair<const char*, int> cases[] { { "ORV ANE 5", 2 }, { "Orv Ane 5", 1 }, { "orv ane 5", 0 },
                                                { "", 0 }, { "Gone Port", 0 } };

    for (auto [remembered, index] : cases)
    {
        selectedDeviceName = remembered;
        DeviceSelectComponent dialog;
        EXPECT_EQ (portBoxOf (dialog).getSelectedItemIndex(), index) << remembered;
        EXPECT_EQ (dialog.getChosenName(), remembered);
    }
}

TEST_F (DeviceSelect, ConnectOutsideADialogRemembersThePortAndDoesNotCrash)
{
    DeviceSelectComponent dialog;
    portBoxOf (dialog).setSelectedItemIndex (1, juce::dontSendNotification);
    ASSERT_TRUE (clickButton (dialog, "Connect"));
    // Runs the message loop briefly so any work the click posts has happened before the checks,
    // with no dialog window around the component.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (dialog.getChosenName(), "Orv Ane 5");
    EXPECT_EQ (selectedDeviceName, "Orv Ane 5");

    // A later Cancel leaves the stored name as Connect set it.
    ASSERT_TRUE (clickButton (dialog, "Cancel"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (selectedDeviceName, "Orv Ane 5");
}

TEST_F (DeviceSelect, ConnectConfirmsTheChosenPort)
{
    selectedDeviceName = "Orv Ane 3";
    DeviceSelectComponent dialog;

    whenModalAppears ([] (juce::Component& modal)
    {
        findDescendant<juce::ComboBox> (modal)->setSelectedItemIndex (2, juce::dontSendNotification);
        clickButton (modal, "Connect");
    });

    // runModal yields 1 for Connect, and index 2's name is both returned by getChosenName and
    // stored.
    EXPECT_EQ (runDialog (dialog), 1);
    EXPECT_EQ (dialog.getChosenName(), "ORV ANE 5");
    EXPECT_EQ (selectedDeviceName, "ORV ANE 5");
}

TEST_F (DeviceSelect, CancelAndEscapeKeepTheRememberedPort)
{
    for (auto cancelByEscape : { false, true })
    {
        selectedDeviceName = "Orv Ane 3";
        DeviceSelectComponent dialog;

        whenModalAppears ([cancelByEscape] (juce::Component& modal)
        {
            findDescendant<juce::ComboBox> (modal)->setSelectedItemIndex (1, juce::dontSendNotification);

            // Escape goes through the peer's key handling and relies on
            // escapeKeyTriggersCloseButton from runDialog; it must act like Cancel.
            if (cancelByEscape)
                modal.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                clickButton (modal, "Cancel");
        });

        EXPECT_EQ (runDialog (dialog), 0);
        EXPECT_EQ (dialog.getChosenName(), "Orv Ane 3");
        EXPECT_EQ (selectedDeviceName, "Orv Ane 3");
    }
}

TEST_F (DeviceSelect, ConnectWithAnEmptyListStaysOpen)
{
    for (auto name : { "Orv Ane 3", "Orv Ane 5", "ORV ANE 5" })
        midi.removeOutput (name);

    selectedDeviceName = "Orv Ane 3";
    DeviceSelectComponent dialog;
    int step = 0;

    whenModalAppears ([&step] (juce::Component& modal)
    {
        clickButton (modal, "Connect");
        ++step;

        // Still open after "Connect": cancel it.
        whenModalAppears ([&step] (juce::Component& stillOpen) { ++step; clickButton (stillOpen, "Cancel"); }, 100);
    });

    // step reaches 2 only if the second callback still found a modal component after Connect; the
    // test expects the remembered "Orv Ane 3" to end up empty in both places.
    EXPECT_EQ (runDialog (dialog), 0);
    EXPECT_EQ (step, 2);
    EXPECT_EQ (selectedDeviceName, "");
    EXPECT_EQ (dialog.getChosenName(), "");
}
