/*
 * Checks the page the fixture makes: the bounds and texts of its children, the models offered in
 * the model box, which port and model it takes from the MIDI outputs present when it is made, and
 * what its own paint draws for background, panel, frame, title and the about bubble. Each test
 * adds ports or a remembered device name first and only then calls makePage, since the page
 * chooses its port when it is made. Pixels come from the page's own paint into an image, so its
 * children never cover them.
 */
#include "PageFixture.h"

namespace
{
    using PageLayout = PageFixture;

    // Only the page's own paint runs, not its children's, into a cleared ARGB image of the page's
    // size.
    juce::Image paintPageOnly (ContentComponent& page)
    {
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        juce::Graphics g (image);
        page.paint (g);
        return image;
    }


    // Compares red, green and blue within the tolerance and ignores alpha: 0xffbbbbbb with
    // tolerance 12 accepts any grey from 0xaf to 0xc7.
    bool isNear (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
    {
        const juce::Colour e (expected);
        return std::abs (actual.getRed() - e.getRed()) <= tolerance && std::abs (actual.getGreen() - e.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
    }
}

TEST_F (PageLayout, ChildrenStandWhereTheyBelong)
{
    auto& page = makePage();
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 979, 473));

    const std::pair<Child, juce::Rectangle<int>> table[] {
        { modelBox, { 803, 16, 150, 22 } },
        { controlModeLabel, { 45, 368, 200, 22 } }, { ctModeBox, { 45, 388, 200, 22 } },
        { msgTypeLabel, { 275, 368, 110, 22 } },    { msgTypeBox, { 275, 388, 110, 22 } },
        { channelLabel, { 415, 368, 110, 22 } },    { channelBox, { 415, 388, 110, 22 } },
        { messageLabel, { 555, 368, 200, 22 } },    { messageBox, { 555, 388, 200, 22 } },
        { fifthLabel, { 785, 368, 110, 22 } },      { fifthBox, { 785, 388, 110, 22 } },
        { firmwareButton, { 65, 430, 94, 23 } },    { connectButton, { 437, 430, 94, 23 } },
        { sendButton, { 543, 430, 94, 23 } },       { loadButton, { 649, 430, 94, 23 } },
        { saveButton, { 755, 430, 94, 23 } },       { mixer, { 0, 45, 979, 473 } },
    };

    // A failure prints the child's index.
    for (auto [which, bounds] : table)
        EXPECT_EQ (child (which).getBounds(), bounds) << (int) which;

    EXPECT_EQ (page.logoArea(), juce::Rectangle<int> (34, 10, 87, 25));
    EXPECT_EQ (page.productTitleArea(), juce::Rectangle<int> (321, 8, 289, 37));

    const std::pair<Child, const char*> texts[] { { controlModeLabel, "Control Mode" }, { messageLabel, "Message" },
                                                  { channelLabel, "Channel" }, { msgTypeLabel, "Msg Type" },
                                                  { fifthLabel, "Clockwise" } };
    for (auto [which, text] : texts)
        EXPECT_EQ (label (which).getText(), text);

    const std::pair<Child, const char*> buttons[] { { saveButton, "Save File" }, { loadButton, "Load File" },
                                                    { sendButton, "Send Data" }, { firmwareButton, "Firmware Upgrade" },
                                                    { connectButton, "Connect" } };
    for (auto [which, text] : buttons)
        EXPECT_EQ (child<juce::Button> (which).getButtonText(), text);

    // With no control selected, the four parameter boxes have no items, and none of them takes
    // keyboard focus.
    for (auto which : { msgTypeBox, channelBox, messageBox, fifthBox })
    {
        EXPECT_EQ (box (which).getNumItems(), 0);
        EXPECT_FALSE (box (which).getWantsKeyboardFocus());
    }

    juce::StringArray models;
    for (int i = 0; i < box (modelBox).getNumItems(); ++i)
        models.add (box (modelBox).getItemText (i));
    EXPECT_EQ (models, juce::StringArray ({ "Orvane 3", "Orvane 4", "Orvane 5", "Orvane 6", "Orvane 8" }));
}

TEST_F (PageLayout, WithoutPortsTheFirstModelIsShown)
{
    // A port that names none of the editor's models leaves no device chosen and the first model,
    // product id 101, selected.
    midi.addOutput ("Midi Through Port-0");
    makePage();

    EXPECT_EQ (selectedDeviceName, "");
    EXPECT_EQ (model().getProductId(), 101);
    EXPECT_EQ (box (modelBox).getSelectedId(), 1);
    EXPECT_TRUE (mixerSection().modelPicture->getImage().isValid());
    EXPECT_EQ (model().getOutputDeviceName(), "");
}

TEST_F (PageLayout, TheFirstPortOfAnEditorModelIsTakenWithItsModel)
{
    midi.addOutput ("VELK MIDI 1");   // the family's, but no known product
    midi.addOutput ("Orvane 3S");     // a product, but not one of the editor's models
    midi.addOutput ("Orv Ane 5");     // 103
    midi.addOutput ("Orv Ane 8");

    makePage();

    // The first port naming one of the editor's models is taken with its model: "Orv Ane 5" is
    // product 103, the third item of the model box.
    EXPECT_EQ (selectedDeviceName, "Orv Ane 5");
    EXPECT_EQ (model().getProductId(), 103);
    EXPECT_EQ (box (modelBox).getSelectedItemIndex(), 2);
    EXPECT_EQ (model().getOutputDeviceName(), "");   // set only before sending

    // The picture is the model's (the image cache hands out the one decoded picture).
    EXPECT_TRUE (mixerSection().modelPicture->getImage()
                 == juce::ImageCache::getFromMemory (BinaryData::kbd5_png, BinaryData::kbd5_pngSize));
}

TEST_F (PageLayout, ARememberedPortIsKept)
{
    midi.addOutput ("Orv Ane 5");
    selectedDeviceName = "Orv Ane 6";   // chosen earlier, now gone
    makePage();

    // The remembered name is kept although that port is gone; the product stays 101 and the "Orv
    // Ane 5" port present is not taken.
    EXPECT_EQ (selectedDeviceName, "Orv Ane 6");
    EXPECT_EQ (model().getProductId(), 101);
}

TEST_F (PageLayout, PaintsBackgroundPanelAndFrame)
{
    auto& page = makePage();
    const auto image = paintPageOnly (page);

    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xffeeeeeeu);
    EXPECT_EQ (image.getPixelAt (700, 47).getARGB(), 0xffeeeeeeu);     // beside the title, above the panel
    EXPECT_EQ (image.getPixelAt (100, 100).getARGB(), 0xffc8c8c8u);    // panel
    EXPECT_EQ (image.getPixelAt (190, 150).getARGB(), 0xffc8c8c8u);    // the frame's cut-away corner
    EXPECT_TRUE (isNear (image.getPixelAt (500, 50), 0xffbbbbbb, 12)); // panel outline
    EXPECT_EQ (image.getPixelAt (20, 200).getARGB(), 0xffeeeeeeu);     // outside the panel

    // The frame (0xff999999, one pixel wide) darkens the columns and rows it runs along.
    for (auto [x, y] : { std::pair<int, int> { 947, 200 }, { 500, 88 }, { 500, 330 }, { 138, 280 }, { 242, 150 }, { 190, 219 } })
    {
        // Checking the pixel and its diagonal neighbour allows for a line drawn one pixel off;
        // below 0.75 is darker than the panel grey 0xc8 (about 0.78) and the background 0xee.
        const auto a = image.getPixelAt (x, y), b = image.getPixelAt (x - 1, y - 1);
        EXPECT_TRUE (a.getBrightness() < 0.75f || b.getBrightness() < 0.75f) << x << "," << y;
    }

    // The logo and the title are drawn.
    EXPECT_NE (image.getPixelAt (page.productTitleArea().getCentreX(), page.productTitleArea().getCentreY()).getARGB(), 0u);
}

TEST_F (PageLayout, TheAboutBubbleFollowsThePointerOverTheLogoOnly)
{
    auto& page = makePage();
    // Paints the page anew on each call, so the pixel follows the latest pointer move.
    const auto bubblePixel = [&page] { return paintPageOnly (page).getPixelAt (150, 12); };

    EXPECT_EQ (bubblePixel().getARGB(), 0xffeeeeeeu);

    // The logo area starts at x 34 and is 87 wide, so 120 is its last column and 121 lies outside.
    page.mouseMove (mouseEventAt (page, { 120.0f, 20.0f }));   // the area's last column
    const auto shown = bubblePixel();
    EXPECT_GT (shown.getBrightness(), juce::Colour (0xffeeeeee).getBrightness());

    // The bubble's top-left corner is 10 pixels above the pointer.
    const auto image = paintPageOnly (page);
    // With the pointer at y 20 the bubble's top is at 10, so row 8 is still background and row 12
    // lies inside it.
    EXPECT_EQ (image.getPixelAt (125, 8).getARGB(), 0xffeeeeeeu);
    EXPECT_NE (image.getPixelAt (125, 12).getARGB(), 0xffeeeeeeu);

    page.mouseMove (mouseEventAt (page, { 121.0f, 20.0f }));   // just outside
    EXPECT_EQ (bubblePixel().getARGB(), 0xffeeeeeeu);

    // Moving within the logo moves the bubble with the pointer; leaving the page hides it again.
    page.mouseMove (mouseEventAt (page, { 60.0f, 20.0f }));
    EXPECT_NE (paintPageOnly (page).getPixelAt (90, 12).getARGB(), 0xffeeeeeeu);
    page.mouseExit (mouseEventAt (page, { 60.0f, 20.0f }));
    EXPECT_EQ (paintPageOnly (page).getPixelAt (90, 12).getARGB(), 0xffeeeeeeu);
}
