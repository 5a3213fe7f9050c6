/*
 * Checks that MixerSection builds a fixed panel of labels, pictures and MappableButtons and binds
 * each button to a control node of the current mapping. The panel table lists every child in
 * creation order, so tests walk it in step with the section's children. They also walk
 * getMappableButtons by advancing a separate counter on button rows only. The helpers derive from
 * a control id whether a button is bound and whether it is disabled and lets clicks through.
 * Binding tests change the fixture model's control mode and then call initButtonMappings, because
 * a section keeps the nodes it bound until it is asked to rebind.
 */
#include "BinaryData.h"
#include "common/DocumentKeys.h"
#include "editor/MixerSection.h"
#include "support/ModelFixture.h"

#include <map>

namespace
{
    using MixerSectionTest = ModelFixture;

    // Which of the three child types a panel row describes; the tests downcast each child to the
    // matching JUCE or MappableButton class.
    enum Kind { label, picture, button };

    // One expected child: only the fields its kind uses carry meaning, and the others are zero or
    // empty.
    struct Expected
    {
        // Chooses which of the type-specific checks a row gets.
        Kind kind;
        // Compared with the child's component name, which may be empty, as on several buttons.
        const char* name;
        const char* text;   // a label's text
        int id, group;      // a button's control id and group
        // The exact bounds in the section's coordinates, which must not change with the section's
        // size.
        int x, y, w, h;
    };

    // The panel as the user sees it, child by child in creation order.
    const Expected panel[] {
        { label, "new label", "R", 0, 0, 26, 41, 44, 13 },        { label, "new label", "W", 0, 0, 63, 41, 44, 13 },
        { label, "new label", "Stop", 0, 0, 26, 79, 44, 13 },     { label, "new label", "<<", 0, 0, 63, 79, 44, 13 },
        { label, "new label", ">>", 0, 0, 100, 79, 44, 13 },      { label, "new label", "Play", 0, 0, 137, 79, 44, 13 },
        { label, "new label", "Rec", 0, 0, 174, 79, 44, 13 },     { label, "new label", "Loop", 0, 0, 174, 41, 44, 13 },
        { label, "new label", "1<", 0, 0, 137, 117, 44, 13 },     { label, "new label", "SOLO", 0, 0, 26, 142, 44, 13 },
        { label, "new label", ">1", 0, 0, 174, 117, 44, 13 },     { label, "new label", "MUTE", 0, 0, 26, 180, 44, 13 },
        { label, "new label", "<<8", 0, 0, 137, 155, 44, 13 },    { label, "new label", "REC", 0, 0, 26, 218, 44, 13 },
        { label, "new label", "8>>", 0, 0, 174, 155, 44, 13 },    { label, "new label", "Prog", 0, 0, 137, 41, 44, 13 },
        { label, "new label", "Adv.", 0, 0, 100, 41, 44, 13 },    { label, "new label", "Master", 0, 0, 26, 269, 44, 13 },
        { picture, "new imgcomp", "", 0, 0, 257, 59, 675, 174 },
        { button, "new button", "", 31, 0, 257, 59, 675, 174 },
        { label, "new label", "Sustain", 0, 0, 697, 267, 44, 13 }, { label, "new label", "Express", 0, 0, 811, 267, 44, 13 },
        { label, "new label", "Pitch", 0, 0, 199, 270, 44, 13 },  { label, "new label", "Mod", 0, 0, 134, 270, 44, 13 },
        { button, "sustain pedal", "", 32, 1, 704, 240, 30, 28 }, { button, "new button", "", 33, 1, 818, 240, 30, 28 },
        { button, "pitch button", "", 34, 1, 212, 222, 19, 49 },  { button, "new button", "", 35, 1, 147, 222, 19, 49 },
        { button, "Read", "", 1, 2, 36, 17, 25, 25 },             { button, "button", "", 2, 2, 73, 17, 25, 25 },
        { button, "button", "", 3, 2, 36, 55, 25, 25 },           { button, "button", "", 4, 2, 73, 55, 25, 25 },
        { button, "button", "", 5, 2, 110, 55, 25, 25 },          { button, "button", "", 6, 2, 147, 55, 25, 25 },
        { button, "button", "", 7, 2, 184, 55, 25, 25 },          { button, "button", "", 8, 2, 184, 17, 25, 25 },
        { button, "", "", 9, 2, 147, 93, 25, 25 },                { button, "button", "", 10, 2, 36, 118, 25, 25 },
        { button, "", "", 11, 2, 184, 93, 25, 25 },               { button, "button", "", 12, 2, 36, 156, 25, 25 },
        { button, "", "", 13, 2, 147, 131, 25, 25 },              { button, "button", "", 14, 2, 36, 194, 25, 25 },
        { button, "", "", 15, 2, 184, 131, 25, 25 },              { button, "", "", 18, 2, 147, 17, 25, 25 },
        { button, "", "", 19, 2, 110, 17, 25, 25 },               { button, "", "", 40, 2, 36, 245, 25, 25 },
        { picture, "knob img", "", 0, 0, 64, 93, 76, 39 },        { picture, "mon.1 img", "", 0, 0, 64, 131, 76, 37 },
        { button, "mon button", "", 16, 2, 64, 131, 76, 37 },     { button, "kno button", "", 17, 3, 64, 93, 76, 39 },
        { button, "new button", "", 20, 4, 95, 169, 18, 114 },
        { label, "new label", "Tran", 0, 0, 136, 203, 44, 13 },   { label, "new label", "<Oct", 0, 0, 168, 203, 44, 13 },
        { label, "new label", "ave>", 0, 0, 197, 203, 44, 13 },
        { button, "", "", 41, -1, 146, 179, 25, 25 },             { button, "", "", 42, -1, 178, 179, 25, 25 },
        { button, "", "", 43, -1, 207, 179, 25, 25 },
    };

    /** The control id a button is bound to: 0 for the panel buttons without a node. */
    int boundId (int controlId) { return controlId >= 40 ? 0 : controlId; }

    // Controls 18, 19 and 40 to 43 are shown but disabled and let clicks through; the other 25
    // buttons are enabled and take clicks.
    bool isDisabledOnThePanel (int controlId) { return controlId == 18 || controlId == 19 || controlId >= 40; }

    /** Checks every button's id and group and that it reads the node of its control in the
        current mapping (a value written to the node shows through the button). */
    void expectBoundToCurrentMapping (MixerSection& section, int valueBase)
    {
        // Taken fresh so the nodes written below are those of the mode that is current now, not
        // one bound earlier.
        const auto mapping = Varnel::getInstance()->getCurrentMapping();
        // Index into getMappableButtons, advanced on button rows only, so the n-th button row must
        // match the n-th mappable button.
        size_t b = 0;

        for (const auto& e : panel)
        {
            if (e.kind != button)
                continue;

            // The section's button list must keep panel order, or the id and group checks below
            // compare the wrong buttons.
            auto* mb = section.getMappableButtons()[b++];
            SCOPED_TRACE (e.id);
            EXPECT_EQ (mb->getId(), boundId (e.id));
            EXPECT_EQ ((int) mb->getGroup(), e.group);
            // Every button, bound or not, shares the same fixed "on" colour.
            EXPECT_EQ (mb->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x706655a8));

            // Controls 31 and 40 to 43 get no node write: the buttons for 40 to 43 are unbound (id
            // 0), and 31 is left out of this check.
            if (e.id == 31 || e.id >= 40)
                continue;

            auto node = mapping.getControlById (e.id);
            // A distinct value per control, so a button reading another control's node, or a stale
            // node, fails the check that follows.
            node.setProperty (Keys::value, valueBase + e.id, nullptr);
            EXPECT_EQ (mb->getValue(), valueBase + e.id);
        }
    }
}

// Walks all 57 children against the table: name, bounds and visibility for each, then checks
// specific to the kind.
TEST_F (MixerSectionTest, BuildsTheFiftySevenChildrenInOrder)
{
    MixerSection section;
    // ASSERT rather than EXPECT, because the loop indexes children 0 to 56 and the 29-button list
    // directly.
    ASSERT_EQ (section.getNumChildComponents(), 57);
    ASSERT_EQ (section.getMappableButtons().size(), 29u);
    EXPECT_EQ (section.getWidth(), 600);
    EXPECT_EQ (section.getHeight(), 400);
    size_t nextButton = 0;

    // A fixed count of 57, not the table's size, ties the loop to the asserted child count.
    for (int i = 0; i < 57; ++i)
    {
        const auto& e = panel[i];
        auto* child = section.getChildComponent (i);
        SCOPED_TRACE ("child " + std::to_string (i + 1));

        EXPECT_EQ (child->getName(), e.name);
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (e.x, e.y, e.w, e.h));
        EXPECT_TRUE (child->isVisible());

        switch (e.kind)
        {
            case label:
            {
                auto* l = dynamic_cast<juce::Label*> (child);
                ASSERT_NE (l, nullptr);
                EXPECT_EQ (l->getText(), e.text);
                // Every label uses the same 15-point font, justification flags, colours and
                // read-only state.
                EXPECT_EQ (l->getFont().getHeight(), 15.0f);
                // A fixed justification flag value shared by all 25 labels.
                EXPECT_EQ (l->getJustificationType().getFlags(), 36);
                EXPECT_FALSE (l->isEditableOnSingleClick() || l->isEditableOnDoubleClick());
                EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xff000000));
                EXPECT_EQ (l->findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
                break;
            }

            case picture:
                EXPECT_NE (dynamic_cast<juce::ImageComponent*> (child), nullptr);
                break;

            case button:
            {
                auto* b = dynamic_cast<MappableButton*> (child);
                ASSERT_NE (b, nullptr);
                // The button found in the children must be the same object as the next one in
                // getMappableButtons, proving both orders agree.
                EXPECT_EQ (b, section.getMappableButtons()[nextButton++]);
                EXPECT_EQ (b->getButtonText(), "");
                // Enabled state and click interception both follow isDisabledOnThePanel, so a
                // disabled button never takes a press itself.
                EXPECT_EQ (b->isEnabled(), ! isDisabledOnThePanel (e.id));
                bool takesClicks = false, childrenTakeClicks = false;
                b->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
                EXPECT_EQ (takesClicks, ! isDisabledOnThePanel (e.id));
                break;
            }
        }
    }

    // modelPicture is the first picture, at child index 18, directly beneath the keys button at
    // index 19.
    EXPECT_EQ (section.modelPicture.get(), section.getChildComponent (18));
}

TEST_F (MixerSectionTest, ShowsTheModelKnobAndMonitorPicturesBehindTransparentButtons)
{
    MixerSection section;
    // ImageCache::getFromMemory returns the cached image for the same data, and Image equality
    // compares shared pixel data, so each check passes only if the section loaded that very binary
    // resource.
    const auto decoded = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };

    // Child 46 holds the knob picture and child 47 the monitor picture, as in the table.
    EXPECT_EQ (section.modelPicture->getImage(), decoded (BinaryData::kbd3_png, BinaryData::kbd3_pngSize));
    EXPECT_EQ (dynamic_cast<juce::ImageComponent*> (section.getChildComponent (46))->getImage(),
               decoded (BinaryData::knoNor_png, BinaryData::knoNor_pngSize));
    EXPECT_EQ (dynamic_cast<juce::ImageComponent*> (section.getChildComponent (47))->getImage(),
               decoded (BinaryData::monNor_png, BinaryData::monNor_pngSize));

    // These three buttons sit over pictures with a fully transparent face, so the picture shows
    // through them.
    for (int childIndex : { 19, 48, 49 })   // keys, monitor, jog wheel
        EXPECT_EQ (section.getChildComponent (childIndex)->findColour (juce::TextButton::buttonColourId),
                   juce::Colour (0x00000000)) << childIndex;

    // The contrast case: button 1 ("Read", child 28) has a visible face.
    EXPECT_NE (section.getChildComponent (28)->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
}

// Each label is 44 wide and centred under its button, overlapping the button's last pixel row.
TEST_F (MixerSectionTest, LabelsStandCentredUnderTheirButtons)
{
    MixerSection section;
    // Maps each label text to the control id of the button it belongs under.
    const std::map<juce::String, int> labelOf {
        { "R", 1 }, { "W", 2 }, { "Stop", 3 }, { "<<", 4 }, { ">>", 5 }, { "Play", 6 }, { "Rec", 7 }, { "Loop", 8 },
        { "1<", 9 }, { "SOLO", 10 }, { ">1", 11 }, { "MUTE", 12 }, { "<<8", 13 }, { "REC", 14 }, { "8>>", 15 },
        { "Prog", 18 }, { "Adv.", 19 }, { "Master", 40 }, { "Sustain", 32 }, { "Express", 33 }, { "Pitch", 34 },
        { "Mod", 35 }, { "Tran", 41 }, { "<Oct", 42 }, { "ave>", 43 },
    };

    // Filled from the section's real children, not from the table, so the check follows the built
    // layout.
    std::map<int, juce::Rectangle<int>> buttonBounds;

    // Runs over all 57 table rows but keeps only the 29 button rows, keyed by control id.
    for (size_t i = 0; i < 57; ++i)
        if (panel[i].kind == button)
            buttonBounds[panel[i].id] = section.getChildComponent ((int) i)->getBounds();

    int labels = 0;

    for (auto* child : section.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
        {
            ++labels;
            const auto it = labelOf.find (l->getText());
            ASSERT_NE (it, labelOf.end()) << l->getText();
            const auto b = buttonBounds[it->second];
            // For "R" over button 1 at (36, 17, 25, 25): 36 + 25 / 2 - 22 = 36 + 12 - 22 = 26, the
            // label's x.
            EXPECT_EQ (l->getX(), b.getX() + b.getWidth() / 2 - 22) << l->getText();
            // For the same pair: bottom 17 + 25 = 42, minus 1 gives the label's y of 41.
            EXPECT_EQ (l->getY(), b.getBottom() - 1) << l->getText();
        }

    // The loop above finds labels only by dynamic_cast, so this count proves none was missed and
    // no unknown one exists.
    EXPECT_EQ (labels, 25);
}

TEST_F (MixerSectionTest, DisabledButtonsLetClicksPassToWhatLiesBeneath)
{
    MixerSection section;
    // The section needs real bounds and visibility before getComponentAt gives meaningful hits.
    section.setBounds (0, 45, 979, 473);
    section.setVisible (true);

    for (size_t i = 0; i < 57; ++i)
    {
        const auto& e = panel[i];

        // The keys button (control 31) is left out; every other button is probed at its centre.
        if (e.kind != button || e.id == 31)
            continue;

        auto* b = section.getChildComponent ((int) i);
        // getComponentAt takes a point in the section's own coordinates, the same space as the
        // child bounds.
        const auto hit = section.getComponentAt (b->getBounds().getCentre());
        // An enabled button must be the hit; a disabled one must not, as it does not intercept
        // clicks.
        EXPECT_EQ (hit == b, ! isDisabledOnThePanel (e.id)) << e.id;
    }

    // A click on the jog wheel reaches its button, not the knob picture beneath.
    EXPECT_EQ (section.getComponentAt (100, 110), section.getChildComponent (49));
}

// Checks the binding at construction and then after switching to each of three modes and
// rebinding.
TEST_F (MixerSectionTest, BindsTheButtonsInModesOneFiveAndSix)
{
    MixerSection section;
    // Base 0: the section binds at construction without any call to initButtonMappings.
    expectBoundToCurrentMapping (section, 0);

    // Each mode gets its own value base (45, 46, 41), so a button still reading a node of the
    // previous mode shows the wrong value.
    for (int mode : { 5, 6, 1 })
    {
        SCOPED_TRACE (mode);
        model().setCtMode (CtMode (mode));
        section.initButtonMappings();
        expectBoundToCurrentMapping (section, 40 + mode);
    }
}

// A mode change alone leaves the buttons writing to the mapping they were bound to; only
// initButtonMappings moves them to the new one.
TEST_F (MixerSectionTest, KeepsTheOldBindingsUntilAskedToRebind)
{
    MixerSection section;
    // Kept under its own name so the nodes of the construction-time mapping stay reachable after
    // the mode changes.
    const auto cubase = model().getCurrentMapping();
    auto* jogWheel = dynamic_cast<MappableButton*> (section.getChildComponent (49));
    ASSERT_EQ (jogWheel->getId(), 17);

    // Changes the mode without rebinding; the jog wheel button (child 49, control 17) still holds
    // its old node.
    model().setCtMode (CtMode (6));
    jogWheel->setMessageValue (66);
    EXPECT_EQ ((int) cubase.getControlById (17)[Keys::value], 66);
    // The write must not have reached control 17 in the new current mapping.
    EXPECT_NE ((int) model().getCurrentMapping().getControlById (17)[Keys::value], 66);

    // After the rebind, writes go to the new mapping and the old one keeps the value 66.
    section.initButtonMappings();
    jogWheel->setMessageValue (67);
    EXPECT_EQ ((int) model().getCurrentMapping().getControlById (17)[Keys::value], 67);
    EXPECT_EQ ((int) cubase.getControlById (17)[Keys::value], 66);
}

// The children have fixed bounds that do not follow the section's size, and clicking a button
// through the section changes no model state.
TEST_F (MixerSectionTest, ResizingOrClickingChangesNoChild)
{
    MixerSection section;
    // The modes tree is deep-copied, so the comparison below sees any change made to it.
    const auto modesBefore = model().getModes().createCopy();
    const auto imageBefore = controllerImage().payload();

    // A normal size, one far too small and one far too large; all 57 children must keep the table
    // bounds in each.
    for (auto size : { juce::Point<int> (979, 473), juce::Point<int> (10, 10), juce::Point<int> (2000, 900) })
    {
        section.setSize (size.x, size.y);

        for (int i = 0; i < 57; ++i)
            EXPECT_EQ (section.getChildComponent (i)->getBounds(),
                       juce::Rectangle<int> (panel[i].x, panel[i].y, panel[i].w, panel[i].h));
    }

    // Each of the 29 buttons is passed to the section's click handler directly.
    for (auto* b : section.getMappableButtons())
        section.buttonClicked (b);

    // Equivalence of the whole modes tree, so a change anywhere in any mode fails the test.
    EXPECT_TRUE (model().getModes().isEquivalentTo (modesBefore));
    EXPECT_EQ (controllerImage().payload(), imageBefore);
}

// Renders the page background and the section onto one image and probes pixels to check what the
// section paints and what it leaves uncovered.
TEST_F (MixerSectionTest, PaintsOverThePageBackground)
{
    // The page's background as the editor page paints it, with the section at (0, 45).
    MixerSection section;
    // With the section at y 45, a section-local point (x, y) lands at (x, y + 45) on the page
    // image.
    section.setBounds (0, 45, 979, 473);
    juce::Image page (juce::Image::ARGB, 979, 473, true);

    // Repaints the whole page each time, so the second render after a toggle starts from the same
    // background.
    const auto render = [&]
    {
        juce::Graphics g (page);
        g.fillAll (juce::Colour (0xffeeeeee));
        g.setColour (juce::Colour (0xffc8c8c8));
        // The panel's rounded rectangle begins at x 26 and y 50 on the page, so x 5 lies outside
        // it.
        g.fillRoundedRectangle (juce::Rectangle<float> (26.0f, 50.0f, 979.0f - 52.0f, 286.0f), 15.0f);
        // Moves the origin so the section draws at its own position, the way a parent would paint
        // it.
        g.setOrigin (section.getPosition());
        section.paintEntireComponent (g, false);
    };

    render();

    const auto kbd3 = juce::ImageCache::getFromMemory (BinaryData::kbd3_png, BinaryData::kbd3_pngSize);
    // Section-local point (287, 209), inside the model picture (257 to 932 by 59 to 233) and under
    // the transparent keys button; it maps to pixel (30, 150) of the image.
    const juce::Point<int> keysProbe (257 + 30, 59 + 150);   // inside a white key, through the transparent button

    EXPECT_EQ (page.getPixelAt (5, 200).getARGB(), 0xffeeeeeeu);      // outside the panel
    // Section-local (240, 10) lies above and right of every child, so only the panel colour shows
    // there.
    EXPECT_EQ (page.getPixelAt (240, 45 + 10).getARGB(), 0xffc8c8c8u); // the panel, no child there
    // Equality with the raw image pixel shows that the picture is drawn unscaled at its origin and
    // that the keys button adds nothing while it is off.
    EXPECT_EQ (page.getPixelAt (keysProbe.x, keysProbe.y + 45), kbd3.getPixelAt (30, 150));
    // Section-local (48, 29) is the centre of button 1 at (36, 17, 25, 25).
    EXPECT_NE (page.getPixelAt (36 + 12, 45 + 17 + 12).getARGB(), 0xffc8c8c8u); // button 1 draws its face

    // The selected control shows the translucent fill over its picture.
    const auto before = page.getPixelAt (keysProbe.x, keysProbe.y + 45);
    // Child 19 is the keys button; toggling it on draws its on colour over the picture.
    dynamic_cast<juce::Button*> (section.getChildComponent (19))->setToggleState (true, juce::dontSendNotification);
    render();
    const auto selected = page.getPixelAt (keysProbe.x, keysProbe.y + 45);
    EXPECT_NE (selected, before);
    // The fill must darken the pixel, not merely change it.
    EXPECT_LT (selected.getBrightness(), before.getBrightness());
}

// For each mode without a mapping, a newly built section and one rebound after building must both
// leave every button unbound.
TEST_F (MixerSectionTest, ModesWithoutAMappingLeaveEveryButtonUnboundWithItsGroup)
{
    // The model holds no mapping for mode values 8 to 10 or outside 0..10: building and
    // rebinding the panel then binds every button to no node, and a later mode binds again.
    for (int mode : { 8, 9, 10, -1, 11 })
    {
        SCOPED_TRACE (mode);
        model().setCtMode (CtMode (mode));
        // Built under the mode, so its constructor binds against the missing mapping.
        MixerSection built;
        MixerSection rebound;
        // Also built under the same mode and then rebound, so initButtonMappings itself is also
        // exercised on a mode without a mapping.
        rebound.initButtonMappings();

        // Both sections get the same checks: id 0 and value 0, but the group from the table.
        for (auto* section : { &built, &rebound })
        {
            size_t b = 0;

            for (const auto& e : panel)
                if (e.kind == button)
                {
                    auto* mb = section->getMappableButtons()[b++];
                    EXPECT_EQ (mb->getId(), 0) << e.id;
                    EXPECT_EQ ((int) mb->getGroup(), e.group) << e.id;
                    EXPECT_EQ (mb->getValue(), 0) << e.id;
                }
        }
    }

    // The fixture persists the last mode (11) across the loop, so this section is built unbound
    // and must bind once a mode with a mapping is set.
    MixerSection section;
    model().setCtMode (CtMode (6));
    section.initButtonMappings();
    // Base 60, distinct from any value written earlier in the test.
    expectBoundToCurrentMapping (section, 60);
}
