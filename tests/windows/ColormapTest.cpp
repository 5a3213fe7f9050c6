// Opening and closing the program's windows a few hundred times leaves nothing behind in the
// X server: JUCE makes an X colormap for every window and would never free it.

#include "MainWindowFixture.h"
#include "XServer.h"
#include "common/gui/FileChoosing.h"
#include "common/gui/OwnedDialogWindow.h"
#include "upgrader/wizard/FirmwareUpgradeComponent.h"
#include "upgrader/wizard/WizardWindow.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>
#include <iostream>

namespace
{
    // Adds a count of the X server's colormaps and a plain wait that only pumps messages.
    class Colormaps : public MainWindowFixture
    {
    protected:
        // Returns xServer's count of COLORMAP resources for the main window's id; a negative
        // result is what the first assertion treats as a server without the resource extension.
        int colormaps() const
        {
            return xServer::countResources (windowManager::windowOf (*mainWindow), "COLORMAP");
        }

        // A predicate that never holds makes dispatchUntil run for the whole given time, so
        // messages are handled for that long.
        static void dispatchFor (int milliseconds)
        {
            dispatchUntil ([] { return false; }, milliseconds);
        }
    };

    TEST_F (Colormaps, BoxesDialogsChoosersTipsAndWizardsLeaveNone)
    {
        ASSERT_GE (colormaps(), 0) << "the X server has no resource extension";

        // One kind of window, how many times to cycle it, and a function that opens it and closes
        // it again.
        struct Case
        {
            const char* what;
            int times;
            std::function<void()> openAndClose;
        };

        auto* combo = ModalScript::findDescendant<juce::ComboBox> (page());
        ASSERT_NE (combo, nullptr);

        // Each openAndClose leaves its window closed or on its way out: windows built as locals
        // inside a lambda are destroyed when it returns.
        const Case cases[] {
            { "box", 300, []
              {
                  juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "About", "Shown and closed");
                  // showMessageBoxAsync returns before the box exists; dispatching lets it appear
                  // and become the current modal component.
                  dispatchFor (1);

                  if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
                      box->exitModalState (0);

                  dispatchFor (1);
              } },
            { "dialog", 100, [this]
              {
                  juce::Label content ({}, "content");
                  content.setSize (300, 200);
                  OwnedDialogWindow::Options options;
                  options.title = "Dialog";
                  options.centreAround = &page();
                  OwnedDialogWindow window (options, &content, false);
                  window.setVisible (true);
                  dispatchFor (1);
              } },
            { "file chooser", 30, []
              {
                  ModalScript script;
                  // The script cancels the chooser once it is up, so each cycle closes the dialog
                  // it opened.
                  script.then (ModalScript::cancelFileChooser());
                  chooseFileToOpen ("Load Mapping", {}, "*.plix");
              } },
            { "menu", 100, [combo]
              {
                  combo->showPopup();
                  dispatchFor (1);
                  juce::PopupMenu::dismissAllActiveMenus();
                  dispatchFor (1);
              } },
            { "tip", 100, [this]
              {
                  // A local tip window shown at the page's centre, hidden, then destroyed with the
                  // lambda.
                  juce::TooltipWindow tip;
                  tip.displayTip (page().getScreenBounds().getCentre(), "A tip");
                  dispatchFor (1);
                  tip.hideTip();
              } },
            { "wizard", 20, [this]
              {
                  velk::WizardWindow window ("Firmware Upgrade", std::make_unique<velk::FirmwareUpgradeComponent> (101, true), &page());
                  window.setVisible (true);
                  dispatchFor (1);
              } },
            { "main window", 10, []
              {
                  MainApp::MainWindow window ("Orvane Plix V1.18");
                  dispatchFor (1);
              } },
        };

        juce::StringArray left, none;

        for (const auto& c : cases)
        {
            // Each case is measured from a fresh count, so it is judged only by what it adds
            // itself.
            const auto before = colormaps();
            const auto serverBefore = xServer::serverMemoryKiB();

            for (int i = 0; i < c.times; ++i)
                c.openAndClose();

            // Closed windows may still be on their way out: the server frees theirs once the
            // program has deleted them and its requests have arrived.
            dispatchUntil ([&] { return colormaps() <= before; });
            // Whatever is still above the starting count after the wait counts as left behind.
            const auto after = colormaps();

            // The figures, for the record.
            std::cout << c.what << " x " << c.times << ": colormaps " << before << " -> " << after
                      << ", X server " << serverBefore << " -> " << xServer::serverMemoryKiB() << " KiB" << std::endl;

            // For example "box: 2" against "box: 0"; comparing the joined strings shows every
            // case's leftover in one failure message.
            left.add (c.what + juce::String (": ") + juce::String (after - before));
            none.add (c.what + juce::String (": 0"));
        }

        EXPECT_EQ (left.joinIntoString (", "), none.joinIntoString (", "));
    }
}
