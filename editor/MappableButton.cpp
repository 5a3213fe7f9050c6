/*
 * Holds one front-panel control's assignment: setMapping points juce::Value members at the
 * properties of the control's node, and each setter patches the matching bytes of the shared
 * controller data image (pedal and wheel records, the User Defined table, piano settings or header
 * flags) and then the bound property. getMappingText reads the image and the current mode back
 * into the short label text.
 */
#include "editor/MappableButton.h"

#include "common/DocumentKeys.h"
#include "editor/CurrentModel.h"
#include "model/ChoiceLists.h"
#include "model/ControllerImage.h"
#include "model/NameTables.h"
#include "model/Varnel.h"

namespace
{
    // Each replaces one nibble and keeps the other, masking the new one to 4 bits: withLowNibble
    // (0x90, 2) gives 0x92, withHighNibble (0x92, 11) gives 0xb2.
    Byte withLowNibble (Byte b, int nibble) noexcept   { return (Byte) ((b & 0xf0) | (nibble & 0x0f)); }
    Byte withHighNibble (Byte b, int nibble) noexcept  { return (Byte) ((b & 0x0f) | ((nibble & 0x0f) << 4)); }

    /** The pedal or wheel record of a control, or null for any other control. */
    PedalWheelRecord* pedalRecordOf (int id) noexcept
    {
        // controlSlotOf picks the record from the pedal and wheel array; other ids never index it.
        return isPedalOrWheel (id) ? &controllerImage().pedalWheelRecords[(size_t) controlSlotOf (id)] : nullptr;
    }

    /** The User Defined record of a table control while the User Defined mode is current, else null. */
    ControlRecord* userRecordOf (int id)
    {
        // Outside the User Defined mode no table record is returned, so setters change only the
        // node.
        if (! currentCtMode().isUserDefined())
            return nullptr;

        return &controllerImage().userDefinedTable[(size_t) controlSlotOf (id)];
    }

    /** The record that a channel, type or number edit writes: the pedal record of a pedal or
        wheel, the User Defined record of another control in that mode, else none. */
    Byte* statusRecordOf (int id)
    {
        if (auto* pedal = pedalRecordOf (id))
            return pedal->data();

        if (auto* user = userRecordOf (id))
            return user->data();

        return nullptr;
    }
}

//==============================================================================
MappableButton::MappableButton (const juce::String& name)
    : juce::TextButton (name)
{
    value = 0;
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffadff2f));
}

MappableButton::~MappableButton() = default;

void MappableButton::setMapping (juce::ValueTree node)
{
    id = node.isValid() ? (int) node[Keys::id] : 0;

    const auto bind = [&node] (juce::Value& member, const juce::Identifier& key)
    {
        // referTo makes the member share the node's property, so assigning the member later writes
        // into the mapping document itself; there is no undo manager.
        member.referTo (node.getPropertyAsValue (key, nullptr, false));
    };

    bind (type, Keys::type);
    bind (chan, Keys::chan);

    // The keys have no message value; they bind their three piano properties instead and stop
    // here.
    if (isPiano (id))
    {
        bind (octave, Keys::octave);
        bind (transposition, Keys::transposition);
        bind (curve, Keys::curve);
        return;
    }

    bind (value, Keys::value);

    // At most one fifth-box property is bound, chosen in this order.
    if (isSustainPedal (id))
        bind (sustain, Keys::sustain);
    else if (isWheel (id))
        bind (otherValue, Keys::othervalue);
    else if (id == ControlId::jogWheel || id == 19)
        bind (clockwise, Keys::clockwise);
    else if (isFader (id))
        bind (operatingMode, Keys::faderOperatingMode);
}

int MappableButton::getValue() const      { return (int) value.getValue(); }
int MappableButton::getClockwise() const  { return (int) clockwise.getValue(); }
int MappableButton::getSustain() const    { return (int) sustain.getValue(); }

int MappableButton::getMsgType() const
{
    // The type is kept as a name, so its code is looked up through MsgType.
    return msgTypeCode (MsgType::fromName (type.toString()));
}

//==============================================================================
void MappableButton::setChannel (int channel)
{
    if (isPiano (id))
    {
        auto& b = controllerImage().pianoSettings[0];
        // The nibble is 0-based: channel 3 writes 2, turning 0x90 into 0x92.
        b = withLowNibble (b, channel - 1);
    }
    else if (auto* record = statusRecordOf (id))
    {
        // Byte 1 carries the type in its high nibble (as setMsgType writes it) and the channel in
        // its low one.
        record[1] = withLowNibble (record[1], channel - 1);
    }

    // The node keeps the 1-based channel.
    chan = channel;
}

void MappableButton::setMsgType (int statusCode)
{
    if (auto* record = statusRecordOf (id))
    {
        // Example: code 11 on bytes 0x00, 0x92 gives 0x0b, 0xb2, keeping the channel nibble.
        record[0] = withLowNibble (record[0], statusCode);
        record[1] = withHighNibble (record[1], statusCode);
    }

    // The node stores the type's name, which getMsgType maps back to a code.
    type = MsgType::getName (msgTypeIndexOfCode (statusCode));
}

void MappableButton::setMessageValue (int number)
{
    if (auto* record = statusRecordOf (id))
        record[2] = (Byte) number;

    value = number;
}

void MappableButton::setClockwise (int clockwiseChoice)
{
    // The direction lives only in the User Defined table, so outside that mode just the node
    // changes.
    if (auto* record = userRecordOf (id))
        writeClockwiseChoice (*record, clockwiseChoice);

    clockwise = clockwiseChoice;
}

void MappableButton::setSustain (int sustainChoice)
{
    // Only pedal and wheel records take the sustain choice; for other controls just the node
    // changes.
    if (auto* record = pedalRecordOf (id))
        writeSustainChoice (*record, sustainChoice);

    sustain = sustainChoice;
}

void MappableButton::setOtherValue (int otherValueChoice)
{
    // Byte 3 of the pedal or wheel record holds the return setting.
    if (auto* record = pedalRecordOf (id))
        (*record)[3] = (Byte) otherValueChoice;

    otherValue = otherValueChoice;
}

void MappableButton::setCurve (int curveIndex)
{
    controllerImage().pianoSettings[3] = (Byte) curveIndex;
    curve = curveIndex;
}

void MappableButton::setOctave (int octaveByte)
{
    controllerImage().pianoSettings[1] = (Byte) octaveByte;
    octave = octaveByte;
}

void MappableButton::setTransposition (int labelIndex)
{
    // The image keeps label index + 4, the offset fillParameterBox subtracts; the node keeps the
    // label index.
    controllerImage().pianoSettings[2] = (Byte) (labelIndex + 4);
    transposition = labelIndex;
}

void MappableButton::setFifthParameter (int itemIndex)
{
    // Dispatches by kind in the same order the fifth box is filled, and inverts the wheel's item
    // order the same way.
    if (isPiano (id))
    {
        setTransposition (itemIndex);
    }
    else if (isPedal (id))
    {
        setSustain (itemIndex);
    }
    else if (isWheel (id))
    {
        setOtherValue (itemIndex == 0 ? 1 : 0);
    }
    else if (isFader (id))
    {
        // Item 0 of the fader's box is "Instant".
        controllerImage().setHeaderFlag (HeaderFlag::faderInstant, itemIndex == 0);
        operatingMode = itemIndex;
    }
    else if (currentCtMode().isUserDefined())
    {
        if (isJogWheel (id))
        {
            setClockwise (itemIndex);
        }
        else
        {
            // The button toggle goes both into the image's header flag (set for item 0) and to the
            // model.
            controllerImage().setHeaderFlag (HeaderFlag::buttonToggleOn, itemIndex == 0);

            if (auto* model = Varnel::getInstance())
                model->setButtonToggle (itemIndex);
        }
    }
}

//==============================================================================
juce::String MappableButton::getMappingText()
{
    const auto mode = currentCtMode();

    if (mode.isHui())
    {
        // The HUI mode names the stored value through the mode's item list instead of the record
        // bytes.
        const auto index = itemIndexOfValue (mode, group, getValue());
        return itemName (mode, group, index);
    }

    // pedalRecordOf is non-null here since only pedals and wheels take this branch; byte 2 holds
    // the number setMessageValue wrote.
    const auto number = isPedalOrWheel (id) ? (int) (*pedalRecordOf (id))[2] : currentRecordNumber (id);

    // Example: code 12 with number 0 gives "PC0"; code 14 ignores the number and shows the
    // channel.
    switch (msgTypeCodeOf (mode, id))
    {
        case 9:  return nameAt (noteNames, number);   // the empty text for a byte beyond the table
        case 11: return "CC" + juce::String (number);
        case 12: return "PC" + juce::String (number);
        case 14: return "PB." + juce::String (channelOf (mode, id));
        default: return "ErrWrongMidiType";
    }
}

void MappableButton::updateText()
{
    // The text goes to exactly one place, the label when attached.
    const auto mappingText = getMappingText();

    if (attachedLabel != nullptr)
        attachedLabel->setText (mappingText, juce::dontSendNotification);
    else
        setButtonText (mappingText);
}
