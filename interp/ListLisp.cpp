/*
 * Implements the interpreter's cells, primitives and evaluator on top of a pool that hands out
 * cells and keeps them until exit. Symbols are interned into a list threaded through their second
 * word. Evaluation looks symbols up in lispEnvironment, calls builtins by arity, and applies
 * lambdas by binding parameters on top of the current environment and restoring it afterwards.
 * Nested evaluation runs under withStackRoom, while the list walks in lispEvalList, lispAssoc and
 * lispEqual use loops and vectors instead of recursion. All state is program-wide: the pool, the
 * symbol list and the environment.
 */
#include "interp/ListLisp.h"
#include "interp/StackRoom.h"

#include <cstring>
#include <deque>
#include <utility>
#include <vector>

const LispNilRecord NilRecord { -1, "NIL", 9 };

LispCell* lispEnvironment = nullptr;

namespace
{
    /** Owns every cell made while the program runs. Cells are never released before
        exit (nothing tracks whether one is still in use); the pool frees them then. */
    struct LispCellPool final
    {
        // Deques, because emplace_back never moves existing elements, so every cell pointer handed
        // out stays valid as the pool grows. Builtins live apart because their cells carry the
        // extra function word.
        std::deque<LispCell> cells;
        std::deque<LispBuiltinCell> builtins;
    };

    LispCellPool& cellPool()
    {
        // A function-local static, so the pool is created on first use whatever the order of
        // static initialisation.
        static LispCellPool pool;
        return pool;
    }

    LispCell* newCell (LispCellKind kind)
    {
        auto& cell = cellPool().cells.emplace_back();
        cell.kind = kind;
        return &cell;
    }

    // Head of the interned symbols, newest first, linked through each symbol's second word.
    LispCell* symbolList = nullptr;

    /** Puts the environment back when a lambda application ends. */
    struct EnvironmentRestorer final
    {
        explicit EnvironmentRestorer (LispCell* saved) noexcept : environment (saved) {}
        // Restoring in a destructor also puts the environment back when the body is left by an
        // exception.
        ~EnvironmentRestorer()  { lispEnvironment = environment; }

        EnvironmentRestorer (const EnvironmentRestorer&) = delete;
        EnvironmentRestorer& operator= (const EnvironmentRestorer&) = delete;

        LispCell* environment;
    };
}

//==============================================================================
LispCell* LispInternFunction::operator() (const char* name) const
{
    if (name == nullptr)
        name = "";

    // A linear search by text, so interning the same name twice yields the same cell; this is why
    // symbols can be compared by pointer elsewhere.
    for (auto* symbol = symbolList; symbol != nullptr; symbol = symbol->second)
        if (std::strcmp (symbol->first.name, name) == 0)
            return symbol;

    // A new symbol is pushed at the front. Its name pointer must outlive the symbol, because the
    // text is not copied.
    auto* symbol = newCell (LispCellKind::CellSymbol);
    symbol->first.name = name;
    symbol->second = symbolList;
    symbolList = symbol;
    return symbol;
}

LispCell* LispConsFunction::operator() (LispCell* car, LispCell* cdr) const
{
    auto* cell = newCell (LispCellKind::CellCons);
    cell->first.car = car;
    cell->second = cdr;
    return cell;
}

LispCell* LispNumberFunction::operator() (std::intptr_t value) const
{
    auto* cell = newCell (LispCellKind::CellNumber);
    cell->first.value = value;
    return cell;
}

LispCell* LispBuiltinFunctionMaker::operator() (std::intptr_t arity, LispBuiltinFunction function) const
{
    auto& cell = cellPool().builtins.emplace_back();
    cell.kind = LispCellKind::CellBuiltin;
    cell.first.value = arity;
    cell.function = function;
    return &cell;
}

LispCell* LispCarFunction::operator() (const LispCell* cell) const noexcept
{
    return lispIsCons (cell) ? cell->first.car : nullptr;
}

LispCell* LispCdrFunction::operator() (const LispCell* cell) const noexcept
{
    return lispIsCons (cell) ? cell->second : nullptr;
}

std::intptr_t LispNumberValueFunction::operator() (const LispCell* cell) const noexcept
{
    return lispIsNumber (cell) ? cell->first.value : 0;
}

std::intptr_t LispBuiltinArityFunction::operator() (const LispCell* cell) const noexcept
{
    return lispIsBuiltin (cell) ? cell->first.value : 0;
}

LispBuiltinFunction LispBuiltinFunctionOf::operator() (const LispCell* cell) const noexcept
{
    return lispIsBuiltin (cell) ? static_cast<const LispBuiltinCell*> (cell)->function : nullptr;
}

LispCellKind LispCellTypeFunction::operator() (const LispCell* cell) const noexcept
{
    return cell != nullptr ? cell->kind : LispCellKind::None;
}

LispCell* LispPrognFunction::operator() (LispCell* body) const
{
    LispCell* result = nullptr;

    // Stops at the first cell that is not a cons, so an improper tail is ignored.
    for (; lispIsCons (body); body = lispCdr (body))
        result = lispEval (lispCar (body));

    return result;
}

LispCell* LispAssocFunction::operator() (const LispCell* key, LispCell* alist) const noexcept
{
    // A loop rather than a recursion, so that a long environment cannot exhaust the stack.
    for (; alist != nullptr; alist = lispCdr (alist))
    {
        auto* pair = lispCar (alist);

        // The comparison is by identity, which for interned symbols means equal names. The first,
        // newest pair wins, so an inner binding hides an outer one.
        if (lispCar (pair) == key)
            return pair;
    }

    return nullptr;
}

LispCell* LispLookupFunction::operator() (const LispCell* symbol) const noexcept
{
    // An unbound symbol and a symbol bound to nil both give nil.
    return lispCdr (lispAssoc (symbol, lispEnvironment));
}

LispCell* LispPushBindingFunction::operator() (LispCell* symbol, LispCell* value, LispCell* environment) const
{
    // Makes two new conses: the (symbol . value) pair and the list cell that puts it in front.
    return lispCons (lispCons (symbol, value), environment);
}

LispCell* LispBindFunction::operator() (LispCell* parameters, LispCell* arguments, LispCell* environment) const
{
    // Walks the parameters only: extra arguments are dropped, and a missing argument binds to nil
    // because lispCar of nil is nil. Each pair goes in front, so parameters (X Y) with arguments
    // (1 2) give ((Y . 2) (X . 1) . environment), and a repeated parameter name takes its last
    // argument.
    for (; parameters != nullptr; parameters = lispCdr (parameters), arguments = lispCdr (arguments))
        environment = lispPushBinding (lispCar (parameters), lispCar (arguments), environment);

    return environment;
}

LispCell* LispCallBuiltinFunction::operator() (LispBuiltinFunction function, std::intptr_t arity, LispCell* arguments) const
{
    // lispCar and lispCdr of nil give nil, so a short list leaves the missing arguments nil;
    // beyond the third, arguments reach the builtin only with arity 16.
    auto* first  = lispCar (arguments);
    auto* second = lispCar (lispCdr (arguments));
    auto* third  = lispCar (lispCdr (lispCdr (arguments)));

    // The magnitude of the arity picks the call; comparing both signs keeps the most
    // negative arity away from std::abs.
    const auto arityIs = [arity] (std::intptr_t magnitude) { return arity == magnitude || arity == -magnitude; };

    // An arity of -2 calls like 2; the sign matters only in lispApply, where it decides whether
    // the arguments are evaluated first.
    if (arityIs (0))   return function (nullptr, nullptr, nullptr);
    if (arityIs (1))   return function (first, nullptr, nullptr);
    if (arityIs (2))   return function (first, second, nullptr);
    if (arityIs (3))   return function (first, second, third);
    // Arity 16 (or -16) passes the whole argument list as the first cell.
    if (arityIs (16))  return function (arguments, nullptr, nullptr);

    return lispIntern ("NOTGOODFUNC");
}

LispCell* LispTruthFunction::operator() (bool flag) const
{
    // Interned once, on the first call.
    static LispCell* const trueCell = lispIntern ("T");
    return flag ? trueCell : nullptr;
}

//==============================================================================
LispCell* lispEval (LispCell* expression)
{
    if (lispIsNumber (expression))
        return expression;

    if (lispIsSymbol (expression))
        return lispLookup (expression);

    // Nil, builtin cells and any other cell that is not a cons all evaluate to nil.
    if (! lispIsCons (expression))
        return nullptr;

    // Where memory for the stack of nested evaluations has run out, the form is not
    // evaluated: the value is (EVAL:ERROR F . A), both as written.
    return withStackRoom ([expression] { return lispApply (lispEval (lispCar (expression)), lispCdr (expression)); },
                          [expression] { return lispCons (lispIntern ("EVAL:ERROR"), expression); });
}

LispCell* lispApply (LispCell* function, LispCell* arguments)
{
    // A builtin with positive arity gets evaluated arguments. One with arity zero or below gets
    // the argument list as written, so it can handle its forms itself.
    if (lispIsBuiltin (function))
    {
        auto* builtin = lispBuiltinFunction (function);
        const auto arity = lispBuiltinArity (function);

        if (builtin == nullptr)
            return lispIntern ("APPLY:NOPTR-IN-CFUNC");

        if (arity > 0)
            arguments = lispEvalList (arguments);

        return lispCallBuiltin (builtin, arity, arguments);
    }

    // An unbound symbol in function position evaluates to nil and ends here.
    if (lispIsNil (function))
        return lispIntern ("EVAL:NO-SUCH-LAM");

    // A cons is taken as a lambda form: its second element is the parameter list and the rest is
    // the body, while the first element is not checked. For the function value (LAMBDA (X) X) with
    // arguments (5), X is bound to 5 and the body gives 5.
    if (lispIsCons (function))
    {
        auto* parameters = lispCar (lispCdr (function));
        auto* body = lispCdr (lispCdr (function));
        // The arguments are evaluated before the environment changes, so they see the caller's
        // bindings.
        auto* values = lispEvalList (arguments);

        const EnvironmentRestorer restorer (lispEnvironment);
        // The new bindings sit on top of the environment current at the call, not the one where
        // the lambda was written, which is what makes scope dynamic.
        lispEnvironment = lispBind (parameters, values, restorer.environment);
        return lispProgn (body);
    }

    // Numbers and symbols in function position give (EVAL:ERROR function . arguments), with the
    // arguments unevaluated.
    return lispCons (lispIntern ("EVAL:ERROR"), lispCons (function, arguments));
}

LispCell* lispEvalList (LispCell* list)
{
    // The elements are evaluated from the last to the first, as a recursion on the rest
    // would; the loop keeps long argument lists off the stack.
    std::vector<LispCell*> elements;

    for (; list != nullptr; list = lispCdr (list))
        elements.push_back (lispCar (list));

    std::vector<LispCell*> values (elements.size());

    for (auto i = elements.size(); i-- > 0;)
        values[i] = lispEval (elements[i]);

    LispCell* result = nullptr;

    // Consing from the back rebuilds the list in its original order: the values 1, 2 and 3 give (1
    // 2 3).
    for (auto i = values.size(); i-- > 0;)
        result = lispCons (values[i], result);

    return result;
}

LispCell* lispEqual (LispCell* a, LispCell* b)
{
    // Pairs still to compare; a cons pushes its cdrs under its cars, so the cars are
    // compared first and the cdrs only when the cars were equal. No recursion: deeply
    // nested lists cannot exhaust the stack.
    std::vector<std::pair<LispCell*, LispCell*>> pending { { a, b } };

    while (! pending.empty())
    {
        const auto [x, y] = pending.back();
        pending.pop_back();

        // Identical cells, including nil with nil, are equal without looking further.
        if (x == y)
            continue;

        if (x == nullptr || y == nullptr || x->kind != y->kind)
            return nullptr;

        switch (x->kind)
        {
            case LispCellKind::CellCons:
                pending.emplace_back (lispCdr (x), lispCdr (y));
                pending.emplace_back (lispCar (x), lispCar (y));
                break;

            case LispCellKind::CellNumber:
                // Numbers compare by value, so two separately made cells holding 3 are equal.
                if (lispNumberValue (x) != lispNumberValue (y))
                    return nullptr;
                break;

            // Symbols and builtins that get this far are different cells, and separately interned
            // symbols have different names, so they are unequal.
            case LispCellKind::None:
            case LispCellKind::CellSymbol:
            case LispCellKind::CellBuiltin:
                return nullptr;
        }
    }

    // Every pending pair matched. For two separately built (1 2) lists, the pairs compared are the
    // cars 1 and 1, then the cdrs, whose cars 2 and 2 and final nils match too.
    return lispTruth (true);
}
