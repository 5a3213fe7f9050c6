#pragma once

#include <cstdint>
#include <utility>

/** Small comparisons and byte helpers shared by the model and the editor. */

template <typename T>
constexpr bool eq (const T& a, const T& b) noexcept { return a == b; }

/** True when lo <= x <= hi (both ends included). */
template <typename T>
constexpr bool inRange (const T& x, const T& lo, const T& hi) noexcept { return lo <= x && x <= hi; }

/** True when values[0] equals one of values[1] .. values[last]; compared from the end down. */
template <typename T>
constexpr bool isOneOf (const T* values, int last) noexcept
{
    for (int i = last; i >= 1; --i)
        if (values[0] == values[i])
            return true;

    return false;
}

constexpr int lowNibble (int v) noexcept { return v & 0x0F; }

/** The byte's high and low nibbles, in that order. */
constexpr std::pair<std::uint8_t, std::uint8_t> splitNibbles (std::uint8_t b) noexcept
{
    return { static_cast<std::uint8_t> ((b >> 4) & 0x0F), static_cast<std::uint8_t> (b & 0x0F) };
}
