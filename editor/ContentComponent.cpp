/*
 * Builds and draws the editor page. The constructor loads the images, fills the model box, picks a
 * default port and model, and adds the captioned boxes and command buttons, with the page as
 * listener for its boxes, its command buttons and the panel's buttons. selectModelIndex keeps the
 * panel picture and the model box on the same model index. The mouse handlers share
 * lastMousePosition and logoHovered with paint, which draws the About bubble from them. A click on
 * the logo opens the About box.
 */
#include "editor/ContentComponent.h"

#include "BinaryData.h"
#include "common/gui/OwnedDialogWindow.h"
#include "editor/AboutComponent.h"
#include "editor/EditorPorts.h"
#include "model/Varnel.h"
#include "upgrader/ProductTable.h"

// Index i here is model index i: the model box item with id i + 1 and the picture at
// modelPictures[i].
const std::array<const char*, 5> ContentComponent::modelNames { "Orvane 3", "Orvane 4", "Orvane 5", "Orvane 6", "Orvane 8" };

namespace
{
    // The page's fixed size, set at the end of the constructor; the layout offsets below assume
    // it.
    constexpr int pageWidth = 979;
    constexpr int pageHeight = 473;

    juce::Image picture (const char* data, int size)
    {
        // The image cache decodes each embedded picture once and hands back the cached image on
        // later calls.
        return juce::ImageCache::getFromMemory (data, size);
    }

    void setUpCaption (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label.setJustificationType (juce::Justification::centred);
    }
}

ContentComponent::ContentComponent()
{
    logoImage = picture (BinaryData::VelkLogo_png, BinaryData::VelkLogo_pngSize);
    productImage = picture (BinaryData::prod_png, BinaryData::prod_pngSize);
    // Same order as modelNames, so one index selects both a name and its picture.
    modelPictures = { picture (BinaryData::kbd3_png, BinaryData::kbd3_pngSize),
                      picture (BinaryData::kbd4_png, BinaryData::kbd4_pngSize),
                      picture (BinaryData::kbd5_png, BinaryData::kbd5_pngSize),
                      picture (BinaryData::kbd6_png, BinaryData::kbd6_pngSize),
                      picture (BinaryData::kbd8_png, BinaryData::kbd8_pngSize) };

    addAndMakeVisible (mixerSection);
    // Counted now and used at the end, where each button among these children gets the page as
    // listener.
    const auto numPanelChildren = mixerSection.getNumChildComponents();

    addAndMakeVisible (modelBox);
    modelBox.addListener (this);

    // Ids start at 1 because a combo box reserves id 0 for no selection.
    for (int i = 0; i < (int) modelNames.size(); ++i)
        modelBox.addItem (modelNames[(size_t) i], i + 1);

    // Default device: the first port of an editor model, and its model.
    if (selectedDeviceName.isEmpty())
    {
        chooseDefaultPort();
        // Only a port of an editor model sets the product; any other port leaves the model's
        // product id as it was.
        const auto pid = portNameToProductId (selectedDeviceName).value();

        if (isEditorProductId (pid))
            if (auto* model = Varnel::getInstance())
                model->setProductId (pid);
    }

    // The picture and the model box follow the product id; without a model instance, the first
    // model is shown.
    if (auto* model = Varnel::getInstance())
        selectModelIndex (modelIndexFromProductId (model->getProductId()));
    else
        selectModelIndex (0);

    // The four parameter boxes give up keyboard focus, so letter keys keep reaching the page's
    // keyPressed; the control-mode box keeps it.
    const auto addCaptionAndBox = [this] (const char* caption, juce::Label& label, juce::ComboBox& box, bool isParameterBox)
    {
        addAndMakeVisible (label);
        setUpCaption (label, caption);
        addAndMakeVisible (box);

        if (isParameterBox)
            box.setWantsKeyboardFocus (false);

        box.addListener (this);
    };

    addCaptionAndBox ("Control Mode", controlModeLabel, ctModeBox, false);
    addCaptionAndBox ("Message", messageLabel, messageBox, true);
    addCaptionAndBox ("Channel", channelLabel, channelBox, true);
    addCaptionAndBox ("Msg Type", msgTypeLabel, msgTypeBox, true);
    addCaptionAndBox ("Clockwise", fifthLabel, fifthBox, true);

    for (auto [button, text] : { std::pair<CommandButton*, const char*> { &saveButton, "Save File" },
                                 { &loadButton, "Load File" }, { &sendButton, "Send Data" },
                                 { &firmwareButton, "Firmware Upgrade" }, { &connectButton, "Connect" } })
    {
        addAndMakeVisible (*button);
        button->setButtonText (text);
    }

    // Picks the command buttons by their type, so every CommandButton child reaches buttonClicked.
    for (auto* child : getChildren())
        if (auto* command = dynamic_cast<CommandButton*> (child))
            command->addListener (this);

    // The panel's buttons reach buttonClicked too, which selects those that are MappableButton
    // controls.
    for (int i = 0; i < numPanelChildren; ++i)
        if (auto* button = dynamic_cast<juce::Button*> (mixerSection.getChildComponent (i)))
            button->addListener (this);

    // The page takes the keyboard focus itself, so that its keys reach it before any control
    // was clicked; every key goes on to the window after it.
    setWantsKeyboardFocus (true);
    // Setting the size runs resized, which lays out every child added above.
    setSize (pageWidth, pageHeight);
}

ContentComponent::~ContentComponent() = default;

//==============================================================================
juce::Rectangle<int> ContentComponent::productTitleArea() const
{
    // The product title keeps its natural size, centred on x 465: an image 300 wide starts at x
    // 315.
    return { 465 - productImage.getWidth() / 2, 8, productImage.getWidth(), productImage.getHeight() };
}

juce::Rectangle<int> ContentComponent::logoArea() const
{
    // The logo is drawn at half its pixel size; the same area is the hover and click zone for
    // About.
    return { 34, 10, logoImage.getWidth() / 2, logoImage.getHeight() / 2 };
}

void ContentComponent::drawHeaderImages (juce::Graphics& g)
{
    // Each image is scaled whole into its area.
    for (auto [image, area] : { std::pair<const juce::Image*, juce::Rectangle<int>> { &logoImage, logoArea() },
                                { &productImage, productTitleArea() } })
        g.drawImage (*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, 0, image->getWidth(), image->getHeight(), false);
}

void ContentComponent::showModelPicture (int modelIndex)
{
    // An index outside the five pictures leaves the current picture in place.
    if (mixerSection.modelPicture != nullptr && juce::isPositiveAndBelow (modelIndex, (int) modelPictures.size()))
        mixerSection.modelPicture->setImage (modelPictures[(size_t) modelIndex]);
}

void ContentComponent::selectModelIndex (int modelIndex)
{
    showModelPicture (modelIndex);
    // No notification, so a selection made by code does not reach comboBoxChanged.
    modelBox.setSelectedItemIndex (modelIndex, juce::dontSendNotification);
}

void ContentComponent::showAbout()
{
    // JUCE's own title bar; the box stays above the page's window and does not block.
    OwnedDialogWindow::Options options;
    options.title = "About This Plix";
    options.owner = this;
    options.nativeTitleBar = false;
    // The page owns the options' owner link, so the box stays above this page's window.
    OwnedDialogWindow::launchAsync (options, std::make_unique<AboutComponent>());
}

//==============================================================================
void ContentComponent::resized()
{
    layoutParameterBoxes();
    layoutCommandButtons();
    // The panel spans the page's width, starting right under the product title.
    mixerSection.setBounds (0, productTitleArea().getBottom(), getWidth(), getHeight());
}

void ContentComponent::layoutParameterBoxes()
{
    // At height 473 the row sits at y 388. Each later box starts 30 pixels after the previous one
    // ends: 275, 415, 555 and 785.
    const auto rowY = getHeight() - 85;
    modelBox.setBounds (getWidth() - 176, 16, 150, 22);
    ctModeBox.setBounds (45, rowY, 200, 22);

    juce::Component* previous = &ctModeBox;

    for (auto [box, width] : { std::pair<juce::Component*, int> { &msgTypeBox, 110 }, { &channelBox, 110 },
                               { &messageBox, 200 }, { &fifthBox, 110 } })
    {
        box->setBounds (previous->getRight() + 30, rowY, width, 22);
        previous = box;
    }

    for (auto [label, box] : { std::pair<juce::Label*, juce::Component*> { &controlModeLabel, &ctModeBox },
                               { &msgTypeLabel, &msgTypeBox }, { &channelLabel, &channelBox },
                               { &messageLabel, &messageBox }, { &fifthLabel, &fifthBox } })
        label->setBounds (box->getX(), rowY - 20, box->getWidth(), 22);
}

void ContentComponent::layoutCommandButtons()
{
    // At height 473 the buttons sit at y 430. Connect starts at 65 + 94 + 278 = 437, and each
    // later button is 106 further right, 94 wide plus a 12-pixel gap.
    const auto y = getHeight() - 43;
    firmwareButton.setBounds (65, y, 94, 23);
    connectButton.setBounds (65 + firmwareButton.getWidth() + 278, y, 94, 23);
    sendButton.setBounds (connectButton.getX() + 106, y, 94, 23);
    loadButton.setBounds (sendButton.getX() + 106, y, 94, 23);
    saveButton.setBounds (loadButton.getX() + 106, y, 94, 23);
}

//==============================================================================
void ContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffeeeeee));

    // A 26-pixel margin on both sides: at width 979 the panel runs from 26 to 953, and from y 50
    // to 336.
    const juce::Rectangle<float> panel (26.0f, 50.0f, (float) (getWidth() - 52), 286.0f);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.fillRoundedRectangle (panel, 15.0f);
    g.setColour (juce::Colour (0xffbbbbbb));
    g.drawRoundedRectangle (panel, 15.0f, 2.0f);

    // The panel's frame, with its top-left corner cut away for the keys' picture.
    juce::Path frame;
    frame.startNewSubPath (242.0f, 219.0f);

    for (auto [x, y] : { std::pair<float, float> { 242.0f, 88.0f }, { 947.0f, 88.0f }, { 947.0f, 330.0f },
                         { 138.0f, 330.0f }, { 138.0f, 219.0f }, { 242.0f, 219.0f } })
        frame.lineTo (x, y);

    g.setColour (juce::Colour (0xff999999));
    g.strokePath (frame, juce::PathStrokeType (1.0f));

    drawHeaderImages (g);

    if (logoHovered)
    {
        // The bubble's left edge is at the pointer, vertically centred on it, drawn translucent
        // white so the page shows through.
        const juce::Rectangle<float> bubble (lastMousePosition.x, lastMousePosition.y - 10.0f, 51.8f, 20.0f);
        g.setColour (juce::Colour (0xdfffffff));
        g.fillRoundedRectangle (bubble, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawText ("About..", juce::Rectangle<int> ((int) bubble.getX(), (int) bubble.getY(),
                                                     (int) bubble.getWidth(), (int) bubble.getHeight()),
                    juce::Justification::centred, true);
    }
}

//==============================================================================
void ContentComponent::mouseMove (const juce::MouseEvent& event)
{
    // paint reads the position and the hover flag together, so both are set before the repaint.
    lastMousePosition = event.position;
    logoHovered = logoArea().contains (event.getMouseDownPosition());
    repaint();
}

void ContentComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving the page hides the bubble.
    logoHovered = false;
    repaint();
}

void ContentComponent::mouseDown (const juce::MouseEvent& event)
{
    if (logoArea().contains (event.getMouseDownPosition()))
    {
        // The bubble is cleared and repainted before the box opens, so it does not stay drawn on
        // the page.
        logoHovered = false;
        repaint();
        showAbout();
    }
}
