/*
 * Checks factorial and fibonacci from the interpreter's demo functions, for fixed values and for
 * their wrap-around on 32-bit overflow. Arguments below 2 come back unchanged, so 0 gives 0. The
 * recurrence tests compare each result with one step of the recursive definition reduced modulo 2
 * to the 32nd.
 */
#include "interp/DemoFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
    constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();

    // Keeps the low 32 bits of a 64-bit value and reads them as two's complement, which is defined
    // modular conversion from C++20 on.
    std::int32_t wrap (std::int64_t value)
    {
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (static_cast<std::uint64_t> (value)));
    }

    TEST (DemoFunctions, FactorialValues)
    {
        // 13! is 6227020800, which wraps to 1932053504; 33! holds exactly 31 factors of two and
        // wraps to int32Min, and 34! holds 32 factors of two and wraps to 0.
        const std::pair<std::int32_t, std::int32_t> cases[] = {
            { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 120 }, { -3, -3 }, { int32Min, int32Min },
            { 12, 479001600 }, { 13, 1932053504 }, { 33, int32Min }, { 34, 0 }, { int32Max, 0 },
        };

        for (const auto& [n, expected] : cases)
            EXPECT_EQ (factorial (n), expected) << n;
    }

    TEST (DemoFunctions, FactorialWrapsLikeTheRecursiveProduct)
    {
        // The 64-bit product cannot overflow, because both operands fit in 32 bits.
        for (std::int32_t n = 2; n < 200; ++n)
            EXPECT_EQ (factorial (n), wrap (std::int64_t { n } * factorial (n - 1))) << n;
    }

    TEST (DemoFunctions, FibonacciValues)
    {
        // 47 and 48 are the first arguments whose results no longer fit in 32 bits and come back
        // wrapped.
        const std::pair<std::int32_t, std::int32_t> cases[] = {
            { 0, 0 }, { 1, 1 }, { 2, 1 }, { 10, 55 }, { 20, 6765 }, { -5, -5 }, { int32Min, int32Min },
            { 30, 832040 }, { 47, -1323752223 }, { 48, 512559680 },
        };

        for (const auto& [n, expected] : cases)
            EXPECT_EQ (fibonacci (n), expected) << n;
    }

    TEST (DemoFunctions, FibonacciWrapsLikeTheRecursiveSum)
    {
        const auto followsSum = [] (std::int32_t n)
        {
            return fibonacci (n) == wrap (std::int64_t { fibonacci (n - 1) } + fibonacci (n - 2));
        };

        // Starts past the fixed values above; the final two calls check the recurrence at int32Max
        // and at a large arbitrary argument.
        for (std::int32_t n = 49; n < 300; ++n)
            EXPECT_TRUE (followsSum (n)) << n;

        EXPECT_TRUE (followsSum (int32Max));
        EXPECT_TRUE (followsSum (123456789));
    }
}
