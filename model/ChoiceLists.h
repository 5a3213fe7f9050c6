#pragma once

#include "model/Controls.h"

/** The editor's parameter choices as numbered lists: how many choices a control of a kind has
    in a mode, the value and the text of choice i, and the choice that holds a value.

    The table kinds (button, jog wheel, fader) choose a note or function number 0..127 (in the
    HUI mode a HUI function 0..49); the other kinds have no numbered choice of their own.
    Texts point into the constant name tables and stay valid for the life of the process. No
    lookup reads outside a table: a choice outside 0..127 or an unknown status code gives the
    empty text, and a mode value outside 0..10 reads the table of modes 0, 1 and 6.
*/

/** True for the kinds whose number comes from a control table: button, jog wheel and fader. */
bool isTableKind (ControlKind kind) noexcept;

/** 128 in every MCP mode; in the HUI mode 50 for a button and 0 for any other kind. */
int itemCount (CtMode mode, ControlKind kind) noexcept;

/** The value of choice i: i for a table kind, 0 for any other kind. */
int itemValue (CtMode mode, ControlKind kind, int i) noexcept;

/** The text of choice i. HUI mode: the HUI function for a table kind, "Vol.1" (entry 0) for any
    other kind. MCP modes: the mode's DAW function for a table kind, the empty text otherwise. */
const char* itemName (CtMode mode, ControlKind kind, int i) noexcept;

/** The text of choice i for a control sending the given status code (9, 11, 12 or 14). As
    `itemName`, except that a table kind in an MCP mode shows the note, controller, program or
    pitch-bend name unless it sends notes outside the User Defined mode, when it shows the DAW
    function. A code that is none of the four gives the empty text there. */
const char* itemNameForMsgType (CtMode mode, ControlKind kind, int i, int statusCode) noexcept;

/** The first choice below `itemCount` whose value equals the given one, or -1. */
int itemIndexOfValue (CtMode mode, ControlKind kind, int value) noexcept;

/** Entry i of the mode's function table: its own table for modes 2, 3, 4, 7, 8, 9 and 10, the
    HUI table for mode 5, the table of modes 0, 1 and 6 for every other value. */
const char* dawFunctionName (CtMode mode, int i) noexcept;
