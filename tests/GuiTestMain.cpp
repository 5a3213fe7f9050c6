#include "app/InstanceAddress.h"
#include "common/gui/OwnedBoxLookAndFeel.h"
#include "common/gui/WindowColormap.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Runner for tests that build components and open windows. Without an application object
// JUCE treats X errors as fatal, and a bare Xvfb raises one for the first window; asking for
// a (null) application object installs JUCE's tolerant handler instead. The default look is
// the program's, so that boxes belong to the windows that open them as they do in the program,
// and windows leave no X colormap behind, as in the program.
// An application object started here has a single-instance name of this process's own, so it
// never meets the user's editor nor another test.
int main (int argc, char** argv)
{
    ::setenv (InstanceAddress::testSuffixVariable, ("tests-" + std::to_string (::getpid())).c_str(), 0);
    testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    freeColormapsOfNewWindows();

    OwnedBoxLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    const auto result = RUN_ALL_TESTS();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
