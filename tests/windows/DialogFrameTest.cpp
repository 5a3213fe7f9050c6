// Each dialog shows its content at exactly the content's size inside the window manager's
// frame, its children where the content's layout puts them.

#include "MainWindowFixture.h"
#include "editor/ContentComponent.h"
#include "upgrader/wizard/ChoiceDialog.h"
#include "upgrader/wizard/DeviceSelectComponent.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    class DialogFrames : public MainWindowFixture
    {
    protected:
        struct Measured
        {
            juce::Rectangle<int> clientArea;
            juce::Point<int> child { -1, -1 };
        };

        /** Opens a dialog through `open` (from the message loop) and, once the window manager
            shows the window titled `title`, measures its client area and the position of the
            child that `findChild` picks in it; then closes it. */
        Measured measure (const juce::String& title, std::function<void()> open,
                          std::function<juce::Component* (juce::Component&)> findChild)
        {
            Measured measured;
            ModalScript script;

            script.then ([&] (juce::Component& top)
            {
                auto* dialog = dynamic_cast<juce::DialogWindow*> (&top);

                if (dialog == nullptr || top.getName() != title || ! isManaged (top))
                    return false;

                measured.clientArea = windowManager::clientArea (windowManager::windowOf (top));

                if (auto* child = findChild (top))
                    measured.child = top.getLocalPoint (child, juce::Point<int>());

                dialog->closeButtonPressed();
                return true;
            });

            juce::MessageManager::callAsync (std::move (open));
            EXPECT_TRUE (dispatchUntil ([&] { return script.isDone() && juce::Component::getCurrentlyModalComponent() == nullptr; }, scriptPatienceMs));
            EXPECT_FALSE (script.timedOut()) << title;
            return measured;
        }

        static juce::Component* comboBoxIn (juce::Component& window)
        {
            return ModalScript::findDescendant<juce::ComboBox> (window);
        }
    };

    TEST_F (DialogFrames, EachDialogHoldsItsContentAtItsOwnSize)
    {
        midi.addOutput ("Orv-ane 3");
        velk::DeviceSelectComponent wizardDevices (101, {});

        struct Case
        {
            const char* title;
            std::function<void()> open;
            std::function<juce::Component* (juce::Component&)> findChild;
            int width, height;     // of the client area
            juce::Point<int> child;
        };

        const Case cases[] {
            // The editor's "Connect": port box (8, 76, 284, 24) in a 300 x 200 content.
            { "Select your device", [this] { commandButton ("Connect").triggerClick(); }, comboBoxIn, 300, 200, { 8, 76 } },
            // The wizard's device dialog, through the helper its steps run it with.
            { "Choose Your Velk Device", [&] { velk::runChoiceDialog (wizardDevices, "Choose Your Velk Device", &page()); },
              comboBoxIn, 300, 200, { 8, 76 } },
            // The wizard: 514 x 464, its first step button at (17, 92).
            { "Firmware Upgrade", [this] { velk::runFirmwareUpgrader (101, &page(), false, true); },
              [] (juce::Component& window) -> juce::Component* { return ModalScript::findButton (window, "Connect"); },
              514, 464, { 17, 92 } },
            // The About box keeps JUCE's own title bar: a 502 x 306 window around the 500 x 278
            // content, whose link sits at (393, 242) below the 27-pixel top of the frame.
            { "About This Plix", [this] { page().showAbout(); },
              [] (juce::Component& window) -> juce::Component* { return ModalScript::findDescendant<juce::HyperlinkButton> (window); },
              502, 306, { 1 + 393, 27 + 242 } },
        };

        for (const auto& c : cases)
        {
            const auto measured = measure (c.title, c.open, c.findChild);
            EXPECT_EQ (measured.clientArea.getWidth(), c.width) << c.title;
            EXPECT_EQ (measured.clientArea.getHeight(), c.height) << c.title;
            EXPECT_EQ (measured.child.toString(), c.child.toString()) << c.title;
        }
    }
}
