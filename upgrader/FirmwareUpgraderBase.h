#pragma once

#include <juce_core/juce_core.h>

namespace velk
{

/** What the firmware upgrade wizard (velk::FirmwareUpgradeComponent, upgrader/wizard/) shares with
    the GUI-free upgrader: the process-wide mode flags, the port-counting helpers that need no
    wizard instance, and the upload engine, its nested MidiInputHandler (upgrader/MidiInputHandler.h).
    The wizard derives from it, so all of these are reached through the wizard's name as well.
*/
class FirmwareUpgraderBase
{
public:
    class MidiInputHandler;

    //==============================================================================
    // Process-wide mode flags, set by the wizard's keys and steps.

    /** Each step starts the next, questions are answered yes, dialogs confirm themselves. */
    static inline bool autoMode = false;
    /** With autoMode, a finished run starts the next one. */
    static inline bool repeatMode = false;
    /** Accepts unrecognised units, units already in upgrade mode and "VELK*Midi*" ports. */
    static inline bool testMode = false;
    /** Connect accepts a recognised product other than the caller's. */
    static inline bool anyProductMode = false;
    /** Ends the waits of Connect and Erase and stops the automatic chain. */
    static inline bool abortRequested = false;
    /** A step is running. */
    static inline bool busy = false;
    /** Runs finished in automatic mode. */
    static inline int runCount = 0;
    /** Counted automatic runs after which repeat mode stops (20; tests shorten it). */
    static inline int countedRunLimit = 20;
    /** Operating-system type minus juce::SystemStats::Windows on Windows (Windows 10 is 7), else 0. */
    static inline int osGeneration = 0;

    //==============================================================================
    // Port counting on the raw lists of the moment (no removal of repeats), case-sensitive.

    /** How many names of the output (or input) list contain the text. */
    static int countPortsContaining (juce::StringRef text, bool outputs);

    /** The index, in portNames (outputs), of the first name that contains the text; -1 when none does. */
    static int indexOfPortContaining (juce::StringRef text, bool outputs);

    /** The first of the names that belongs to the product, or an empty string. */
    static juce::String findPortOfProduct (int productId, const juce::StringArray& names);

    /** weight × (outputs in upgrade mode) + (outputs of the product). */
    static int countTargetDevices (int productId, int weight);

protected:
    FirmwareUpgraderBase() = default;
    ~FirmwareUpgraderBase() = default;
};

} // namespace velk
