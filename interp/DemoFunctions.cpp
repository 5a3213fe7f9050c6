#include "interp/DemoFunctions.h"
#include "interp/WrappingArithmetic.h"

namespace
{
    using IntFunction = std::function<std::int32_t (std::int32_t)>;

    /** Wraps a step object in a new callable whose call runs the step. */
    struct FunctionMaker final
    {
        template <typename Step>
        IntFunction operator() (Step step) const   { return IntFunction (step); }
    };

    constexpr FunctionMaker makeFunction;

    /** From 34 on every product holds 2^32 as a factor, so the wrapped result is 0; the
        step answers that at once rather than recursing once per unit of n. */
    constexpr std::int32_t firstFactorialThatWrapsToZero = 34;

    /** Beyond this the recursion would take longer than anyone waits (and its depth
        grows with n); the same wrapped value is computed directly instead. */
    constexpr std::int32_t largestRecursiveFibonacci = 46;

    struct FactorialStep final
    {
        std::int32_t operator() (std::int32_t n) const
        {
            if (n >= firstFactorialThatWrapsToZero)
                return 0;

            if (n <= 1)
                return n;

            const auto smaller = makeFunction (*this);
            return WrappingArithmetic::multiply (smaller (n - 1), n);
        }
    };

    struct FibonacciStep final
    {
        std::int32_t operator() (std::int32_t n) const
        {
            if (n < 2)
                return n;

            if (n > largestRecursiveFibonacci)
                return iterative (n);

            std::int32_t previous = 0, beforePrevious = 0;

            {
                const auto oneLess = makeFunction (*this);
                previous = oneLess (n - 1);
            }
            {
                const auto twoLess = makeFunction (*this);
                beforePrevious = twoLess (n - 2);
            }

            return WrappingArithmetic::add (previous, beforePrevious);
        }

        /** Fast doubling in the ring of 32-bit words: F(2k) = F(k) (2 F(k+1) − F(k)),
            F(2k+1) = F(k)² + F(k+1)². */
        static std::int32_t iterative (std::int32_t n) noexcept
        {
            std::uint32_t fk = 0, fk1 = 1; // F(k), F(k+1) for the bits of n seen so far

            for (int bit = 30; bit >= 0; --bit)
            {
                const auto f2k  = fk * (2u * fk1 - fk);
                const auto f2k1 = fk * fk + fk1 * fk1;

                if (((static_cast<std::uint32_t> (n) >> bit) & 1u) != 0)
                {
                    fk = f2k1;
                    fk1 = f2k + f2k1;
                }
                else
                {
                    fk = f2k;
                    fk1 = f2k1;
                }
            }

            return WrappingArithmetic::toInt32 (fk);
        }
    };
}

const IntFunction factorial = makeFunction (FactorialStep {});
const IntFunction fibonacci = makeFunction (FibonacciStep {});
