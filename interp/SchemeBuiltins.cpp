/*
 * Implements the builtins: integer arithmetic, comparisons and list operations on already
 * evaluated argument cells, and schemeAddGlobals, which binds them under their names. Numbers are
 * read from each cell's text through schemeNumberOf, and results come back as new Number cells
 * holding decimal text. A missing argument is replaced by an empty list cell, so no builtin checks
 * its argument count.
 */
#include "interp/Scheme.h"
#include "interp/WrappingArithmetic.h"

#include <cstdlib>
#include <limits>
#include <utility>

namespace
{
    using Arguments = std::vector<SchemeCell>;

    /** The argument at an index; a missing argument is an empty list (it reads as 0). */
    const SchemeCell& argument (const Arguments& arguments, std::size_t index)
    {
        // Static, so the reference handed back for a missing argument stays valid after the call
        // returns.
        static const SchemeCell missing (SchemeKind::List);
        return index < arguments.size() ? arguments[index] : missing;
    }

    SchemeCell number (std::int32_t value)
    {
        return { SchemeKind::Number, schemeNumberToString (value) };
    }

    SchemeCell list (Arguments elements)
    {
        SchemeCell cell (SchemeKind::List);
        cell.list = std::move (elements);
        return cell;
    }

    /** Folds the integers of the arguments from an index on into a start value. */
    template <typename Operation>
    SchemeCell fold (const Arguments& arguments, std::int32_t start, std::size_t from, Operation operation)
    {
        // Applies the operation left to right; (- 10 3 2) starts at 10 from index 1, giving
        // 10-3=7, then 7-2=5.
        auto result = start;

        for (auto i = from; i < arguments.size(); ++i)
            result = operation (result, schemeNumberOf (arguments[i]));

        return number (result);
    }

    /** Folds the integer of the first argument with those of the later ones. */
    template <typename Operation>
    SchemeCell foldFromFirst (const Arguments& arguments, Operation operation)
    {
        // The first argument is the start value and is not folded again, which is why the fold
        // begins at index 1.
        return fold (arguments, schemeNumberOf (argument (arguments, 0)), 1, operation);
    }

    /** True when the first argument's integer stands in the relation to every later one. */
    template <typename Relation>
    SchemeCell compareFirstWithRest (const Arguments& arguments, Relation relation)
    {
        // Compares only the first argument with each later one, never neighbours with each other,
        // so (< 1 3 2) gives #t because 1<3 and 1<2.
        const auto first = schemeNumberOf (argument (arguments, 0));

        for (std::size_t i = 1; i < arguments.size(); ++i)
            if (! relation (first, schemeNumberOf (arguments[i])))
                return schemeFalse;

        return schemeTrue;
    }
}

std::int32_t schemeNumberOf (const SchemeCell& cell)
{
    // strtol reads leading digits and stops at the first other character, so "12abc" reads as 12;
    // a long may be wider than 32 bits, hence the clamps below.
    const auto value = std::strtol (cell.text.c_str(), nullptr, 10);

    if (value > std::numeric_limits<std::int32_t>::max())  return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())  return std::numeric_limits<std::int32_t>::min();

    return static_cast<std::int32_t> (value);
}

SchemeCell schemeAdd (const Arguments& arguments)       { return foldFromFirst (arguments, WrappingArithmetic::add); }
SchemeCell schemeSub (const Arguments& arguments)       { return foldFromFirst (arguments, WrappingArithmetic::subtract); }
// Starts from 1 at index 0, so (*) gives 1 and (* 4 5) gives 20.
SchemeCell schemeMul (const Arguments& arguments)       { return fold (arguments, 1, 0, WrappingArithmetic::multiply); }
SchemeCell schemeDiv (const Arguments& arguments)       { return foldFromFirst (arguments, WrappingArithmetic::divide); }

SchemeCell schemeGreater (const Arguments& arguments)   { return compareFirstWithRest (arguments, [] (auto a, auto b) { return a > b; }); }
SchemeCell schemeLess (const Arguments& arguments)      { return compareFirstWithRest (arguments, [] (auto a, auto b) { return a < b; }); }
SchemeCell schemeLessEqual (const Arguments& arguments) { return compareFirstWithRest (arguments, [] (auto a, auto b) { return a <= b; }); }

SchemeCell schemeLength (const Arguments& arguments)
{
    // A number or symbol has an empty element list, so its length is 0.
    return number (static_cast<std::int32_t> (argument (arguments, 0).list.size()));
}

SchemeCell schemeIsNull (const Arguments& arguments)
{
    return argument (arguments, 0).list.empty() ? schemeTrue : schemeFalse;
}

SchemeCell schemeCar (const Arguments& arguments)
{
    const auto& elements = argument (arguments, 0).list;
    return elements.empty() ? schemeNil : elements.front();
}

SchemeCell schemeCdr (const Arguments& arguments)
{
    const auto& whole = argument (arguments, 0);

    // A one-element list gives nil here rather than an empty list.
    if (whole.list.size() < 2)
        return schemeNil;

    // Kind, text, proc and env are copied along with the elements, so the cdr of a lambda cell is
    // still a Lambda cell.
    SchemeCell rest (whole.kind, whole.text);
    rest.list.assign (whole.list.begin() + 1, whole.list.end());
    rest.proc = whole.proc;
    rest.env = whole.env;
    return rest;
}

SchemeCell schemeAppend (const Arguments& arguments)
{
    // Only the first two arguments are joined; an argument that is not a list adds no elements.
    auto elements = argument (arguments, 0).list;
    const auto& more = argument (arguments, 1).list;
    elements.insert (elements.end(), more.begin(), more.end());
    return list (std::move (elements));
}

SchemeCell schemeCons (const Arguments& arguments)
{
    // The first argument goes in whole; (cons 1 2) gives (1) because 2 has no elements.
    Arguments elements { argument (arguments, 0) };
    const auto& rest = argument (arguments, 1).list;
    elements.insert (elements.end(), rest.begin(), rest.end());
    return list (std::move (elements));
}

SchemeCell schemeList (const Arguments& arguments)
{
    return list (arguments);
}

void schemeAddGlobals (SchemeEnvironment& environment)
{
    environment["nil"] = schemeNil;
    environment["#f"] = schemeFalse;
    environment["#t"] = schemeTrue;

    const std::pair<const char*, SchemeProc> builtins[] = {
        { "append", schemeAppend }, { "car", schemeCar },       { "cdr", schemeCdr },
        { "cons", schemeCons },     { "length", schemeLength }, { "list", schemeList },
        { "null?", schemeIsNull },  { "+", schemeAdd },         { "-", schemeSub },
        { "*", schemeMul },         { "/", schemeDiv },         { ">", schemeGreater },
        { "<", schemeLess },        { "<=", schemeLessEqual }
    };

    // Each function is wrapped as a Proc cell; assigning through operator[] replaces any earlier
    // binding of the same name.
    for (const auto& [name, function] : builtins)
        environment[name] = SchemeCell (function);
}
