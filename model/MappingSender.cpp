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

    // An output whose port has left the system takes the messages without a word, so the port is
    // looked up again after every message: a device unplugged, or unplugged and plugged in again,
    // ends the send with a failure. Each look-up is far shorter than the pause it follows.
    const auto stillThere = [&] { return ports.hasOutput (*device); };

    output->sendMessageNow (makeHeaderSysex (normaliseProductId (productId), mode));

    if (! stillThere())
        return gone;

    // One message at a time with a pause after each, so the controller keeps up.
    const auto delivered = sendNibbleBlocks (*output, controllerImage().payload(), [&]
    {
        juce::Thread::sleep (pauseAfterDataMessageMs);
        return stillThere();
    });

    if (! delivered)
        return gone;

    output->sendMessageNow (makeEndMarker());
    return stillThere() ? juce::Result::ok() : gone;
}
