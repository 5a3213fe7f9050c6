// The editor page's control selection and parameter editing.

#include "editor/ContentComponent.h"

#include "editor/CurrentModel.h"
#include "editor/EditorPorts.h"
#include "model/ChoiceLists.h"
#include "model/ControllerImage.h"
#include "model/NameTables.h"
#include "model/Varnel.h"

namespace
{
    // The item index that selects nothing; fillers leave it when the control shows no current
    // setting.
    constexpr int none = -1;

    // Adds each label with item id index + 1, so a selected id minus one gives back the label's
    // position, as applyParameterChoice reads it.
    template <size_t n>
    void addLabels (juce::ComboBox& box, const std::array<const char*, n>& labels)
    {
        for (size_t i = 0; i < n; ++i)
            box.addItem (labels[i], (int) i + 1);
    }

    // Adds the two consecutive choiceLabels entries from pairStart as ids 1 and 2, so item index 0
    // is the entry at pairStart.
    void addPair (juce::ComboBox& box, int pairStart)
    {
        box.addItem (choiceLabels[(size_t) pairStart], 1);
        box.addItem (choiceLabels[(size_t) pairStart + 1], 2);
    }

    // Example: numbered (3, "CC") gives "3) CC".
    juce::String numbered (int n, const char* text)
    {
        return juce::String (n) + ") " + text;
    }

    /** The caption of the fifth box for a control. */
    const char* fifthCaption (int id)
    {
        // The tests run in this order, so a control passing more than one takes the first caption;
        // a control matching none gets "Toggle".
        if (isPiano (id))          return "Trans";
        if (isJogWheel (id))       return "Clockwise";
        if (isPedal (id))          return "Sustain";
        if (isPitchWheel (id))     return "Return To Center";
        if (isModWheel (id))       return "Return To 0";
        if (isFader (id))          return "Operating Mode";
        return "Toggle";
    }
}

//==============================================================================
void ContentComponent::deselectAllControls()
{
    // The dynamic_cast skips mixerSection children that are not MappableButtons; no toggle change
    // sends a notification.
    for (auto* child : mixerSection.getChildren())
        if (auto* button = dynamic_cast<MappableButton*> (child))
            button->setToggleState (false, juce::dontSendNotification);
}

MappableButton* ContentComponent::getSelectedControl() const
{
    // Returns the first toggled button in child order, so it relies on selectControl clearing the
    // others before toggling one.
    for (auto* child : mixerSection.getChildren())
        if (auto* button = dynamic_cast<MappableButton*> (child))
            if (button->getToggleState())
                return button;

    return nullptr;
}

void ContentComponent::refreshMappings()
{
    // The mappings are re-initialised first because showControl reads the button's bound
    // properties; with no selection only the mappings are refreshed.
    mixerSection.initButtonMappings();

    if (auto* selected = getSelectedControl())
        showControl (*selected);
}

void ContentComponent::selectControl (MappableButton& control)
{
    // Deselect first so getSelectedControl, which returns the first toggled button, finds this
    // one; no notification means no click callback runs.
    deselectAllControls();
    control.setToggleState (true, juce::dontSendNotification);
    control.grabKeyboardFocus();
    showControl (control);
}

void ContentComponent::showControl (MappableButton& control)
{
    const auto id = control.getId();
    const auto mode = currentCtMode();

    // The keys reuse the type and message boxes for their velocity curve and octave, so the
    // captions follow the control.
    msgTypeLabel.setText (isPiano (id) ? "Velocity Curve" : "Msg Type", juce::dontSendNotification);
    messageLabel.setText (isPiano (id) ? "Octave" : "Message", juce::dontSendNotification);
    fifthLabel.setText (fifthCaption (id), juce::dontSendNotification);

    // All three start off; a control that is neither the keys nor a pedal or wheel gets none of
    // them outside the User Defined mode.
    bool typeOn = false, channelOn = false, messageOn = false;

    if (isPiano (id))
    {
        typeOn = channelOn = messageOn = true;
    }
    else if (isPedalOrWheel (id))
    {
        channelOn = true;
        // A pitch wheel has only its channel editable.
        messageOn = ! isPitchWheel (id);
    }
    else if (mode.isUserDefined())
    {
        // In the User Defined mode controls 18 and 19 keep the type box off and a fader the
        // channel box; other controls get all three.
        typeOn = id != 18 && id != 19;
        channelOn = ! isFader (id);
        messageOn = true;
    }

    msgTypeBox.setEnabled (typeOn);
    channelBox.setEnabled (channelOn);
    messageBox.setEnabled (messageOn);

    // The keys, sustain pedal, wheels and fader always get the fifth box; in the User Defined mode
    // so does every other control except the jog wheel and the expression pedal.
    fifthBox.setEnabled (isPiano (id) || isSustainPedal (id) || isWheel (id) || isFader (id)
                         || (mode.isUserDefined() && ! isJogWheel (id) && ! isExpressionPedal (id)));
    ctModeBox.setEnabled (isButton (id) || isFader (id) || isJogWheel (id));

    // Each box is refilled even when disabled, so it still shows the control's current setting.
    for (auto* box : { &channelBox, &msgTypeBox, &messageBox, &fifthBox })
        fillParameterBox (*box, control);
}

// Clears the box and its item values, fills it by which box it is (compared by address) and the
// control's kind, then selects the item for the stored setting; nothing sends a notification, so
// refilling never calls back into applyParameterChoice.
void ContentComponent::fillParameterBox (MapComboBox& box, MappableButton& control)
{
    const auto id = control.getId();
    const auto mode = currentCtMode();
    const ControlKind group = control.getGroup();
    // The keys are always read as status code 9, whatever their bound type holds.
    const auto type = isPiano (id) ? 9 : control.getMsgType();
    const auto& image = controllerImage();

    box.clear (juce::dontSendNotification);
    // The values are emptied with the items so getSelectedValue never reads a value left from
    // another control's list.
    box.getItemValues().clearQuick();
    int index = none;

    if (&box == &msgTypeBox)
    {
        if (isPiano (id))
        {
            addLabels (box, curveLabels);
            // The curve byte is the item index itself.
            index = image.pianoSettings[3];
        }
        else
        {
            // Ids are 1-based positions in msgTypeLabels; applyParameterChoice turns id - 1 into
            // msgTypeCodes[id - 1], so both tables must keep the same order.
            for (int n = 1; n <= (int) msgTypeLabels.size(); ++n)
                box.addItem (numbered (n, msgTypeLabels[(size_t) n - 1]), n);

            // In the HUI mode only pedals and wheels show their type; other controls keep no
            // selection.
            if (isPedalOrWheel (id) || ! mode.isHui())
                index = msgTypeIndexOfCode (type);
        }
    }
    else if (&box == &channelBox)
    {
        // Item id equals the channel, so channel 10 selects item index 9.
        for (int channel = 1; channel <= 16; ++channel)
            box.addItem (juce::String (channel), channel);

        if (isPiano (id) || isPedalOrWheel (id) || ! mode.isHui())
            index = channelOf (mode, id) - 1;
    }
    else if (&box == &messageBox)
    {
        if (isPiano (id))
        {
            addLabels (box, octaveLabels);
            // The octave byte is offset by 4: byte 6 selects item index 2, and
            // applyParameterChoice adds the 4 back.
            index = image.pianoSettings[1] - 4;
        }
        else if (isPedalOrWheel (id))
        {
            const auto typeIndex = msgTypeIndexOfCode (type);
            // The type's position picks the name table, clamped to 0..3: an index of 5 uses table
            // 3, -1 uses table 0.
            const auto& names = *msgTypeNameTables[(size_t) juce::jlimit (0, 3, typeIndex)];

            for (int m = 0; m < nameTableSize; ++m)
            {
                // Labels count from 0 and ids from 1; the value behind item m is m itself, which
                // applyParameterChoice writes through getSelectedValue.
                box.addItem (numbered (m, nameAt (names, m)), m + 1);
                box.getItemValues().add (m);
            }

            // The stored value serves directly as the item index, which holds because item m
            // carries value m.
            index = valueOf (mode, id);
        }
        else
        {
            // Other controls list the mode's items for their group, named for the message type;
            // the value behind each item is what gets written, and the selection is found by
            // searching those values for the current record number.
            const auto count = itemCount (mode, group);

            for (int n = 0; n < count; ++n)
            {
                box.addItem (numbered (n, itemNameForMsgType (mode, group, n, type)), n + 1);
                box.getItemValues().add (itemValue (mode, group, n));
            }

            // In the Pro Tools and Reason modes the message box shows no selection.
            if (mode != CtMode::proTools && mode != CtMode::reason)
                index = itemIndexOfValue (mode, group, currentRecordNumber (id));
        }
    }
    else if (&box == &fifthBox)
    {
        if (isPiano (id))
        {
            addLabels (box, transpositionLabels);
            // The same +4 offset as the octave, matching setTransposition.
            index = image.pianoSettings[2] - 4;
        }
        else if (isPedal (id))
        {
            addPair (box, ChoicePair::steppedReleased);
            // A pedal other than the sustain pedal lists the pair but shows no choice.
            index = isSustainPedal (id) ? control.getSustain() : none;
        }
        else if (isWheel (id))
        {
            addPair (box, ChoicePair::onOff);
            // The wheel's stored value runs against the item order: a stored 0 selects item 1,
            // anything else item 0; applyParameterChoice inverts it back.
            index = otherValueOf (mode, id) == 0 ? 1 : 0;
        }
        else if (isFader (id))
        {
            addPair (box, ChoicePair::instantGradual);
            index = faderOperatingMode();
        }
        else if (isJogWheel (id))
        {
            addPair (box, ChoicePair::yesNo);
            // Outside the User Defined mode the jog wheel's direction shows no choice.
            index = mode.isUserDefined() ? control.getClockwise() : none;
        }
        else
        {
            addPair (box, ChoicePair::onOff);

            // Otherwise only a button in the User Defined mode shows its toggle setting.
            if (mode.isUserDefined() && isButton (id))
                index = buttonToggleOf();
        }
    }

    // An index outside the items (a record beyond the list, a stray byte) selects nothing.
    box.setSelectedItemIndex (juce::isPositiveAndBelow (index, box.getNumItems()) ? index : none,
                              juce::dontSendNotification);
}

//==============================================================================
void ContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Ids are 1-based, so no selection (id 0) yields -1.
    const auto index = box->getSelectedId() - 1;

    if (box == &modelBox)
    {
        // The model box's position is the model index: index 4 becomes product id 125, index 2
        // becomes 103.
        showModelPicture (index);

        if (auto* model = Varnel::getInstance())
            model->setProductId (productIdFromModelIndex (index));

        return;
    }

    if (box == &ctModeBox)
    {
        if (auto* model = Varnel::getInstance())
            model->setCtMode (ctModeBox.getSelectedMode());

        // A mode switch changes what each control maps to, so the mappings and the selected
        // control's boxes are rebuilt.
        refreshMappings();
        return;
    }

    // Parameter boxes only write while a control is selected; other boxes have no effect here.
    if (auto* control = getSelectedControl())
        for (auto* parameterBox : { &msgTypeBox, &channelBox, &messageBox, &fifthBox })
            if (box == parameterBox)
                applyParameterChoice (*parameterBox, *control);
}

void ContentComponent::applyParameterChoice (MapComboBox& box, MappableButton& control)
{
    const auto id = control.getId();
    const auto index = box.getSelectedId() - 1;

    // No selection leaves the control untouched.
    if (index < 0)
        return;

    if (&box == &msgTypeBox)
    {
        if (isPiano (id))
            control.setCurve (index);
        else if (juce::isPositiveAndBelow (index, (int) std::size (msgTypeCodes)))
            control.setMsgType (msgTypeCodes[index]);

        // The message box is refilled because its item names and values depend on the new type.
        fillParameterBox (messageBox, control);
    }
    else if (&box == &channelBox)
    {
        // The channel box's item id is the channel itself, 1 to 16.
        control.setChannel (box.getSelectedId());
    }
    else if (&box == &messageBox)
    {
        // The keys' octave adds back the 4 that fillParameterBox subtracted; other controls write
        // the value behind the item, not its index.
        if (isPiano (id))
            control.setOctave (index + 4);
        else
            control.setMessageValue (box.getSelectedValue());
    }
    else if (&box == &fifthBox)
    {
        if (isPiano (id))
            control.setTransposition (index);
        else if (isSustainPedal (id))
            control.setSustain (index);
        else if (isWheel (id))
            control.setOtherValue (index == 0 ? 1 : 0);
        else if (id == ControlId::jogWheel || id == 19)
            control.setClockwise (index);
        else if (isButton (id))
        {
            // A button's toggle goes to the model rather than to the control.
            if (auto* model = Varnel::getInstance())
                model->setButtonToggle (index);
        }
        else
            control.setFifthParameter (index);
    }
}
