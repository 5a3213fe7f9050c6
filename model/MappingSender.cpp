#include "model/VarnelImpl.h"

#include "common/NibbleTransport.h"
#include "model/ControllerImage.h"

namespace
{
    constexpr int pauseAfterDataMessageMs = 2;
}

int normaliseProductId (int productId) noexcept
{
    if ((productId >= 110 && productId <= 114) || productId == 126)
        return 110;

    if ((productId >= 101 && productId <= 104) || productId == 125)
        return 101;

    return productId;
}

juce::Result Varnel::Impl::sendToDevice()
{
    const auto mode = MappingDocument (currentMap).getCtMode();

    if (outputDeviceName.isEmpty())
        return juce::Result::fail ("No device selected");

    const auto gone = juce::Result::fail (outputDeviceName + ": device does not exist");
    auto& ports = midiPorts();
    const auto device = ports.findOutput (outputDeviceName);

    if (! device.has_value())
        return gone;

    const auto output = ports.openOutput (*device);

    if (output == nullptr)
        return ports.hasOutput (*device) ? juce::Result::fail (outputDeviceName + ": could not open device") : gone;

    output->sendMessageNow (makeHeaderSysex (normaliseProductId (productId), mode));

    // One message at a time with a pause after each, so the controller keeps up.
    sendNibbleBlocks (*output, controllerImage().payload(), [] { juce::Thread::sleep (pauseAfterDataMessageMs); });

    output->sendMessageNow (makeEndMarker());
    return juce::Result::ok();
}
