#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The rule a mapping file loads by: a file is taken only as a whole mapping for its mode, or
    made whole in a way the page shows, so that whatever loads, the page, the controller data
    image and the next save agree in every mode.

    - The map names one of the eight modes in "mode" (blanks around it ignored; a text that names
      no mode is Cubase's). A map without a mode, or with an empty or blank one, names none and
      is refused: no mode of the page could show it, save it or send it.
    - Its "controls" holds one "control" node per control and nothing else: each node's "id" is
      1 to 35, written as that number, and no id comes twice. A control without a node (every
      control, when there is no "controls") gets the node of the mode's default mapping.
    - Every setting a node holds is one its box offers: "kind" is its control's; "type" is
      "note", "cc", "program" or "pitch" ("note" on the keys); "chan" 1 to 16; "value" 0 to 127;
      the choices "sustain" (32), "othervalue" (34, 35), "clockwise" (17, 19),
      "fader-operating-mode" (20) and the map's "btntogg" 0 or 1; the keys' "octave" 4 to 16,
      "transposition" 0 to 12 and "curve" 0 to 6. A number is decimal digits, blanks around them
      allowed, as `juce::var` reads them. A setting the node lacks keeps its default.
    - Anything else (attributes of no setting, elements outside "controls") is kept as it is and
      plays no part.
*/

/** Whether the map's "mode" names one of the eight modes. */
bool namesAMode (const juce::ValueTree& map);

/** Checks a map read from a file against the rule and gives it the nodes it lacks, copied from
    `defaultMap`, the default mapping of its mode, each in the place of its id. False when the
    map is refused; it is then left as it was. */
bool makeWholeMapping (juce::ValueTree map, const juce::ValueTree& defaultMap);
