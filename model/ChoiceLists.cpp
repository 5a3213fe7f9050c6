/*
 * Answers the editor's numbered choice lists from the constant name tables. itemCount bounds the
 * choices, itemValue and itemName give the number and text of each one, and itemIndexOfValue finds
 * a choice by scanning that same count with itemValue. itemNameForMsgType chooses, from the status
 * code, between the mode's DAW function table and a per-message-type table, and dawFunctionTableOf
 * maps a mode value to its function table.
 */
#include "model/ChoiceLists.h"

#include "model/NameTables.h"

namespace
{
    constexpr int huiButtonChoices = 50;

    const NameTable& dawFunctionTableOf (CtMode mode) noexcept
    {
        switch (mode.getValue())
        {
            case CtMode::logic:       return dawFunctionNames[1];
            case CtMode::samplitude:  return dawFunctionNames[2];
            case CtMode::abletonLive: return dawFunctionNames[3];
            case CtMode::proTools:    return huiFunctionNames;
            case CtMode::reason:      return dawFunctionNames[4];
            // Modes 8, 9 and 10 are matched by number and each have a table of their own. Every
            // value not listed, negatives included, falls to table 0.
            case 8:                   return dawFunctionNames[5];
            case 9:                   return dawFunctionNames[6];
            case 10:                  return dawFunctionNames[7];
            default:                  return dawFunctionNames[0];
        }
    }
}

bool isTableKind (ControlKind kind) noexcept
{
    return kind == ControlKind::button || kind == ControlKind::jogWheel || kind == ControlKind::fader;
}

int itemCount (CtMode mode, ControlKind kind) noexcept
{
    if (mode.isHui())
        return kind == ControlKind::button ? huiButtonChoices : 0;

    return nameTableSize;
}

int itemValue (CtMode, ControlKind kind, int i) noexcept
{
    return isTableKind (kind) ? i : 0;
}

const char* itemName (CtMode mode, ControlKind kind, int i) noexcept
{
    if (mode.isHui())
        return nameAt (huiFunctionNames, isTableKind (kind) ? i : 0);

    return isTableKind (kind) ? dawFunctionName (mode, i) : "";
}

const char* itemNameForMsgType (CtMode mode, ControlKind kind, int i, int statusCode) noexcept
{
    if (mode.isHui() || ! isTableKind (kind))
        return itemName (mode, kind, i);

    const auto typeIndex = msgTypeIndexOfCode (statusCode);

    if (typeIndex == MsgType::note && ! mode.isUserDefined())
        return dawFunctionName (mode, i);

    // A negative type index is never used to index msgTypeNameTables and gives the empty text
    // instead.
    return typeIndex >= 0 ? nameAt (*msgTypeNameTables[(std::size_t) typeIndex], i) : "";
}

int itemIndexOfValue (CtMode mode, ControlKind kind, int value) noexcept
{
    const auto count = itemCount (mode, kind);

    // The search is linear over itemCount. A table kind's value equals its index, so a value in
    // 0..count-1 finds itself. A non-table kind finds 0 only at choice 0. In the HUI mode a fader
    // has a count of 0, so it always gives -1.
    for (int i = 0; i < count; ++i)
        if (itemValue (mode, kind, i) == value)
            return i;

    return -1;
}

const char* dawFunctionName (CtMode mode, int i) noexcept
{
    return nameAt (dawFunctionTableOf (mode), i);
}
