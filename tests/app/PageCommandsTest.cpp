/*
 * Drives the editor page's command buttons, keys and mouse through PageFixture, answering the
 * dialogs they open from inside the nested loops those dialogs run. whenModalAppears queues one
 * answer for the next modal component. BoxAnswerer keeps answering every alert box on a timer, for
 * flows that raise an unknown number of them, and takeAlertText reads and closes one box
 * afterwards. Each test then checks the model, the remembered selectedDeviceName and the page's
 * boxes.
 */
#include "PageFixture.h"

#include "common/DocumentKeys.h"
#include "editor/AboutComponent.h"

namespace
{
    using PageCommands = PageFixture;

    // Looks through the desktop's top-level components for a visible dialog with the title; a
    // dialog that is closed but not yet deleted no longer counts.
    juce::DialogWindow* findDialog (const juce::String& title)
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (dialog->getName() == title && dialog->isVisible())
                    return dialog;

        return nullptr;
    }

    /** Answers every alert box that comes up, in nested modal loops too, with the button; notes
        the text of each. */
    class BoxAnswerer final : private juce::Timer
    {
    public:
        // Polls every 20 ms; timers fire in any message loop, so boxes raised inside nested modal
        // loops are seen too.
        explicit BoxAnswerer (const juce::String& button) : buttonText (button) { startTimer (20); }
        ~BoxAnswerer() override { stopTimer(); }

        juce::StringArray boxes;

    private:
        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

            // The safe pointer holds the box last clicked, so a box still on top while its click
            // is processed is not counted or clicked twice; once deleted, the pointer is null and
            // matches no later box.
            if (box == nullptr || box == answered.getComponent())
                return;

            answered = box;
            boxes.add (box->getDescription());
            clickButton (*box, buttonText);
        }

        const juce::String buttonText;
        juce::Component::SafePointer<juce::AlertWindow> answered;
    };

    juce::String nodeOf32Type()
    {
        // The type property of control 32 in the current mapping, read as a string such as "note"
        // or "cc".
        return Varnel::getInstance()->getCurrentMapping().getControlById (32)[Keys::type].toString();
    }
}

TEST_F (PageCommands, ConnectConfirmedTakesThePortAndItsModel)
{
    midi.addOutput ("Orv Ane 3");
    midi.addOutput ("Orv Ane 5");
    makePage();
    // With two ports present, the first listed becomes the remembered one when the page is built.
    ASSERT_EQ (selectedDeviceName, "Orv Ane 3");

    whenModalAppears ([] (juce::Component& modal)
    {
        EXPECT_EQ (modal.getName(), "Select your device");
        findDescendant<juce::ComboBox> (modal)->setSelectedItemIndex (1, juce::dontSendNotification);
        clickButton (modal, "Connect");
    });
    // The click's handler shows the dialog modally within press's dispatch, and the queued answer
    // picks index 1 and connects; the page then holds the port and product 103, shown as model
    // index 2.
    press (child<juce::Button> (connectButton));

    EXPECT_EQ (selectedDeviceName, "Orv Ane 5");
    EXPECT_EQ (model().getOutputDeviceName(), "Orv Ane 5");
    EXPECT_EQ (model().getProductId(), 103);
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 2);
}

TEST_F (PageCommands, ConnectCancelledReturnsToTheModelOfTheRememberedPort)
{
    midi.addOutput ("Orv Ane 4");
    makePage();
    // Index 4 is product 125; after Cancel the page returns to 102, the remembered port's model,
    // and has no output device name.
    choose (modelBox, 4);
    ASSERT_EQ (model().getProductId(), 125);

    whenModalAppears ([] (juce::Component& modal) { clickButton (modal, "Cancel"); });
    press (child<juce::Button> (connectButton));

    EXPECT_EQ (model().getOutputDeviceName(), "");
    EXPECT_EQ (selectedDeviceName, "Orv Ane 4");
    EXPECT_EQ (model().getProductId(), 102);
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 1);
}

TEST_F (PageCommands, SendDataReportsEachOutcome)
{
    makePage();
    auto& send = child<juce::Button> (sendButton);

    // No port at all.
    press (send);
    EXPECT_EQ (takeAlertText(), "Send Mapping. No device selected");

    // A port appears: it is taken with its model, and the mapping reaches it.
    midi.addOutput ("Orv Ane 6");
    // Choosing index 0 by hand first shows that, with no port remembered yet, the send takes the
    // new port's model, 104 at index 3, over the hand choice.
    choose (modelBox, 0);
    press (send);
    EXPECT_EQ (takeAlertText(), "Send Mapping. Done!");
    EXPECT_EQ (selectedDeviceName, "Orv Ane 6");
    EXPECT_EQ (model().getProductId(), 104);
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 3);
    EXPECT_EQ (midi.recordedOn ("Orv Ane 6").size(), 1u + 142u + 1u);

    // With a port remembered, a model chosen by hand stays.
    choose (modelBox, 4);
    // Now that a port is remembered, the hand-chosen 125 survives the send.
    press (send);
    EXPECT_EQ (takeAlertText(), "Send Mapping. Done!");
    EXPECT_EQ (model().getProductId(), 125);

    // A failed open and a vanished port each raise their own alert naming the remembered port.
    midi.setOpenFails ("Orv Ane 6", true);
    press (send);
    EXPECT_EQ (takeAlertText(), "Send Mapping. Orv Ane 6: could not open device");

    midi.removeOutput ("Orv Ane 6");
    press (send);
    EXPECT_EQ (takeAlertText(), "Send Mapping. Orv Ane 6: device does not exist");
}

TEST_F (PageCommands, SaveAndLoadThroughTheFileChooser)
{
    makePage();
    const auto folder = tempFolder.getFile().getChildFile ("maps");
    ASSERT_TRUE (folder.createDirectory());

    // Three kinds of state change before saving so the reload can show each restored: control
    // mode, a selected control's toggle and the message box.
    choose (ctModeBox, 6);
    select (5);
    choose (messageBox, 42);

    // A name typed without the extension gets it.
    answerFileDialogWith (folder.getChildFile ("mine"), "Save");
    press (child<juce::Button> (saveButton));
    const auto saved = folder.getChildFile ("mine.plix");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("mine").exists());

    choose (ctModeBox, 1);
    choose (messageBox, 3);   // Cubase now differs from the file's mode
    ASSERT_EQ (model().getCtMode().getValue(), 1);

    answerFileDialogWith (saved, "Open");
    press (child<juce::Button> (loadButton));

    EXPECT_EQ (model().getCtMode().getValue(), 6);
    EXPECT_EQ (child<juce::ComboBox> (ctModeBox).getSelectedItemIndex(), 6);
    EXPECT_TRUE (control (5)->getToggleState());
    EXPECT_EQ (box (messageBox).getSelectedItemIndex(), 42);

    // No product was chosen since start, so the file carries none: the first model is shown
    // and becomes the product.
    EXPECT_EQ (model().getProductId(), 101);
    // Model index 0 with product 101 after the load, the first model.
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 0);

    // Cancelling either dialog changes nothing.
    whenModalAppears ([] (juce::Component& modal) { clickButton (modal, "Cancel"); });
    // The queued Cancel answers the file chooser, so the loaded mode 6 stays.
    press (child<juce::Button> (loadButton));
    EXPECT_EQ (model().getCtMode().getValue(), 6);
}

TEST_F (PageCommands, LoadingAFileThatIsNoMappingKeepsThePageWhole)
{
    makePage();
    select (31);
    const auto junk = tempFolder.getFile().getChildFile ("junk.plix");
    ASSERT_TRUE (junk.replaceWithText ("<not a mapping"));

    answerFileDialogWith (junk, "Open");
    press (child<juce::Button> (loadButton));
    EXPECT_EQ (takeAlertText(), "Load Mapping. Could not load mapping data");

    // After the failed load the page still shows its startup state: mode 1, seven message types,
    // first model.
    EXPECT_EQ (model().getCtMode().getValue(), 1);
    EXPECT_EQ (child<juce::ComboBox> (ctModeBox).getSelectedItemIndex(), 1);
    EXPECT_EQ (box (msgTypeBox).getNumItems(), 7);
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 0);
}

TEST_F (PageCommands, SaveAsksOnceAndOnlyAboutTheFileItWrites)
{
    makePage();
    const auto folder = tempFolder.getFile().getChildFile ("maps");
    ASSERT_TRUE (folder.createDirectory());
    const auto typed = folder.getChildFile ("song"), written = folder.getChildFile ("song.plix");
    ASSERT_TRUE (typed.replaceWithText ("the name typed"));

    // Saves under the name typed; returns the boxes met once the chooser was answered and
    // `expectedBoxes` boxes have come and gone.
    const auto save = [&] (const juce::File& name, const juce::String& answer, int expectedBoxes)
    {
        // Made before the press so every box raised during the save and the wait below is answered
        // with `answer`.
        BoxAnswerer answerer (answer);
        // Shared with the queued callback, so the flag stays alive even if that callback runs
        // after this call returns.
        const auto chosen = std::make_shared<bool> (false);

        whenModalAppears ([name, chosen] (juce::Component& modal)
        {
            if (auto* browser = findDescendant<juce::FileBrowserComponent> (modal))
            {
                browser->setFileName (name.getFullPathName());
                *chosen = clickButton (modal, "Save");
            }
        });

        press (child<juce::Button> (saveButton));

        // Waits at most 20 seconds until the chooser was answered, enough boxes were seen and no
        // modal is left, dispatching in 20 ms slices so the answerer's timer runs.
        for (const auto end = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < end;)
        {
            if (*chosen && answerer.boxes.size() >= expectedBoxes && juce::Component::getCurrentlyModalComponent() == nullptr)
                break;

            dispatch (20);
        }

        return answerer.boxes.joinIntoString (" | ");
    };
    // The exact text of the overwrite question, naming the full path of the file about to be
    // written.
    const auto question = [] (const juce::File& file)
    {
        return "File already exists. There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?";
    };

    // The name typed exists, the file written does not: nothing to ask.
    EXPECT_EQ (save (typed, "Overwrite", 0), "");
    // Only the typed name existed, so song.plix was written with no question and holds a map
    // element.
    EXPECT_TRUE (written.loadFileAsString().contains ("<map"));

    // Both exist: one question, about the file written.
    ASSERT_TRUE (written.replaceWithText ("previous"));
    // Cancel keeps the old contents and Overwrite replaces them; the typed file is never touched.
    EXPECT_EQ (save (typed, "Cancel", 1), question (written));
    EXPECT_EQ (written.loadFileAsString(), "previous");
    EXPECT_EQ (save (typed, "Overwrite", 1), question (written));
    EXPECT_TRUE (written.loadFileAsString().contains ("<map"));
    EXPECT_EQ (typed.loadFileAsString(), "the name typed");

    // A folder at the name written is not asked about, never replaced, and the failure shows.
    ASSERT_TRUE (folder.getChildFile ("dir.plix").createDirectory());
    // A directory named dir.plix yields the write-failure alert, answered with OK, rather than the
    // overwrite question.
    EXPECT_EQ (save (folder.getChildFile ("dir"), "OK", 1), "Save Mapping. Failed to write mapping file");
    EXPECT_TRUE (folder.getChildFile ("dir.plix").isDirectory());
}

TEST_F (PageCommands, ResetKeyInAnyCaseRestoresTheFactoryMapping)
{
    auto& page = makePage();

    // Plain r, shifted R and ctrl+r must all reset, with keyPressed returning false each time.
    for (auto key : { juce::KeyPress ('r'), juce::KeyPress ('R', juce::ModifierKeys::shiftModifier, 'R'),
                      juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0) })
    {
        // Each round first moves control 32 off the factory mapping, to a note type and channel
        // index 9, so the reset has something to undo.
        select (32);
        choose (msgTypeBox, 0);
        choose (channelBox, 9);
        ASSERT_EQ (nodeOf32Type(), "note");

        EXPECT_FALSE (page.keyPressed (key));
        EXPECT_EQ (nodeOf32Type(), "cc");
        EXPECT_EQ (box (msgTypeBox).getText(), "2) CC");
        EXPECT_EQ (box (channelBox).getText(), "1");
        // The whole controller image must equal a freshly made default one.
        EXPECT_EQ (controllerImage().payload(), ControllerImage().payload());
    }
}

TEST_F (PageCommands, TKeyShowsTheSystemTypeAndF1TheAboutBox)
{
    auto& page = makePage();

    // t and ctrl+t both raise an alert with the system type; only the end of its text is checked.
    for (auto key : { juce::KeyPress ('t'), juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier, 0) })
    {
        juce::String text;
        whenModalAppears ([&text] (juce::Component& modal)
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (&modal))
            {
                text = alert->getDescription();
                findDescendant<juce::TextButton> (*alert)->triggerClick();
            }
        });

        EXPECT_FALSE (page.keyPressed (key));
        EXPECT_TRUE (text.endsWith ("768")) << text;
    }

    // The About dialog is found on the desktop after dispatching, and Escape sent to its peer must
    // close it.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    dispatch (100);
    auto* about = findDialog ("About This Plix");
    ASSERT_NE (about, nullptr);
    EXPECT_NE (dynamic_cast<AboutComponent*> (about->getContentComponent()), nullptr);
    about->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatch (100);
    EXPECT_EQ (findDialog ("About This Plix"), nullptr);
}

TEST_F (PageCommands, TheLogoOpensTheAboutBoxAndTheTitleDoesNot)
{
    auto& page = makePage();

    // At x 400 the press falls on the title and opens nothing; at x 50 it falls on the logo.
    page.mouseDown (mouseEventAt (page, { 400.0f, 20.0f }));
    dispatch (100);
    EXPECT_EQ (findDialog ("About This Plix"), nullptr);

    page.mouseDown (mouseEventAt (page, { 50.0f, 20.0f }));
    dispatch (100);
    auto* about = findDialog ("About This Plix");
    ASSERT_NE (about, nullptr);
    delete about;   // the dialog owns its content and is deleted by whoever closes it
}

TEST_F (PageCommands, FirmwareUpgradeOpensTheWizardForTheChosenModel)
{
    makePage();
    choose (modelBox, 2);   // 103

    // Cancelled at the warning.
    juce::String warning;
    // The first press is cancelled at the warning, leaving no modal component behind.
    whenModalAppears ([&warning] (juce::Component& modal)
    {
        warning = modal.getName();
        clickButton (modal, "Cancel");
    });
    press (child<juce::Button> (firmwareButton));
    EXPECT_EQ (warning, "Firmware Upgrader about to start");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // Confirmed: the wizard opens modally over the page until it is closed.
    juce::String wizardTitle;
    // The second answer confirms with OK and queues a later answer for the wizard, which opens
    // modally in turn; exiting it with 0 ends the nested loop.
    whenModalAppears ([&wizardTitle] (juce::Component& modal)
    {
        clickButton (modal, "OK");
        whenModalAppears ([&wizardTitle] (juce::Component& wizard)
        {
            wizardTitle = wizard.getName();
            wizard.exitModalState (0);
        }, 200);
    });
    press (child<juce::Button> (firmwareButton));
    EXPECT_EQ (wizardTitle, "Firmware Upgrade");
    // The chosen product 103 is unchanged after the wizard closes.
    EXPECT_EQ (model().getProductId(), 103);
}
