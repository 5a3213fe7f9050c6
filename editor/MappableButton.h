#pragma once

#include "model/Controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The clickable area of one physical control on the front-panel picture: the keys, a pedal,
    a wheel, a button, the jog wheel or the fader.

    A button is bound to its control's node in the current mapping document. Its setters are
    how the editor changes an assignment: each writes the control's bytes of the controller data
    image first, then the bound property of the node. Selection is the toggle state, which the
    editor page sets; the button shows no text.
*/
class MappableButton : public juce::TextButton
{
public:
    explicit MappableButton (const juce::String& name);
    ~MappableButton() override;

    /** Binds the button to a control node (invalid for the panel buttons that have none). */
    void setMapping (juce::ValueTree node);

    void setGroup (ControlKind newGroup) noexcept  { group = newGroup; }
    ControlKind getGroup() const noexcept           { return group; }

    /** The bound node's control id; 0 after binding an invalid node, -1 before any binding. */
    int getId() const noexcept                      { return id; }

    int getValue() const;
    int getClockwise() const;
    int getSustain() const;

    /** The status code of the bound type: 9, 11, 12 or 14; 9 for any unknown text. */
    int getMsgType() const;

    /** Channel 1 to 16. */
    void setChannel (int channel);
    /** Status code 9, 11, 12 or 14. */
    void setMsgType (int statusCode);
    /** Number 0 to 127. */
    void setMessageValue (int number);
    /** Velocity curve 0 to 6. */
    void setCurve (int curveIndex);
    /** The octave byte: the octave label index + 4. */
    void setOctave (int octaveByte);
    /** The transposition label index 0 to 12. */
    void setTransposition (int labelIndex);
    /** Non-zero: "when released". */
    void setSustain (int sustainChoice);
    /** 0 or 1: whether the wheel returns. */
    void setOtherValue (int otherValueChoice);
    /** Non-zero: counter-clockwise ("No"). */
    void setClockwise (int clockwiseChoice);
    /** The item index chosen in the editor's fifth box, applied as the control's kind asks. */
    void setFifthParameter (int itemIndex);

    /** The short text of the control's assignment in the current mode, such as "CC7" or "PB.3". */
    virtual juce::String getMappingText();

    /** Shows the mapping text in the attached label, or as the button text when there is none. */
    virtual void updateText();

    /** A label that `updateText` writes instead of the button's own text (not owned). */
    void setAttachedLabel (juce::Label* label) noexcept { attachedLabel = label; }

private:
    juce::Label* attachedLabel = nullptr;
    int id = -1;
    ControlKind group { ControlKind::none };

    juce::Value type { juce::var (0) };
    juce::Value chan, value, clockwise, sustain, curve, octave, transposition, operatingMode, otherValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableButton)
};
