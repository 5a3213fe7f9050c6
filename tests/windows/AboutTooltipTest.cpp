// The About box's "About Us" link shows the maker's address as its tooltip when the pointer
// rests on it.

#include "MainWindowFixture.h"
#include "editor/AboutComponent.h"
#include "editor/ContentComponent.h"

#include "wizard/ModalScript.h"

#include <gtest/gtest.h>

namespace
{
    using AboutTooltip = MainWindowFixture;

    // Walks every top-level component on the desktop and returns the first TooltipWindow that is
    // visible, or nullptr when no tip is up.
    juce::TooltipWindow* showingTooltip()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i)))
                if (tip->isVisible())   // not isShowing(): see isManaged
                    return tip;

        return nullptr;
    }

    TEST_F (AboutTooltip, RestingOnTheLinkShowsTheMakersAddress)
    {
        page().showAbout();

        // Index 0 is the topmost modal component, which right after showAbout is the About box.
        auto* about = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (about, nullptr);
        // The test stops here if the window manager never takes the box on, since hovering before
        // that proves nothing.
        ASSERT_TRUE (dispatchUntil ([about] { return isManaged (*about); }));

        auto* link = ModalScript::findDescendant<juce::HyperlinkButton> (*about);
        ASSERT_NE (link, nullptr);
        // No tip yet, so a tip found later comes from the hover.
        EXPECT_EQ (showingTooltip(), nullptr);

        // This screen point is both where the pointer goes and what the tip's bounds are checked
        // against.
        const auto pointer = placeOnScreen (*link).getCentre();
        windowManager::movePointerTo (pointer);
        const auto shown = dispatchUntil ([] { return showingTooltip() != nullptr; });

        ASSERT_TRUE (shown) << "no tooltip over the link";
        auto* tip = showingTooltip();
        // getTipFor asks the link itself for its text, so this checks the tip's content, not
        // merely that a tip appeared.
        EXPECT_EQ (tip->getTipFor (*link), AboutComponent::makerSite);
        // Passes if the pointer is within 30 pixels of the tip, so the tip's exact offset from the
        // pointer doesn't matter.
        EXPECT_TRUE (tip->getScreenBounds().expanded (30).contains (pointer)) << tip->getScreenBounds().toString();

        // Leaving the link takes the tip away.
        windowManager::movePointerTo (placeOnScreen (*about).getTopLeft() + juce::Point<int> (20, 40));
        EXPECT_TRUE (dispatchUntil ([] { return showingTooltip() == nullptr; }));

        // The box is closed through its own close handler, then the loop runs until no modal
        // component remains.
        dynamic_cast<juce::DialogWindow*> (about)->closeButtonPressed();
        dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    }
}
