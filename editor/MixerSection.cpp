/*
 * Builds the panel's children from one static table of labels, pictures and mappable buttons,
 * where a later row lies above an earlier one. The constructor decodes the pictures, creates one
 * child per row and registers the section as a listener on every button. resized and
 * initButtonMappings walk the same table again and pair each row with its child by position, so
 * the table, the children list and the buttons list must stay in the same order. The keyboard
 * picture is held apart in modelPicture, while ownedChildren owns every other child.
 */
#include "editor/MixerSection.h"

#include "BinaryData.h"
#include "editor/CurrentModel.h"

namespace
{
    const juce::Colour transparent (0x00000000);
    // Fill for a button in its on state; initButtonMappings sets it on every button.
    const juce::Colour selectedFill (0x706655a8);

    /** The pictures that the section decodes, in member order. */
    struct Resource { const char* data; int size; };

    // Indexed by picture number: the pictures array is loaded from this array in this order, and
    // both a Child's picture field and the PictureIndex values index into it, so reordering
    // entries changes which image each picture child shows.
    const Resource pictureResources[MixerSection::numPictures] {
        { BinaryData::Bn0Nor_png, BinaryData::Bn0Nor_pngSize }, { BinaryData::Bn0Dwn_png, BinaryData::Bn0Dwn_pngSize },
        { BinaryData::kbd3_png,   BinaryData::kbd3_pngSize },   { BinaryData::kbd4_png,   BinaryData::kbd4_pngSize },
        { BinaryData::kbd5_png,   BinaryData::kbd5_pngSize },   { BinaryData::kbd6_png,   BinaryData::kbd6_pngSize },
        { BinaryData::kbd8_png,   BinaryData::kbd8_pngSize },   { BinaryData::knoNor_png, BinaryData::knoNor_pngSize },
        { BinaryData::knoDwn_png, BinaryData::knoDwn_pngSize }, { BinaryData::monNor_png, BinaryData::monNor_pngSize },
        { BinaryData::pitNor_png, BinaryData::pitNor_pngSize }, { BinaryData::pitDwn_png, BinaryData::pitDwn_pngSize },
    };

    // Only the positions the table names; each must equal its entry's index in pictureResources
    // (kbd3 is entry 2, knoNor 7, monNor 9).
    enum PictureIndex { kbd3 = 2, knoNor = 7, monNor = 9 };

    enum class Kind { label, picture, button };

    /** How a button takes clicks: the default, explicitly enabled, or disabled and letting
        clicks pass to what lies beneath. */
    enum class Clicks { byDefault, enabled, passThrough };

    // One row of the layout table; which fields count depends on kind, and the factories below
    // fill the rest with neutral values (no picture, control id 0, no group).
    struct Child
    {
        Kind kind;
        const char* name;
        const char* text;         // a label's text
        int picture;              // a picture component's picture, or -1
        int controlId;            // a button's control id
        int group;                // a button's group, or none (-1)
        juce::Rectangle<int> bounds;
        bool transparent;         // a button that lets its picture show through
        Clicks clicks;
    };

    constexpr int none = ControlKind::none;

    Child label (const char* text, int x, int y)
    {
        // Every label is a 44 by 13 box at the given corner.
        return { Kind::label, "new label", text, -1, 0, none, { x, y, 44, 13 }, false, Clicks::byDefault };
    }

    Child picture (const char* name, int pictureIndex, juce::Rectangle<int> bounds)
    {
        return { Kind::picture, name, "", pictureIndex, 0, none, bounds, false, Clicks::byDefault };
    }

    Child button (const char* name, int controlId, int group, juce::Rectangle<int> bounds,
                  bool isTransparent = false, Clicks clicks = Clicks::byDefault)
    {
        return { Kind::button, name, "", -1, controlId, group, bounds, isTransparent, clicks };
    }

    /** A 25 by 25 button of the left block. */
    Child smallButton (const char* name, int controlId, int group, int x, int y, Clicks clicks = Clicks::byDefault)
    {
        return button (name, controlId, group, { x, y, 25, 25 }, false, clicks);
    }

    /** The children in creation order; a later child lies above an earlier one. */
    const std::vector<Child>& childTable()
    {
        using R = juce::Rectangle<int>;
        // Shorthands for the rows below: en gives a button that is enabled and takes clicks, off
        // gives one that is disabled and lets clicks pass through to what lies beneath.
        constexpr auto en = Clicks::enabled;
        constexpr auto off = Clicks::passThrough;

        // Built once on the first call and kept for the program's life; the constructor, resized
        // and initButtonMappings all read this one object, so row order is what links a row to its
        // child. Transparent buttons share the bounds of a picture created earlier, so they cover
        // it while it still shows through.
        static const std::vector<Child> table {
            label ("R", 26, 41),     label ("W", 63, 41),     label ("Stop", 26, 79),   label ("<<", 63, 79),
            label (">>", 100, 79),   label ("Play", 137, 79), label ("Rec", 174, 79),   label ("Loop", 174, 41),
            label ("1<", 137, 117),  label ("SOLO", 26, 142), label (">1", 174, 117),   label ("MUTE", 26, 180),
            label ("<<8", 137, 155), label ("REC", 26, 218),  label ("8>>", 174, 155),  label ("Prog", 137, 41),
            label ("Adv.", 100, 41), label ("Master", 26, 269),
            picture ("new imgcomp", kbd3, R (257, 59, 675, 174)),
            button ("new button", 31, 0, R (257, 59, 675, 174), true),
            label ("Sustain", 697, 267), label ("Express", 811, 267), label ("Pitch", 199, 270), label ("Mod", 134, 270),
            button ("sustain pedal", 32, 1, R (704, 240, 30, 28)),
            button ("new button", 33, 1, R (818, 240, 30, 28)),
            button ("pitch button", 34, 1, R (212, 222, 19, 49)),
            button ("new button", 35, 1, R (147, 222, 19, 49)),
            smallButton ("Read", 1, 2, 36, 17),     smallButton ("button", 2, 2, 73, 17),
            smallButton ("button", 3, 2, 36, 55),   smallButton ("button", 4, 2, 73, 55),
            smallButton ("button", 5, 2, 110, 55),  smallButton ("button", 6, 2, 147, 55),
            smallButton ("button", 7, 2, 184, 55),  smallButton ("button", 8, 2, 184, 17),
            smallButton ("", 9, 2, 147, 93, en),    smallButton ("button", 10, 2, 36, 118),
            smallButton ("", 11, 2, 184, 93, en),   smallButton ("button", 12, 2, 36, 156),
            smallButton ("", 13, 2, 147, 131, en),  smallButton ("button", 14, 2, 36, 194),
            smallButton ("", 15, 2, 184, 131, en),
            smallButton ("", 18, 2, 147, 17, off),  smallButton ("", 19, 2, 110, 17, off),
            smallButton ("", 40, 2, 36, 245, off),
            picture ("knob img", knoNor, R (64, 93, 76, 39)),
            picture ("mon.1 img", monNor, R (64, 131, 76, 37)),
            button ("mon button", 16, 2, R (64, 131, 76, 37), true),
            button ("kno button", 17, 3, R (64, 93, 76, 39), true),
            button ("new button", 20, 4, R (95, 169, 18, 114)),
            label ("Tran", 136, 203), label ("<Oct", 168, 203), label ("ave>", 197, 203),
            smallButton ("", 41, none, 146, 179, off), smallButton ("", 42, none, 178, 179, off),
            smallButton ("", 43, none, 207, 179, off),
        };

        return table;
    }

    // Labels are fixed text: not editable, black on a transparent background and centred in their
    // box.
    std::unique_ptr<juce::Label> makeLabel (const Child& c)
    {
        auto l = std::make_unique<juce::Label> (c.name, c.text);
        l->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        l->setJustificationType (juce::Justification::centred);
        l->setEditable (false, false, false);
        l->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        l->setColour (juce::Label::backgroundColourId, transparent);
        return l;
    }
}

//==============================================================================
MixerSection::MixerSection()
{
    // The resource array and the picture array both have numPictures entries, so index i is valid
    // in both.
    for (size_t i = 0; i < pictures.size(); ++i)
        pictures[i] = juce::ImageCache::getFromMemory (pictureResources[i].data, pictureResources[i].size);

    const auto& table = childTable();
    // The class constant has to match the table's length, because resized indexes the table by
    // child position.
    jassert ((int) table.size() == numChildren);
    children.reserve (table.size());

    for (const auto& c : table)
    {
        juce::Component* child = nullptr;

        switch (c.kind)
        {
            case Kind::label:
                // emplace_back returns the new element, so the raw pointer comes from the
                // unique_ptr that ownedChildren now owns.
                child = ownedChildren.emplace_back (makeLabel (c)).get();
                break;

            case Kind::picture:
            {
                auto image = std::make_unique<juce::ImageComponent> (c.name);
                image->setImage (pictures[(size_t) c.picture]);
                child = image.get();

                // The keyboard picture goes to modelPicture rather than ownedChildren, so the
                // editor page can replace it; children still keeps its raw pointer for the layout.
                if (c.picture == kbd3)
                    modelPicture = std::move (image);
                else
                    ownedChildren.push_back (std::move (image));

                break;
            }

            case Kind::button:
            {
                auto b = std::make_unique<MappableButton> (c.name);
                b->setButtonText ({});
                b->addListener (this);

                // Rows marked byDefault keep the component's default click handling. The others
                // are either enabled and take clicks on themselves and their children, or disabled
                // with both click flags off.
                if (c.clicks != Clicks::byDefault)
                {
                    const auto enabled = c.clicks == Clicks::enabled;
                    b->setInterceptsMouseClicks (enabled, enabled);
                    b->setEnabled (enabled);
                }

                // buttons keeps the buttons in table order, and initButtonMappings relies on that
                // order when it walks the table.
                buttons.push_back (b.get());
                child = ownedChildren.emplace_back (std::move (b)).get();
                break;
            }
        }

        // Adding children in table order sets the z-order, with each new child placed above those
        // added before it.
        addAndMakeVisible (child);
        children.push_back (child);
    }

    // Needs the buttons list to be complete, so it runs after the loop. setSize then changes the
    // size from zero, which makes JUCE call resized and place every child.
    initButtonMappings();
    setSize (600, 400);
}

MixerSection::~MixerSection()
{
    // Runs before the members are destroyed, so the owned buttons still exist while the listener
    // is removed.
    for (auto* b : buttons)
        b->removeListener (this);
}

void MixerSection::paint (juce::Graphics&)
{
}

// Positions are absolute and ignore the section's current size: child i gets the bounds of table
// row i.
void MixerSection::resized()
{
    const auto& table = childTable();

    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBounds (table[i].bounds);
}

// The section is registered on every button but does nothing with the click.
void MixerSection::buttonClicked (juce::Button*)
{
}

void MixerSection::initButtonMappings()
{
    // Every binding is rebuilt from the mapping that is current at the time of the call, so a
    // later change of mapping needs a new call.
    const auto mapping = currentMapping();
    const auto& table = childTable();
    size_t next = 0;

    for (const auto& c : table)
    {
        if (c.kind != Kind::button)
            continue;

        // next counts only button rows, so the n-th button row pairs with buttons[n]; this holds
        // while the constructor pushes one button per button row in the same order.
        auto* b = buttons[next++];

        // Buttons without a group are left as they are; only rows that have a group set one.
        if (c.group != ControlKind::none)
            b->setGroup (c.group);

        b->setMapping (mapping.getControlById (c.controlId));

        // Only transparent buttons get a see-through base colour, so the picture under them stays
        // visible; every button gets the same on colour.
        if (c.transparent)
            b->setColour (juce::TextButton::buttonColourId, transparent);

        b->setColour (juce::TextButton::buttonOnColourId, selectedFill);
    }
}
