/*
 * Checks the about panel built by AboutComponent: its four children in a fixed order (title label,
 * notice label, link button, version label), their texts, fonts and colours, their bounds at the
 * default 500 by 278 size and after a resize, the width rule for the notice line, and the opaque
 * fill its paint gives. The expectLabel helper holds the checks the three labels share, so each
 * test line lists only what differs between them.
 */
#include "editor/AboutComponent.h"
#include "editor/AboutNotice.h"

#include <gtest/gtest.h>

namespace
{
    // One label's expected name, text, font height, font style and raw Justification flag bits;
    // the typeface is checked against the default sans-serif name for every label.
    struct LabelLook { const char* name; juce::String text; float height; const char* style; int justification; };

    void expectLabel (juce::Component* child, const LabelLook& look)
    {
        // ASSERT ends the helper at once when the child is not a Label, so the reads below never
        // go through a null pointer; SCOPED_TRACE then tags each later failure with the label's
        // name.
        auto* l = dynamic_cast<juce::Label*> (child);
        ASSERT_NE (l, nullptr);
        SCOPED_TRACE (look.name);
        EXPECT_EQ (l->getName(), look.name);
        EXPECT_EQ (l->getText(), look.text);
        EXPECT_EQ (l->getFont().getHeight(), look.height);
        EXPECT_EQ (l->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (l->getFont().getTypefaceStyle(), look.style);
        EXPECT_EQ (l->getJustificationType().getFlags(), look.justification);
        // No editing switch may be on: not editable on a single or double click, and losing focus
        // must not discard changes.
        EXPECT_FALSE (l->isEditableOnSingleClick() || l->isEditableOnDoubleClick() || l->doesLossOfFocusDiscardChanges());
        EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xffeeeeee));
        // The label also carries the TextEditor text and background colour ids, the background
        // with zero alpha.
        EXPECT_EQ (l->findColour (juce::TextEditor::textColourId), juce::Colour (0xffeeeeee));
        EXPECT_EQ (l->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
        EXPECT_TRUE (l->isVisible());
    }
}

TEST (AboutComponent, HoldsItsFourChildrenWithTheirTexts)
{
    AboutComponent about;
    EXPECT_EQ (about.getName(), "");
    ASSERT_EQ (about.getNumChildComponents(), 4);

    // Child order is part of the contract: index 2 is the link, so the labels sit at 0, 1 and 3.
    expectLabel (about.getChildComponent (0), { "new label", "Orvane Plix", 50.0f, "Bold", 36 });
    expectLabel (about.getChildComponent (1), { "CopyrightLabel", aboutNotice, 15.0f, "Regular", 33 });
    expectLabel (about.getChildComponent (3), { "VersionLabel", "V1.18 Build 3C", 18.0f, "Regular", 36 });

    auto* link = dynamic_cast<juce::HyperlinkButton*> (about.getChildComponent (2));
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getName(), "About Us");
    EXPECT_EQ (link->getButtonText(), "About Us");
    EXPECT_EQ (link->getURL().toString (false), "https://www.velkaudioworks.example");
    EXPECT_EQ (link->getTooltip(), "https://www.velkaudioworks.example");
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffff0000));

    EXPECT_TRUE (aboutNotice.contains ("Velk Audio Works"));
    // The notice label may squeeze its text to 60% width or less, and the declared length must
    // equal the real text length, because that label's width is derived from aboutNoticeLength.
    EXPECT_LE (dynamic_cast<juce::Label*> (about.getChildComponent (1))->getMinimumHorizontalScale(), 0.6f);
    EXPECT_EQ (aboutNoticeLength, (unsigned int) aboutNotice.length());
}

TEST (AboutComponent, LaysOutAtItsFixedSize)
{
    AboutComponent about;
    EXPECT_EQ (about.getWidth(), 500);
    EXPECT_EQ (about.getHeight(), 278);

    // At 500 wide the 480-wide title and version are centred: (500 - 480) / 2 = 10, and at 700
    // wide (700 - 480) / 2 = 110.
    EXPECT_EQ (about.getChildComponent (0)->getBounds(), juce::Rectangle<int> (10, 72, 480, 56));
    EXPECT_EQ (about.getChildComponent (1)->getBounds(),
               juce::Rectangle<int> (13, 243, 5 * (int) aboutNoticeLength, 24));
    // The link sits 36 pixels above the bottom edge: 278 - 36 = 242, and after the resize 300 - 36
    // = 264; its x does not follow the width.
    EXPECT_EQ (about.getChildComponent (2)->getBounds(), juce::Rectangle<int> (393, 242, 94, 24));
    EXPECT_EQ (about.getChildComponent (3)->getBounds(), juce::Rectangle<int> (10, 128, 480, 24));

    // Another size moves the centred title and version and the link with the bottom edge.
    about.setSize (700, 300);
    EXPECT_EQ (about.getChildComponent (0)->getBounds(), juce::Rectangle<int> (110, 72, 480, 56));
    EXPECT_EQ (about.getChildComponent (2)->getBounds(), juce::Rectangle<int> (393, 264, 94, 24));
    EXPECT_EQ (about.getChildComponent (3)->getBounds(), juce::Rectangle<int> (110, 128, 480, 24));
    // The notice keeps its top-left corner (13, 243) whatever the size.
    EXPECT_EQ (about.getChildComponent (1)->getBounds().getPosition(), juce::Point<int> (13, 243));
}

TEST (AboutComponent, RightsLineIsFivePixelsACharacter)
{
    // Small lengths, values around 40, and large ones; 4096 gives 20480, far from int overflow.
    for (unsigned int length : { 0u, 1u, 2u, 3u, 39u, 40u, 41u, 100u, 1000u, 4096u })
        EXPECT_EQ (AboutComponent::rightsLineWidth (length), 5 * (int) length) << length;
}

TEST (AboutComponent, PaintsADarkPanel)
{
    AboutComponent about;
    // The image is the component's own size and starts fully transparent (the true argument clears
    // it), so an opaque 0xff222222 at each sampled point can only come from the paint.
    juce::Image image (juce::Image::ARGB, 500, 278, true);

    {
        // The Graphics context lives in its own scope so it is released before the pixels are
        // read.
        juce::Graphics g (image);
        about.paintEntireComponent (g, false);
    }

    for (auto p : { juce::Point<int> (1, 1), juce::Point<int> (498, 5), juce::Point<int> (250, 30), juce::Point<int> (5, 275) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xff222222u) << p.toString();
}
