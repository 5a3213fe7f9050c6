#pragma once

#include "model/SettingsStorage.h"
#include "model/SharedSettings.h"
#include "model/Varnel.h"

/** The model's state behind `Varnel`. */
class Varnel::Impl
{
public:
    Impl();
    virtual ~Impl();

    /** Stores the "modes" tree in the settings; the file is written when `settings` goes. */
    void saveSettings();

    void createDefaultModes();
    juce::ValueTree createDefaultMap (CtMode mode);

    /** The first map whose "mode" is the mode's name, or an invalid tree. */
    juce::ValueTree getModeMap (CtMode mode) const;
    /** The mode's map as the model built it, before any change. */
    juce::ValueTree getDefaultMap (CtMode mode) const;
    void setCurrentMode (CtMode mode);
    void setButtonToggle (int value);

    /** Puts into the controller data image what the mappings hold of it: the settings it holds
        once for every mode as `sharedSettings` holds them (nothing when it is invalid), and the
        User Defined table as the User Defined map holds it. */
    void applyMappingsToImage (const MappingDocument& sharedSettings);

    juce::Result sendToDevice();

    /** Properties of the "modes" tree: the current mode's name and the product id. */
    static const juce::Identifier currentKey, productIdKey;

    SettingsStorage settings;
    juce::String inputDeviceName;
    juce::String outputDeviceName;
    int productId = 101;
    juce::ValueTree modes;
    /** A copy of `modes` as built: the default mappings that fill what a loaded file lacks. */
    juce::ValueTree defaultModes;
    juce::ValueTree currentMap;
    CtMode currentMode { CtMode::cubase };
    std::unique_ptr<SharedSettingsKeeper> sharedSettingsKeeper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Impl)
};
