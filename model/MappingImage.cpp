#include "model/MappingImage.h"

#include "common/DocumentKeys.h"
#include "common/Predicates.h"
#include "model/ControllerImage.h"

namespace
{
    /** "Off" and "Gradual": the choices a reset leaves, with both header flags clear. */
    constexpr int defaultButtonToggle = 1;
    constexpr int defaultFaderOperatingMode = 1;

    /** A channel outside 1..16 counts as absent: it would put a foreign high nibble into the status byte. */
    int channelIn (const juce::ValueTree& control)
    {
        const int channel = control.getProperty (Keys::chan, 1);
        return inRange (channel, 1, 16) ? channel : 1;
    }

    /** An absent or unknown type is a note, as the page reads it. */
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

    void applyPedalOrWheel (int controlId, const juce::ValueTree& control)
    {
        const auto slot = (size_t) controlSlotOf (controlId);
        auto& record = controllerImage().pedalWheelRecords[slot];
        applyMessage (record, control);

        if (isSustainPedal (controlId))
            writeSustainChoice (record, control.getProperty (Keys::sustain, 0));
        else if (isWheel (controlId))
            record[3] = (Byte) (int) control.getProperty (Keys::othervalue, factoryPedalWheelRecords[slot][3]);
    }
}

int buttonToggleIn (const juce::ValueTree& map)
{
    return map.getProperty (Keys::btntogg, defaultButtonToggle);
}

void applySharedSettingsToImage (const MappingDocument& mapping)
{
    auto& image = controllerImage();
    image.setHeaderFlag (HeaderFlag::buttonToggleOn, buttonToggleIn (mapping.getTree()) == 0);

    const auto fader = mapping.getControlById (ControlId::fader);
    image.setHeaderFlag (HeaderFlag::faderInstant, (int) fader.getProperty (Keys::faderOperatingMode, defaultFaderOperatingMode) == 0);

    applyKeys (mapping.getControlById (ControlId::keys));

    for (int controlId = ControlId::sustainPedal; controlId <= ControlId::modWheel; ++controlId)
        applyPedalOrWheel (controlId, mapping.getControlById (controlId));
}

void applyUserDefinedRowsToImage (const MappingDocument& mapping)
{
    auto& table = controllerImage().userDefinedTable;

    for (int controlId = 1; controlId <= ControlId::fader; ++controlId)
    {
        const auto control = mapping.getControlById (controlId);
        auto& record = table[(size_t) controlSlotOf (controlId)];
        applyMessage (record, control);

        // Only the rows of the jog wheel and of control 19 hold the choice.
        if (controlId == ControlId::jogWheel || controlId == 19)
            writeClockwiseChoice (record, control.getProperty (Keys::clockwise, 0));
    }
}
