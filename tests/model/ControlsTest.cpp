/*
 * Tests the control-id helpers and the naming types. These cover how an id maps to a kind, a slot
 * and a button index; the id predicates; the name round trips of control kinds, modes and message
 * types; and the small helpers in Predicates. The case tables include the id gaps 21–30, 36–39 and
 * 44 and a negative id. Each of these gives kind -1, slot 0 and button index -1.
 */
#include "common/Predicates.h"
#include "model/Controls.h"

#include <gtest/gtest.h>

TEST (Controls, KindAndSlotOfEveryIdRange)
{
    // Ids 1 to 20 keep their id as slot, while 31 to 35 get slots 0 to 3. Button index is id - 1
    // for buttons only, so 17 and 20 get -1.
    struct Case { int id; int kind; int slot; int buttonIndex; };

    const Case cases[] = {
        { 0, -1, 0, -1 },  { 1, 2, 1, 0 },     { 16, 2, 16, 15 }, { 17, 3, 17, 16 },  { 18, 2, 18, 17 },
        { 19, 2, 19, 18 }, { 20, 4, 20, -1 },  { 21, -1, 0, -1 }, { 30, -1, 0, -1 },  { 31, 0, 0, -1 },
        { 32, 1, 0, -1 },  { 33, 1, 1, -1 },   { 34, 1, 2, -1 },  { 35, 1, 3, -1 },   { 36, -1, 0, -1 },
        { 40, 2, 0, 39 },  { 43, 2, 0, 42 },   { 44, -1, 0, -1 }, { -5, -1, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ ((int) controlKindOf (c.id), c.kind);
        EXPECT_EQ (controlSlotOf (c.id), c.slot);
        EXPECT_EQ (buttonIndexOf (c.id), c.buttonIndex);
    }

    // Slot lookups at 32 and 36 both give 0, one for the first pedal and one for a gap id.
    EXPECT_EQ (controlSlotTableAt (32), 0);
    EXPECT_EQ (controlSlotTableAt (36), 0);
}

TEST (Controls, PredicatesOnTheirIds)
{
    // Ids -1 to 45 cover every range and gap. The button ids are 1 to 16, 18, 19 and 40 to 43, but
    // not 17 or 20.
    for (int id = -1; id <= 45; ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (isPedal (id), id == 32 || id == 33);
        EXPECT_EQ (isWheel (id), id == 34 || id == 35);
        EXPECT_EQ (isPedalOrWheel (id), isPedal (id) || isWheel (id));
        EXPECT_EQ (isButton (id), (id >= 1 && id <= 16) || id == 18 || id == 19 || (id >= 40 && id <= 43));
    }
}

// Kinds 0 to 4 have names that parse back to themselves; other kinds have no name. Unrecognised
// text such as "Piano", or "", parses as button.
TEST (Controls, KindNamesRoundTripAndUnknownTextsAreButtons)
{
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ ((int) ControlKind::fromName (ControlKind (kind).getName()), kind);

    EXPECT_EQ (ControlKind (-1).getName(), "");
    EXPECT_EQ (ControlKind (5).getName(), "");
    EXPECT_EQ ((int) ControlKind::fromName ("Piano"), ControlKind::button);
    EXPECT_EQ ((int) ControlKind::fromName (""), ControlKind::button);
}

TEST (Controls, ModeNamesAndParsing)
{
    struct Case { const char* text; int mode; };

    // Surrounding whitespace is trimmed (" Reason " gives 7) and case matters ("reason" gives 1).
    // Blank text gives 8, and unrecognised text, including a display name, gives 1.
    const Case cases[] = {
        { "Cubase", 1 }, { "Nuendo", 0 }, { "Logic", 2 }, { "Samplitude", 3 }, { "Ableton Live", 4 },
        { "Pro Tools", 5 }, { "User Defined", 6 }, { " Reason ", 7 }, { "reason", 1 }, { "", 8 },
        { "   ", 8 }, { "Logic Pro (MCP)", 1 }, { "\tNuendo\n", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CtMode::fromName (c.text).getValue(), c.mode) << '"' << c.text << '"';

    EXPECT_EQ (CtMode().getValue(), 1);
    EXPECT_EQ (CtMode (5).getDisplayName(), "Pro Tools (HUI)");
    EXPECT_EQ (CtMode (2).getDisplayName(), "Logic Pro (MCP)");
    EXPECT_EQ (CtMode (8).getName(), "");
    EXPECT_EQ (CtMode (8).getDisplayName(), "");
    // In the shown cases the sysex byte is the mode plus one.
    EXPECT_EQ (CtMode (10).getSysexByte(), 11);
    EXPECT_EQ (CtMode (0).getSysexByte(), 1);
    EXPECT_TRUE (CtMode (5).isHui());
    EXPECT_FALSE (CtMode (5).isMcp());
    EXPECT_TRUE (CtMode (9).isMcp());
    EXPECT_TRUE (CtMode (6).isUserDefined());
}

TEST (Controls, MessageTypesAndStatusCodes)
{
    // Unrecognised text, including "CC", parses as message type 0.
    EXPECT_EQ (MsgType::fromName ("note"), 0);
    EXPECT_EQ (MsgType::fromName ("cc"), 1);
    EXPECT_EQ (MsgType::fromName ("program"), 2);
    EXPECT_EQ (MsgType::fromName ("pitch"), 3);
    EXPECT_EQ (MsgType::fromName ("CC"), 0);
    EXPECT_EQ (MsgType::getName (4), "");

    // msgTypeCode and msgTypeIndexOfCode invert each other for all four types; code 8 belongs to
    // no type.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (msgTypeIndexOfCode (msgTypeCode (i)), i);
        EXPECT_EQ (msgTypeNameOfCode (msgTypeCode (i)), MsgType::getName (i));
    }

    EXPECT_EQ (msgTypeCode (3), 14);
    EXPECT_EQ (msgTypeIndexOfCode (8), -1);
    EXPECT_EQ (msgTypeNameOfCode (8), "");
    EXPECT_EQ (msgTypeNameOfCode (14), "pitch");
}

TEST (Predicates, MembershipRangeAndNibbles)
{
    const int a[] = { 5, 1, 5 };
    const int b[] = { 5, 1, 2 };
    const int c[] = { 5 };
    EXPECT_TRUE (isOneOf (a, 2));
    EXPECT_FALSE (isOneOf (b, 2));
    EXPECT_FALSE (isOneOf (c, 0));

    // inRange includes both ends: 16 lies in 1..16 but 17 does not.
    EXPECT_TRUE (inRange (16, 1, 16));
    EXPECT_FALSE (inRange (17, 1, 16));
    EXPECT_TRUE (eq (3, 3));

    EXPECT_EQ (lowNibble (0x9F), 0x0F);
    // splitNibbles returns the high nibble first: 0xB2 gives 0x0B and 0x02.
    EXPECT_EQ (splitNibbles (0xB2), std::make_pair ((std::uint8_t) 0x0B, (std::uint8_t) 0x02));
}
