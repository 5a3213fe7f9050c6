/*
 * Implements the process-wide model: a JUCE singleton holder owns one Varnel, whose Impl holds the
 * tree of mode maps, an untouched copy of them, the current mode and map, the device names and the
 * settings storage. Most public methods forward to Impl; changing the mode also writes the new
 * mode's shared settings and the User Defined table into the controller image. While the
 * constructor runs, a thread-local flag makes getInstance answer null on that thread, so code
 * reached during construction does not enter the holder again. The destructor stores the modes
 * tree in the settings before Impl goes.
 */
#include "model/VarnelImpl.h"

#include "common/DocumentKeys.h"
#include "model/ControllerImage.h"
#include "model/MappingImage.h"

JUCE_IMPLEMENT_SINGLETON (Varnel)

const juce::Identifier Varnel::Impl::currentKey ("current");
const juce::Identifier Varnel::Impl::productIdKey ("pid");

namespace
{
    /** True on the thread that is building the model; other threads wait for it in the holder. */
    thread_local bool buildingTheModel = false;
}

Varnel* Varnel::getInstance()
{
    // Code reached while Impl is being built gets null rather than re-entering the holder, so
    // callers must handle a null model.
    if (buildingTheModel)
        return nullptr;

    return singletonHolder.get();
}

Varnel::Varnel()
{
    // The flag is reset when this scope ends, even if building Impl throws.
    const juce::ScopedValueSetter<bool> building (buildingTheModel, true);
    impl = std::make_unique<Impl>();
}

Varnel::~Varnel()
{
    // Runs before impl is reset, because it reads impl->modes.
    saveSettings();
    impl.reset();
    clearSingletonInstance();
}

void Varnel::initialise() {}

MappingDocument Varnel::getCurrentMapping() const       { return MappingDocument (impl->currentMap); }
CtMode Varnel::getCtMode() const                        { return getCurrentMapping().getCtMode(); }
int Varnel::getProductId() const noexcept               { return impl->productId; }
void Varnel::setButtonToggle (int value)                { impl->setButtonToggle (value); }
void Varnel::setOutputDeviceName (const juce::String& name) { impl->outputDeviceName = name; }
juce::String Varnel::getOutputDeviceName() const        { return impl->outputDeviceName; }
juce::ValueTree Varnel::getModes() const                { return impl->modes; }
juce::Result Varnel::sendToDevice()                     { return impl->sendToDevice(); }
void Varnel::saveSettings()                             { impl->saveSettings(); }

void Varnel::setCtMode (CtMode mode)
{
    impl->setCurrentMode (mode);

    // The image follows the mode's mapping, as the page shows it.
    impl->applyMappingsToImage (MappingDocument (impl->currentMap));
}

void Varnel::setProductId (int productId)
{
    impl->productId = productId;
    // Mirrored into the modes tree, so the XML that saveSettings stores carries it.
    impl->modes.setProperty (Impl::productIdKey, productId, nullptr);
}

void Varnel::setDeviceNames (const juce::String& name)
{
    impl->inputDeviceName = name;
    impl->outputDeviceName = name;
}

//==============================================================================
Varnel::Impl::Impl()
    : modes (Keys::modes)
{
    createDefaultModes();
    // Taken before the keeper exists and before any edit, so getDefaultMap sees the maps as built.
    defaultModes = modes.createCopy();
    sharedSettingsKeeper = std::make_unique<SharedSettingsKeeper> (modes);
}

Varnel::Impl::~Impl() = default;

void Varnel::Impl::saveSettings()
{
    auto& file = settings.getCommonSettings();

    if (auto xml = modes.createXml())
        file.setValue ("modes", xml.get());
}

void Varnel::Impl::createDefaultModes()
{
    // A tree that already holds maps is kept as it is.
    if (modes.getNumChildren() > 0)
        return;

    for (int mode = 0; mode < CtMode::numChoosableModes; ++mode)
        modes.appendChild (createDefaultMap (mode), nullptr);

    setCurrentMode (CtMode::cubase);
}

juce::ValueTree Varnel::Impl::createDefaultMap (CtMode mode)
{
    return MappingDocument (mode).getTree();
}

juce::ValueTree Varnel::Impl::getModeMap (CtMode mode) const
{
    return modes.getChildWithProperty (Keys::mode, mode.getName());
}

juce::ValueTree Varnel::Impl::getDefaultMap (CtMode mode) const
{
    return defaultModes.getChildWithProperty (Keys::mode, mode.getName());
}

void Varnel::Impl::setCurrentMode (CtMode mode)
{
    currentMode = mode;
    currentMap = getModeMap (mode);
    modes.setProperty (currentKey, mode.getName(), nullptr);
}

void Varnel::Impl::setButtonToggle (int value)
{
    if (auto map = getModeMap (currentMode); map.isValid())
        map.setProperty (Keys::btntogg, value, nullptr);

    // Value 0 means "On", so the header flag is set for 0 and cleared for 1.
    controllerImage().setHeaderFlag (HeaderFlag::buttonToggleOn, value == 0);
}

void Varnel::Impl::applyMappingsToImage (const MappingDocument& sharedSettings)
{
    if (sharedSettings.isValid())
        applySharedSettingsToImage (sharedSettings);

    // The User Defined table is written from its own map whatever the current mode.
    if (const auto userDefined = getModeMap (CtMode::userDefined); userDefined.isValid())
        applyUserDefinedRowsToImage (MappingDocument (userDefined));
}

//==============================================================================
int currentRecordNumber (int controlId)
{
    auto* model = Varnel::getInstance();
    // Without a model, as while it is being built, the Cubase table is used.
    const auto mode = model != nullptr ? model->getCurrentMapping().getCtMode() : CtMode (CtMode::cubase);
    return controllerImage().tableForMode (mode)[(size_t) controlSlotOf (controlId)][2];
}
