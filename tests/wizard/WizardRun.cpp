/*
 * Sets up and helps the wizard tests. Each step queued on the ModalScript is a check on the
 * topmost component that returns false while its moment has not come and true once it has acted.
 * startWith acts on the wizard's dialog and records its content in `wizard`, which finishAfter and
 * thenClick then use. Those two wait until no step is running and enough outermost steps have
 * returned. run opens the upgrader and checks that the script finished without timing out. The
 * static mode flags are reset around every test, so a test that sets them leaves nothing behind
 * for the next.
 */
#include "WizardRun.h"

#include "upgrader/wizard/WizardWindow.h"

namespace
{
    // Puts every static mode flag back to its fresh-program value, including a run limit of 20. It
    // is called from both the constructor and the destructor, so a test that changes autoMode or
    // countedRunLimit cannot affect later tests.
    void resetFlags()
    {
        using Wizard = velk::FirmwareUpgradeComponent;
        Wizard::autoMode = Wizard::repeatMode = Wizard::testMode = Wizard::abortRequested = Wizard::busy = false;
        Wizard::anyProductMode = false;
        Wizard::runCount = 0;
        Wizard::countedRunLimit = 20;
    }

    juce::FileBrowserComponent* findBrowser (juce::Component& root)
    {
        return ModalScript::findDescendant<juce::FileBrowserComponent> (root);
    }
}

WizardRun::WizardRun()
{
    resetFlags();
}

WizardRun::~WizardRun()
{
    resetFlags();
}

// `prepare` runs before the click, so flags it sets (autoMode, a step set with setStep) are in
// place when the step starts.
void WizardRun::startWith (int button, std::function<void (Wizard&)> prepare)
{
    script.onWindow ("Firmware Upgrade", [this, button, prepare] (juce::Component& window)
    {
        // `wizard` is first set here, so steps that use it must be queued after this one.
        wizard = dynamic_cast<Wizard*> (dynamic_cast<juce::DialogWindow&> (window).getContentComponent());

        if (prepare != nullptr)
            prepare (*wizard);

        wizard->getStepButton (button).triggerClick();
    });
}

void WizardRun::finishAfter (int steps, std::function<void (Wizard&)> inspect)
{
    script.then ([this, steps, inspect] (juce::Component& top)
    {
        auto* window = dynamic_cast<velk::WizardWindow*> (&top);

        // Returns false until the wizard window is on top, no step is running and at least `steps`
        // outermost steps have returned. For example, finishAfter (1) acts right after the first
        // clicked step returns.
        if (window == nullptr || window->isStepRunning() || window->getFinishedSteps() < steps)
            return false;

        if (inspect != nullptr)
            inspect (*wizard);

        Wizard::autoMode = false; // close requests are ignored in auto mode
        window->closeButtonPressed();
        return true;
    });
}

// Same wait as finishAfter, but it clicks a step button instead of closing, so several steps can
// be chained.
void WizardRun::thenClick (int button, int steps)
{
    script.then ([this, button, steps] (juce::Component& top)
    {
        auto* window = dynamic_cast<velk::WizardWindow*> (&top);

        if (window == nullptr || window->isStepRunning() || window->getFinishedSteps() < steps)
            return false;

        wizard->getStepButton (button).triggerClick();
        return true;
    });
}

int WizardRun::run (int productId, bool online)
{
    // Blocks until the dialog closes. The expectations then check that every queued step ran
    // before it closed.
    const auto result = velk::runFirmwareUpgrader (productId, nullptr, false, online);
    EXPECT_FALSE (script.timedOut());
    EXPECT_TRUE (script.isDone());
    return result;
}

void WizardRun::serveFirmware (int productId, const juce::MemoryBlock& image, const juce::String& name)
{
    const auto pid = juce::String (productId);
    const auto fw = "fw/" + name;
    // With product 101 and the default name, this serves one entry with pid "101", version "1.5"
    // and fw "fw/image.bin", and serves the image itself at "/fw/image.bin".
    catalogue.server.setReply ("/firmware.xml",
                               LoopbackHttpServer::Reply::withBody (catalogueXml ({ { pid.toRawUTF8(), "Orvane", "1.5",
                                                                                      fw.toRawUTF8() } })));
    catalogue.server.setReply ("/" + fw, LoopbackHttpServer::Reply::withData (image));
}

juce::MemoryBlock imageOfSize (size_t size)
{
    juce::MemoryBlock block (size);

    // Byte i is 1 + (i * 7) % 251, which always lies in 1..251. For example, i = 0 gives 1, and i
    // = 36 gives 1 + 252 % 251 = 2.
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char> (1 + (i * 7) % 251);

    return block;
}

ModalScript::Step chooseFile (const juce::File& file)
{
    return [file] (juce::Component& top)
    {
        auto* browser = findBrowser (top);
        // "Open" is only looked for once a file browser is present, so an "Open" button in some
        // other window is not clicked.
        auto* open = browser != nullptr ? ModalScript::findButton (top, "Open") : nullptr;

        if (open == nullptr)
            return false;

        // The dialog enables "Open" once it has taken the name in, a message later; a click
        // on the disabled button would be lost.
        if (browser->getSelectedFile (0) != file)
            browser->setFileName (file.getFullPathName());

        if (! open->isEnabled())
            return false;

        open->triggerClick();
        return true;
    };
}

ModalScript::Step chooseDevice (const juce::String& displayName)
{
    return [displayName] (juce::Component& top)
    {
        // Only the device dialog is answered. Any other top window, a missing combo box or no item
        // with that text leaves the step waiting.
        if (top.getName() != "Choose Your Velk Device")
            return false;

        auto* box = ModalScript::findDescendant<juce::ComboBox> (top);

        for (int i = 0; box != nullptr && i < box->getNumItems(); ++i)
        {
            if (box->getItemText (i) == displayName)
            {
                // Synchronous notification makes the dialog take the choice before OK is clicked
                // on the next line.
                box->setSelectedItemIndex (i, juce::sendNotificationSync);
                ModalScript::findButton (top, "OK")->triggerClick();
                return true;
            }
        }

        return false;
    };
}
