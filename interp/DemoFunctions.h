#pragma once

#include <cstdint>
#include <functional>

/*  Two demonstration callables that recurse through callable objects: each recursive
    step builds a fresh callable around the same step object and calls that, instead of
    calling itself by name. Arithmetic is 32-bit with wrap-around. Built during static
    initialisation (factorial first) and destroyed at exit.
*/

/** n × factorial (n − 1) for n > 1, otherwise n. */
extern const std::function<std::int32_t (std::int32_t)> factorial;

/** fibonacci (n − 1) + fibonacci (n − 2) for n ≥ 2, otherwise n. */
extern const std::function<std::int32_t (std::int32_t)> fibonacci;
