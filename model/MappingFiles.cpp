#include "model/VarnelImpl.h"

#include "common/DocumentKeys.h"
#include "common/FileReplacing.h"
#include "common/Predicates.h"
#include "common/XmlGate.h"
#include "model/ControllerImage.h"

namespace
{
    /** A channel outside 1..16 counts as absent: it would put a foreign high nibble into the status byte. */
    int channelIn (const juce::ValueTree& control)
    {
        const int channel = control.getProperty (Keys::chan, 1);
        return inRange (channel, 1, 16) ? channel : 1;
    }

    int statusCodeIn (const juce::ValueTree& control)
    {
        return msgTypeCode (MsgType::fromName (control[Keys::type].toString()));
    }

    /** Type code, status byte and number of a pedal, wheel or User Defined record. */
    template <typename Record>
    void applyMessage (Record& record, const juce::ValueTree& control)
    {
        const int code = statusCodeIn (control);
        record[0] = (Byte) ((record[0] & 0xF0) | code);
        record[1] = (Byte) ((code * 16) | (channelIn (control) - 1));
        record[2] = (Byte) (int) control.getProperty (Keys::value, 0);
    }

    void applyFader (const juce::ValueTree& control)
    {
        controllerImage().setHeaderFlag (HeaderFlag::faderInstant, (int) control.getProperty (Keys::faderOperatingMode, 0) == 0);
    }

    void applyKeys (const juce::ValueTree& control)
    {
        auto& piano = controllerImage().pianoSettings;
        piano[0] = (Byte) ((piano[0] & 0xF0) | (channelIn (control) - 1));
        // Keys never edited carry none of the three: they take the factory's settings, which is what
        // the editor showed when the file was saved (0 would be no octave at all and a transposition of -4).
        piano[1] = (Byte) (int) control.getProperty (Keys::octave, factoryPianoSettings[1]);
        // Only the low eight bits of the sum reach the controller; unsigned, any value from a file adds safely.
        piano[2] = (Byte) ((unsigned int) (int) control.getProperty (Keys::transposition, factoryPianoSettings[2] - 4) + 4u);
        piano[3] = (Byte) (int) control.getProperty (Keys::curve, factoryPianoSettings[3]);
    }

    /** The text a mapping is saved as. */
    juce::MemoryBlock mappingText (const juce::XmlElement& map)
    {
        juce::XmlElement::TextFormat format;
        format.dtd = {};
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;

        juce::MemoryOutputStream text;
        map.writeTo (text, format);
        return text.getMemoryBlock();
    }

    /** Whether a saved mapping would load again: its text passes the gate as a file must. */
    bool loadsAgain (const juce::MemoryBlock& text)
    {
        return XmlGate::check (text.getData(), text.getSize(), XmlGate::mappingFile).wasOk();
    }
}

juce::Result Varnel::saveMapping (const juce::File& file)
{
    const auto xml = impl->currentMap.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not save current mapping to disk");

    const auto text = mappingText (*xml);

    // A file that could not be loaded again (grown past the limits since it was loaded) is not
    // written. A failed write, a full disk included, leaves the old file.
    if (! loadsAgain (text) || ! replaceFileContents (file, text))
        return juce::Result::fail ("Failed to write mapping file");

    return juce::Result::ok();
}

juce::Result Varnel::loadMapping (const juce::File& file)
{
    // The tree as the gate read it; text in the file has no place in a tree of properties.
    auto tree = XmlGate::readFile (file, XmlGate::mappingFile);

    if (! tree.isValid())
        return juce::Result::fail ("Could not load mapping data");

    const MappingDocument document (tree);
    const auto mode = document.getCtMode();

    // A mode text with blanks around it, only blanks or naming no mode is read as a mode; the tree
    // takes that mode's own name so that it becomes the mode's map instead of a map no mode can find.
    if (tree.hasProperty (Keys::mode) && tree[Keys::mode].toString() != mode.getName())
        tree.setProperty (Keys::mode, mode.getName(), nullptr);

    // What loads can be saved: the map as it will stand, with the button toggle set on it below,
    // must save to a file that loads again. Written, a map can grow past the limits of reading
    // (by that attribute, by indentation, or by characters written as longer references).
    const int buttonToggle = tree[Keys::btntogg];
    const auto kept = tree.createXml();
    kept->setAttribute (Keys::btntogg, buttonToggle);

    if (! loadsAgain (mappingText (*kept)))
        return juce::Result::fail ("Could not load mapping data");

    auto& modes = impl->modes;
    const int index = modes.indexOf (impl->getModeMap (mode));

    if (index >= 0)
        modes.removeChild (index, nullptr);

    modes.addChild (tree, index, nullptr);

    impl->setCurrentMode (mode);
    setProductId ((int) modes[Impl::productIdKey]);
    impl->setButtonToggle (buttonToggle);

    auto& image = controllerImage();

    for (int controlId = ControlId::fader; controlId <= ControlId::lastDocumentId; ++controlId)
    {
        const auto control = document.getControlById (controlId);

        if (isFader (controlId))
            applyFader (control);
        else if (isPiano (controlId))
            applyKeys (control);
        else if (isPedalOrWheel (controlId))
            applyMessage (image.pedalWheelRecords[(size_t) controlSlotOf (controlId)], control);
    }

    if (mode.isUserDefined())
        for (int controlId = 1; controlId <= ControlId::jogWheel; ++controlId)
            applyMessage (image.userDefinedTable[(size_t) controlSlotOf (controlId)], document.getControlById (controlId));

    return juce::Result::ok();
}
