/*
 * Builds the About box's content: three labels and a link, each created in the constructor, styled
 * through the shared font and label helpers and placed at fixed coordinates in resized. The rights
 * line's width comes from rightsLineWidth and the notice's character count. paint only fills the
 * dark background behind them.
 */
#include "editor/AboutComponent.h"

#include "common/ProgramIdentity.h"
#include "editor/AboutNotice.h"

namespace
{
    // Light grey text for all three labels, readable on the dark fill that paint uses.
    const juce::Colour textColour (0xffeeeeee);

    juce::Font aboutFont (float height, const char* style)
    {
        // The default sans-serif family at the given height, with the style picked by name, such
        // as Bold or Regular.
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain).withTypefaceStyle (style);
    }

    void setUpLabel (juce::Label& label, const juce::Font& font, juce::Justification justification)
    {
        label.setFont (font);
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, textColour);
        label.setColour (juce::TextEditor::textColourId, textColour);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }
}

const char* const AboutComponent::makerSite = "https://www.velkaudioworks.example";

AboutComponent::AboutComponent()
{
    title = std::make_unique<juce::Label> ("new label", TRANS (ProgramIdentity::name));
    addAndMakeVisible (title.get());
    setUpLabel (*title, aboutFont (50.0f, "Bold"), juce::Justification::centred);

    rightsLine = std::make_unique<juce::Label> ("CopyrightLabel", juce::translate (aboutNotice));
    addAndMakeVisible (rightsLine.get());
    setUpLabel (*rightsLine, aboutFont (15.0f, "Regular"), juce::Justification::centredLeft);
    // The line gets 5 pixels a character, less than the font needs: squeeze it rather than cut
    // off the maker's name.
    rightsLine->setMinimumHorizontalScale (0.5f);

    webLink = std::make_unique<juce::HyperlinkButton> (TRANS ("About Us"), juce::URL (makerSite));
    addAndMakeVisible (webLink.get());
    webLink->setTooltip (juce::translate (makerSite));
    webLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffff0000));

    // The label reads V, then the program version, then Build, then the build tag upper-cased.
    version = std::make_unique<juce::Label> ("VersionLabel", "V" + juce::String (ProgramIdentity::version) + " Build "
                                                                 + juce::String ("3c").toUpperCase());
    addAndMakeVisible (version.get());
    setUpLabel (*version, aboutFont (18.0f, "Regular"), juce::Justification::centred);

    setSize (500, 278);
}

AboutComponent::~AboutComponent()
{
    title.reset();
    rightsLine.reset();
    webLink.reset();
    version.reset();
}

int AboutComponent::rightsLineWidth (unsigned int length) noexcept
{
    // Multiplying by 15 and then by single-precision one third gives 5 pixels a character: 40
    // characters give 600 x 0.33333334, just over 200, truncated to 200.
    return (int) ((float) length * 15.0f * 0.33333334f);
}

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}

void AboutComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The title and version are 480 wide and centred: at width 500 they start at x 10, and the
    // version begins at y 128, right under the title's 56-pixel height.
    title->setBounds (w / 2 - 240, 72, 480, 56);
    rightsLine->setBounds (13, 243, rightsLineWidth (aboutNoticeLength), 24);
    webLink->setBounds (393, h - 36, 94, 24);
    version->setBounds (w / 2 - 240, 128, 480, 24);
}
