#include "editor/MixerSection.h"
#include "support/ModelFixture.h"

namespace
{
    /** The panel in a real window on the X display; the mouse events go through the window's
        peer as the window system delivers them. */
    class PanelWindowTest : public ModelFixture,
                            private juce::Button::Listener,
                            private juce::MouseListener
    {
    protected:
        void SetUp() override
        {
            ModelFixture::SetUp();

            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "needs an X display (the test command runs this under Xvfb)";

            section = std::make_unique<MixerSection>();
            section->setBounds (0, 0, 979, 473);

            for (auto* b : section->getMappableButtons())
                b->addListener (this);

            section->addMouseListener (this, false);

            section->setOpaque (true);
            section->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            section->setVisible (true);
            ASSERT_NE (section->getPeer(), nullptr);
        }

        void TearDown() override
        {
            if (section != nullptr)
                section->removeMouseListener (this);

            section.reset();
            ModelFixture::TearDown();
        }

        /** A left click at a point of the panel; returns the control ids whose buttons reported
            it, and -1 when the press reached the panel itself. */
        juce::Array<int> clickAt (juce::Point<int> p)
        {
            clicked.clear();
            auto* peer = section->getPeer();
            const auto pos = p.toFloat();
            const auto time = juce::Time::getMillisecondCounter();
            const auto source = juce::MouseInputSource::InputSourceType::mouse;

            peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, time);
            peer->handleMouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time + 1);
            peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 2);
            return clicked;
        }

        std::unique_ptr<MixerSection> section;

    private:
        void buttonClicked (juce::Button* b) override
        {
            clicked.add (dynamic_cast<MappableButton&> (*b).getId());
        }

        void mouseDown (const juce::MouseEvent&) override
        {
            clicked.add (-1);
        }

        juce::Array<int> clicked;
    };
}

TEST_F (PanelWindowTest, ClicksReachEnabledButtonsAndPassThroughDisabledOnes)
{
    struct Case { juce::Point<int> at; juce::Array<int> ids; };

    const Case cases[] {
        { { 48, 29 }, { 1 } },      // "R"
        { { 159, 105 }, { 9 } },    // enabled explicitly
        { { 100, 110 }, { 17 } },   // the jog wheel over the knob picture
        { { 100, 150 }, { 16 } },   // the monitor button
        { { 500, 150 }, { 31 } },   // the keys over the model picture
        { { 104, 260 }, { 20 } },   // the fader
        { { 159, 29 }, { -1 } },    // 18: disabled, the press goes to the panel beneath
        { { 122, 29 }, { -1 } },    // 19
        { { 48, 257 }, { -1 } },    // 40
        { { 158, 191 }, { -1 } },   // 41
        { { 219, 191 }, { -1 } },   // 43
        { { 240, 20 }, { -1 } },    // no control there
    };

    for (const auto& c : cases)
        EXPECT_EQ (clickAt (c.at), c.ids) << c.at.toString();
}
