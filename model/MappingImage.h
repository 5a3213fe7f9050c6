#pragma once

#include "model/MappingDocument.h"

/** What a mapping document puts into the controller data image. An attribute that the mapping
    lacks counts as the default mapping's value, so a sparse document puts the same bytes into the
    image as the page shows for it.
*/

/** The settings the image holds once for every mode: the buttons' toggle and the fader's
    operating mode (the header flags), the keys' settings and the four pedal and wheel records. */
void applySharedSettingsToImage (const MappingDocument& mapping);

/** The records of the controls 1 to 20 in the User Defined table, from a User Defined mapping:
    type, channel and number, and the "Clockwise" choice of the controls that have one. */
void applyUserDefinedRowsToImage (const MappingDocument& mapping);

/** The buttons' toggle of a mapping: its "btntogg", or "Off" (1) when it has none. */
int buttonToggleIn (const juce::ValueTree& map);
