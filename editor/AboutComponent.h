#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The content of the About dialog: a dark 500 by 278 panel with the product name, the
    version, the rights line and a link to the maker's web site, whose address shows as the
    link's tooltip while the box is open. */
class AboutComponent final : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The maker's web site: the link's target and its tooltip. */
    static const char* const makerSite;

    /** The width of the rights line for a text of the given length: length x 15 / 3, taken in
        single precision and truncated, which is 5 pixels a character. */
    static int rightsLineWidth (unsigned int length) noexcept;

private:
    /** Shows the link's tooltip (the editor's other windows have none). Held here, not added
        as a child: the tip floats on the desktop and the box keeps its four children. */
    juce::TooltipWindow tooltipWindow;

    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::Label> rightsLine;
    std::unique_ptr<juce::HyperlinkButton> webLink;
    std::unique_ptr<juce::Label> version;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
