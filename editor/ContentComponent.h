#pragma once

#include "editor/CommandButton.h"
#include "editor/CtModeComboBox.h"
#include "editor/MapComboBox.h"
#include "editor/MixerSection.h"

#include <array>
#include <functional>

/** The editor page: the logo and product title, the front-panel picture of the chosen model,
    the four parameter boxes of the selected control with their captions, the DAW control-mode
    box, the model box and the five command buttons.

    A click on a control of the picture selects it and fills the parameter boxes for its kind
    and the current mode; a choice in a box goes to the control's setter, which writes the
    controller data image and the current mapping. The commands choose the MIDI port, send the
    mapping, load and save mapping files and start the firmware upgrade.
*/
class ContentComponent final : public juce::Component,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener
{
public:
    ContentComponent();
    ~ContentComponent() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    //==============================================================================
    juce::Rectangle<int> productTitleArea() const;
    juce::Rectangle<int> logoArea() const;

    void showModelPicture (int modelIndex);
    void showAbout();

    /** Rebinds the picture's buttons to the current mapping and refreshes the selected control's boxes. */
    void refreshMappings();
    void deselectAllControls();
    /** The selected control's button, or nullptr. */
    MappableButton* getSelectedControl() const;
    /** Sets the captions and enabled states for the control and fills the four parameter boxes. */
    void showControl (MappableButton& control);
    void fillParameterBox (MapComboBox& box, MappableButton& control);

    /** The texts of the model box, by model index. */
    static const std::array<const char*, 5> modelNames;

private:
    void drawHeaderImages (juce::Graphics& g);
    void layoutParameterBoxes();
    void layoutCommandButtons();

    void selectControl (MappableButton& control);
    void applyParameterChoice (MapComboBox& box, MappableButton& control);

    /** Runs a command that holds one of the page's modal dialogs, unless one still runs. */
    void runDialogCommand (const std::function<void()>& command);

    void connect();
    void sendData();
    void loadFile();
    void saveFile();
    void launchFirmwareUpgrade();
    /** When no port is remembered: the first port of an editor model. */
    void chooseDefaultPort();
    /** Shows the model of the remembered port, when it is an editor model. */
    void followPortModel();
    void selectModelIndex (int modelIndex);

    //==============================================================================
    juce::Point<float> lastMousePosition;
    juce::Image logoImage;
    juce::Image productImage;
    std::array<juce::Image, 5> modelPictures;

    juce::Label controlModeLabel;
    juce::Label messageLabel;
    juce::Label msgTypeLabel;
    juce::Label channelLabel;
    juce::Label fifthLabel;

    CtModeComboBox ctModeBox;
    MapComboBox modelBox;
    MapComboBox msgTypeBox;
    MapComboBox channelBox;
    MapComboBox messageBox;
    MapComboBox fifthBox;

    CommandButton saveButton;
    CommandButton loadButton;
    CommandButton sendButton;
    CommandButton firmwareButton;
    CommandButton connectButton;

    MixerSection mixerSection;
    bool logoHovered = false;
    /** Set while a command of the page waits for its modal dialog, box or file chooser. */
    bool dialogRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
};
