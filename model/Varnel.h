#pragma once

#include "model/MappingDocument.h"

/** The editor's model: one mapping document per DAW control mode, the current mode and
    mapping, the product id of the chosen controller model, the MIDI output port to send to
    and the settings storage. One instance per process, created on first request and never
    created again once deleted.
*/
class Varnel
{
public:
    Varnel();
    virtual ~Varnel();

    /** The model, created on first request. While it is being built the mode documents it
        makes ask for it and get none (on the building thread), quietly: JUCE's own singleton
        accessor would take that for a runaway recursion and assert in Debug builds. */
    static Varnel* getInstance();
    static Varnel* getInstanceWithoutCreating() noexcept    { return singletonHolder.instance; }
    static void deleteInstance() noexcept                   { singletonHolder.deleteInstance(); }
    void clearSingletonInstance() noexcept                  { singletonHolder.clear (this); }

    /** Called once by the application right after the instance has been created. */
    void initialise();

    /** A document on the current mode's map (invalid when that mode has no map). */
    MappingDocument getCurrentMapping() const;
    CtMode getCtMode() const;
    void setCtMode (CtMode mode);

    int getProductId() const noexcept;
    void setProductId (int productId);

    /** The buttons' "Toggle" choice: 0 "On", 1 "Off". */
    void setButtonToggle (int value);

    void setOutputDeviceName (const juce::String& name);
    void setDeviceNames (const juce::String& name);
    juce::String getOutputDeviceName() const;

    /** The tree of mode mappings, for reading. */
    juce::ValueTree getModes() const;

    /** Puts a ".plix" file's map in the place of its mode's and applies it to the image. Only a
        whole mapping for one of the eight modes loads, a control's missing node taken from the
        mode's default mapping (the rule is in WholeMapping.h); any other file fails with "Could
        not load mapping data" and changes nothing. */
    juce::Result loadMapping (const juce::File& file);
    juce::Result saveMapping (const juce::File& file);
    juce::Result sendToDevice();
    void saveSettings();

    class Impl;

private:
    static juce::SingletonHolder<Varnel, juce::CriticalSection, true> singletonHolder;
    friend decltype (singletonHolder);

    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Varnel)
};

/** The number byte of a table control's row in the table of the current mapping's mode. */
int currentRecordNumber (int controlId);

/** The product id the controller is told: the families of 101 and 110 share one id. */
int normaliseProductId (int productId) noexcept;
