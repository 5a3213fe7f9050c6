/*
 * Starts a JUCE application whose initialise creates one fixed-size window with a native title bar
 * and a plain grey content component, and whose shutdown destroys it. Pressing the window's close
 * button quits the whole application.
 */
#include <juce_gui_basics/juce_gui_basics.h>

// The yardstick of the start-up benchmark: a JUCE application that opens one DocumentWindow of
// the editor's size, with the same title-bar style and background, and nothing else.
namespace
{
    class BareContent final : public juce::Component
    {
    public:
        BareContent() { setSize (979, 473); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffeeeeee)); }
    };

    class BareWindow final : public juce::DocumentWindow
    {
    public:
        BareWindow()
            : juce::DocumentWindow ("Bare Window", juce::Colour (0xffeeeeee),
                                    juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
        {
            setUsingNativeTitleBar (true);
            // Passing true makes the window resize to fit the content's 979 by 473, which
            // centreWithSize then reads back through getWidth and getHeight, so this must come
            // first.
            setContentOwned (new BareContent(), true);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
            setResizable (false, false);
        }

        void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
    };

    class BareWindowApp final : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override    { return "Bare Window"; }
        const juce::String getApplicationVersion() override { return "1.0"; }
        bool moreThanOneInstanceAllowed() override          { return true; }
        void initialise (const juce::String&) override      { window = std::make_unique<BareWindow>(); }
        // Resetting here releases the window inside JUCE's shutdown rather than when the
        // application object itself is destroyed.
        void shutdown() override                            { window = nullptr; }

    private:
        std::unique_ptr<BareWindow> window;
    };
}

START_JUCE_APPLICATION (BareWindowApp)
