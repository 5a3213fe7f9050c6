#pragma once

#include <cstdint>

/*  A minimal Lisp evaluator on heap cells: symbols, numbers, conses and builtins.

    nil is the null cell pointer (empty list, false, failed search). Symbols are interned
    in one program-wide list and compare by identity. The program-wide environment is an
    association list with dynamic scope. Failures come back as interned error symbols:
    "APPLY:NOPTR-IN-CFUNC", "EVAL:NO-SUCH-LAM", "EVAL:ERROR" and "NOTGOODFUNC".
    Evaluation nests as deep as a large stack of its own allows (StackRoom.h); a form
    left unevaluated because that memory has run out gives (EVAL:ERROR F . A) as written.

    Cells are never released while the program runs: they belong to a program-wide pool
    that is emptied when the process exits. One thread at a time.
*/

/** The kind word of a cell; nil has no kind (lispCellType gives None for it). */
enum class LispCellKind : std::int32_t
{
    None        = 0,
    CellCons    = 1,
    CellSymbol  = 2,
    CellNumber  = 3,
    CellBuiltin = 4
};

struct LispCell;

/** A builtin's function. It always receives three cells: for arity 0 all are nil, for
    arity 1 to 3 the arguments (nil where the list is shorter), for arity 16 the whole
    argument list as the first and nil for the others. */
using LispBuiltinFunction = LispCell* (*) (LispCell*, LispCell*, LispCell*);

/** One value of the interpreter: three words, the kind and two payload words. */
struct LispCell
{
    /** The first payload word; which member is live depends on the kind. */
    union FirstWord
    {
        LispCell* car;          // cons
        const char* name;       // symbol: not copied, owned by whoever interned it
        std::intptr_t value;    // number, and a builtin's arity
    };

    LispCellKind kind = LispCellKind::None;
    FirstWord first {};
    LispCell* second = nullptr; // cons: the cdr; symbol: the next symbol of the symbol list
};

/** A builtin cell: a cell with a fourth word, the function (null for none). */
struct LispBuiltinCell final : LispCell
{
    LispBuiltinFunction function = nullptr;
};

/** A program-wide constant record kept beside the interpreters' constants; nothing reads it. */
struct LispNilRecord final
{
    std::int32_t marker;
    const char* name;
    std::int32_t code;
};

extern const LispNilRecord NilRecord;

/** The program-wide environment: an association list of (symbol . value) pairs, newest
    first. Embedding code makes lasting bindings by pushing pairs onto it. */
extern LispCell* lispEnvironment;

//==============================================================================
// The primitives: stateless program-wide callable objects.

struct LispInternFunction final    { LispCell* operator() (const char* name) const; };
struct LispConsFunction final      { LispCell* operator() (LispCell* car, LispCell* cdr) const; };
struct LispNumberFunction final    { LispCell* operator() (std::intptr_t value) const; };
struct LispBuiltinFunctionMaker final { LispCell* operator() (std::intptr_t arity, LispBuiltinFunction function) const; };
struct LispCarFunction final       { LispCell* operator() (const LispCell* cell) const noexcept; };
struct LispCdrFunction final       { LispCell* operator() (const LispCell* cell) const noexcept; };
struct LispNumberValueFunction final  { std::intptr_t operator() (const LispCell* cell) const noexcept; };
struct LispBuiltinArityFunction final { std::intptr_t operator() (const LispCell* cell) const noexcept; };
struct LispBuiltinFunctionOf final { LispBuiltinFunction operator() (const LispCell* cell) const noexcept; };
struct LispCellTypeFunction final  { LispCellKind operator() (const LispCell* cell) const noexcept; };

/** A kind test; false for nil. */
template <LispCellKind kind>
struct LispKindTest final
{
    bool operator() (const LispCell* cell) const noexcept  { return cell != nullptr && cell->kind == kind; }
};

struct LispIsNilFunction final     { bool operator() (const LispCell* cell) const noexcept { return cell == nullptr; } };
struct LispPrognFunction final     { LispCell* operator() (LispCell* body) const; };
struct LispLookupFunction final    { LispCell* operator() (const LispCell* symbol) const noexcept; };
struct LispAssocFunction final     { LispCell* operator() (const LispCell* key, LispCell* alist) const noexcept; };
struct LispPushBindingFunction final { LispCell* operator() (LispCell* symbol, LispCell* value, LispCell* environment) const; };
struct LispBindFunction final      { LispCell* operator() (LispCell* parameters, LispCell* arguments, LispCell* environment) const; };
struct LispCallBuiltinFunction final { LispCell* operator() (LispBuiltinFunction function, std::intptr_t arity, LispCell* arguments) const; };
struct LispTruthFunction final     { LispCell* operator() (bool flag) const; };

/** The symbol cell of a name, made on first use (the text is kept, not copied; a null
    name counts as the empty text). */
inline constexpr LispInternFunction lispIntern {};
/** A new cons cell. */
inline constexpr LispConsFunction lispCons {};
/** A new number cell. */
inline constexpr LispNumberFunction lispNumber {};
/** A new builtin cell of the given arity and function (null: no function). */
inline constexpr LispBuiltinFunctionMaker lispBuiltin {};
/** The car / cdr of a cons; nil for nil and for any cell that is not a cons. */
inline constexpr LispCarFunction lispCar {};
inline constexpr LispCdrFunction lispCdr {};
/** A number's value (0 for any other cell). */
inline constexpr LispNumberValueFunction lispNumberValue {};
/** A builtin's arity / function (0 / null for any other cell). */
inline constexpr LispBuiltinArityFunction lispBuiltinArity {};
inline constexpr LispBuiltinFunctionOf lispBuiltinFunction {};
/** A cell's kind; None for nil. */
inline constexpr LispCellTypeFunction lispCellType {};
inline constexpr LispKindTest<LispCellKind::CellCons> lispIsCons {};
inline constexpr LispKindTest<LispCellKind::CellSymbol> lispIsSymbol {};
inline constexpr LispKindTest<LispCellKind::CellNumber> lispIsNumber {};
inline constexpr LispKindTest<LispCellKind::CellBuiltin> lispIsBuiltin {};
inline constexpr LispIsNilFunction lispIsNil {};
/** The value of the last expression of a body; nil for an empty body. */
inline constexpr LispPrognFunction lispProgn {};
/** A symbol's value in the environment; nil when unbound. */
inline constexpr LispLookupFunction lispLookup {};
/** The first pair of an association list whose car is the key (identity), or nil. */
inline constexpr LispAssocFunction lispAssoc {};
/** The environment with (symbol . value) in front. */
inline constexpr LispPushBindingFunction lispPushBinding {};
/** The environment extended by one pair per parameter; missing arguments are nil. */
inline constexpr LispBindFunction lispBind {};
/** Calls a builtin by its arity; "NOTGOODFUNC" for an arity it cannot call. */
inline constexpr LispCallBuiltinFunction lispCallBuiltin {};
/** The true cell (the symbol T) for true, nil for false. */
inline constexpr LispTruthFunction lispTruth {};

//==============================================================================
/** The value of an expression. */
LispCell* lispEval (LispCell* expression);

/** Applies a function value to an argument list as written. */
LispCell* lispApply (LispCell* function, LispCell* arguments);

/** A new list of the values of a list's elements, evaluated from the last to the first. */
LispCell* lispEvalList (LispCell* list);

/** Structural equality: the true cell or nil. */
LispCell* lispEqual (LispCell* a, LispCell* b);
