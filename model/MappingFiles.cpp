#include "model/VarnelImpl.h"

#include "common/DocumentKeys.h"
#include "common/FileReplacing.h"
#include "common/XmlGate.h"
#include "model/MappingImage.h"
#include "model/WholeMapping.h"

namespace
{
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

    // Only a whole mapping for one of the modes loads (see WholeMapping.h).
    if (! tree.isValid() || ! namesAMode (tree))
        return juce::Result::fail ("Could not load mapping data");

    const MappingDocument document (tree);
    const auto mode = document.getCtMode();

    if (! makeWholeMapping (tree, impl->getDefaultMap (mode)))
        return juce::Result::fail ("Could not load mapping data");

    // A mode text with blanks around it or naming no mode is read as a mode; the tree takes that
    // mode's own name so that it becomes the mode's map instead of a map no mode can find.
    if (tree[Keys::mode].toString() != mode.getName())
        tree.setProperty (Keys::mode, mode.getName(), nullptr);

    // A file without the buttons' toggle has the default mapping's, which the map then holds too.
    tree.setProperty (Keys::btntogg, buttonToggleIn (tree), nullptr);

    // What loads can be saved: the map as it will stand, and every other mode's map once the
    // file's shared settings have reached it, must each save to a file that loads again. Written,
    // a map can grow past the limits of reading (by an attribute, by indentation, or by characters
    // written as longer references).
    if (! loadsAgain (mappingText (*tree.createXml())))
        return juce::Result::fail ("Could not load mapping data");

    for (const auto& other : impl->modes)
    {
        if (other == impl->getModeMap (mode))
            continue;

        auto withSharedSettings = other.createCopy();
        copySharedSettings (tree, withSharedSettings);

        if (! loadsAgain (mappingText (*withSharedSettings.createXml())))
            return juce::Result::fail ("Could not load mapping data");
    }

    // The file's settings that every mode shares reach the other maps as it takes its place.
    auto& modes = impl->modes;
    const int index = modes.indexOf (impl->getModeMap (mode));

    if (index >= 0)
        modes.removeChild (index, nullptr);

    modes.addChild (tree, index, nullptr);

    impl->setCurrentMode (mode);
    setProductId ((int) modes[Impl::productIdKey]);
    impl->applyMappingsToImage (document);

    return juce::Result::ok();
}
