#pragma once

#include <cstdint>
#include <limits>

/*  32-bit two's-complement arithmetic that wraps around instead of overflowing: the
    interpreters' numbers and the demonstration functions compute this way.
*/
namespace WrappingArithmetic
{
    /** The signed value of a 32-bit pattern. */
    constexpr std::int32_t toInt32 (std::uint32_t bits) noexcept
    {
        return bits <= static_cast<std::uint32_t> (std::numeric_limits<std::int32_t>::max())
                 ? static_cast<std::int32_t> (bits)
                 : -static_cast<std::int32_t> (~bits) - 1;
    }

    constexpr std::int32_t add (std::int32_t a, std::int32_t b) noexcept
    {
        return toInt32 (static_cast<std::uint32_t> (a) + static_cast<std::uint32_t> (b));
    }

    constexpr std::int32_t subtract (std::int32_t a, std::int32_t b) noexcept
    {
        return toInt32 (static_cast<std::uint32_t> (a) - static_cast<std::uint32_t> (b));
    }

    constexpr std::int32_t multiply (std::int32_t a, std::int32_t b) noexcept
    {
        return toInt32 (static_cast<std::uint32_t> (a) * static_cast<std::uint32_t> (b));
    }

    /** Truncating division; a zero divisor gives 0, and the most negative value divided
        by -1 wraps to itself. */
    constexpr std::int32_t divide (std::int32_t a, std::int32_t b) noexcept
    {
        if (b == 0)
            return 0;

        if (b == -1)
            return toInt32 (0u - static_cast<std::uint32_t> (a));

        return a / b;
    }
}
