/*
 * Tests the list interpreter's cells, interning, evaluation, application and equality through its
 * public calls. The fixture saves the program-wide binding list before each test, binds REC to a
 * one-argument builtin, and puts the saved list back afterwards, so names a test binds cannot leak
 * into the next. REC appends each number it receives to `seen`, which lets a test read the order
 * in which forms were evaluated. Lists are built with the local helpers. In the case tables, the
 * result of lispEqual is compared against lispTruth (true), because expected values are fresh
 * cells and not the cells the call returns.
 */
#include "interp/ListLisp.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
    // Builds a proper list by consing from the last element back to the first, so { a, b } becomes
    // (a . (b . nil)) in written order; an empty initializer gives nil, which is nullptr.
    LispCell* list (std::initializer_list<LispCell*> elements)
    {
        LispCell* result = nullptr;

        // The iterator starts at end(), which must not be read, so it is decremented before each
        // dereference and the loop stops once it reaches begin().
        for (auto it = elements.end(); it != elements.begin();)
            result = lispCons (*--it, result);

        return result;
    }

    LispCell* num (std::intptr_t value)   { return lispNumber (value); }
    LispCell* sym (const char* name)      { return lispIntern (name); }

    /** Numbers the builtins below have seen, in the order they saw them. */
    std::vector<std::intptr_t> seen;

    // Returns its argument unchanged, so (REC n) evaluates to n and also logs n; an argument that
    // is not a number is logged as 0, as AccessorsAreSafeOnEveryKind shows for lispNumberValue.
    LispCell* record (LispCell* a, LispCell*, LispCell*)       { seen.push_back (lispNumberValue (a)); return a; }
    LispCell* pairUp (LispCell* a, LispCell* b, LispCell*)     { return lispCons (a, b); }
    LispCell* triple (LispCell* a, LispCell* b, LispCell* c)   { return list ({ a, b, c }); }
    LispCell* whole (LispCell* a, LispCell*, LispCell*)        { return a; }
    LispCell* constant (LispCell*, LispCell*, LispCell*)       { return num (42); }
    // ADD_FAILURE reports without stopping the test, so the table can go on to check that these
    // arities give their error value instead of calling the function.
    LispCell* neverCalled (LispCell*, LispCell*, LispCell*)    { ADD_FAILURE() << "called"; return nullptr; }

    /** Binds the test builtins in the program-wide environment and puts it back afterwards. */
    class ListLispTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Saved before REC is bound, so restoring it in TearDown removes REC and every binding
            // the test added.
            saved = lispEnvironment;
            // `seen` is shared by all tests, so it is emptied here to make each test's expected
            // sequence start from nothing.
            seen.clear();
            bind ("REC", lispBuiltin (1, record));
        }

        void TearDown() override
        {
            lispEnvironment = saved;
        }

        static void bind (const char* name, LispCell* value)
        {
            // Makes the new pair the head of the environment; TearDown undoes it by restoring the
            // saved head, not by removing entries.
            lispEnvironment = lispPushBinding (sym (name), value, lispEnvironment);
        }

        LispCell* saved = nullptr;
    };
}

TEST_F (ListLispTest, AtomsEvaluateByKind)
{
    auto* seven = num (7);
    EXPECT_EQ (lispEval (nullptr), nullptr);
    EXPECT_EQ (lispEval (seven), seven);
    // A builtin cell evaluates to nil, not to itself as a number does.
    EXPECT_EQ (lispEval (lispBuiltin (1, record)), nullptr);
    // An unbound symbol evaluates to nil and does not give an error value.
    EXPECT_EQ (lispEval (sym ("UNBOUND-HERE")), nullptr);

    bind ("X", seven);
    EXPECT_EQ (lispEval (sym ("X")), seven);
}

TEST_F (ListLispTest, InterningComparesTextAndKeepsIdentity)
{
    // A writable array with the same text as the literal below, so the equality shows that
    // interning compares characters, not addresses.
    char copy[] = "EVAL:ERROR";
    EXPECT_EQ (sym ("SAME"), sym ("SAME"));
    EXPECT_EQ (sym (copy), sym ("EVAL:ERROR"));
    EXPECT_NE (sym ("SAME"), sym ("OTHER"));
    // A null name interns to the same symbol as the empty name.
    EXPECT_EQ (lispIntern (nullptr), sym (""));
    EXPECT_STREQ (sym ("SAME")->first.name, "SAME");
}

TEST_F (ListLispTest, AccessorsAreSafeOnEveryKind)
{
    auto* pair = lispCons (num (1), num (2));
    auto* symbol = sym ("S");
    auto* builtin = lispBuiltin (-3, record);

    EXPECT_EQ (lispNumberValue (lispCar (pair)), 1);
    EXPECT_EQ (lispNumberValue (lispCdr (pair)), 2);

    // Only a cons has parts: car and cdr give nil for nil, numbers, symbols and builtins alike.
    for (auto* cell : { static_cast<LispCell*> (nullptr), num (5), symbol, builtin })
    {
        EXPECT_EQ (lispCar (cell), nullptr);
        EXPECT_EQ (lispCdr (cell), nullptr);
    }

    EXPECT_EQ (lispCellType (nullptr), LispCellKind::None);
    EXPECT_EQ (lispCellType (pair), LispCellKind::CellCons);
    EXPECT_EQ (lispCellType (symbol), LispCellKind::CellSymbol);
    EXPECT_TRUE (lispIsBuiltin (builtin) && ! lispIsBuiltin (nullptr) && ! lispIsCons (nullptr));
    EXPECT_TRUE (lispIsNil (nullptr) && ! lispIsNil (pair));
    EXPECT_EQ (lispBuiltinArity (builtin), -3);
    EXPECT_EQ (lispBuiltinFunction (builtin), &record);
    // Asking a non-builtin for its arity gives 0, and asking a non-number for its value gives 0,
    // rather than failing.
    EXPECT_EQ (lispBuiltinArity (symbol), 0);
    EXPECT_EQ (lispBuiltinFunction (pair), nullptr);
    EXPECT_EQ (lispNumberValue (symbol), 0);
}

TEST_F (ListLispTest, LambdaEvaluatesArgumentsLastFirstBindsAndRestores)
{
    auto* lambda = list ({ sym ("L"), list ({ sym ("X"), sym ("Y") }),
                           list ({ sym ("REC"), sym ("X") }),
                           list ({ sym ("REC"), sym ("Y") }) });
    auto* arguments = list ({ list ({ sym ("REC"), num (1) }),
                              list ({ sym ("REC"), num (2) }),
                              list ({ sym ("REC"), num (3) }) });
    const auto* before = lispEnvironment;

    // Trace: the arguments are evaluated last first, logging 3, 2, 1; X is bound to 1 and Y to 2;
    // the body then logs 1 and 2 and returns its last value, 2; afterwards the environment head
    // equals the one saved before the call.
    auto* result = lispApply (lambda, arguments);

    EXPECT_EQ (lispNumberValue (result), 2);
    EXPECT_EQ (seen, (std::vector<std::intptr_t> { 3, 2, 1, 1, 2 }));
    EXPECT_EQ (lispEnvironment, before);
}

TEST_F (ListLispTest, LambdaBindingEdges)
{
    struct Case { const char* what; LispCell* parameters; LispCell* body; LispCell* arguments; LispCell* expected; };

    const Case cases[] = {
        { "repeated name: the later wins", list ({ sym ("X"), sym ("X") }), list ({ sym ("X") }), list ({ num (1), num (2) }), num (2) },
        { "missing argument is nil",       list ({ sym ("X"), sym ("Y") }), list ({ sym ("Y") }), list ({ num (1) }),         nullptr },
        { "empty body gives nil",          list ({ sym ("X") }),            nullptr,               list ({ num (1) }),         nullptr },
        { "last body value",               nullptr,                          list ({ num (8), num (9) }), nullptr,            num (9) },
    };

    for (const auto& c : cases)
    {
        // A lambda is the list (L parameters . body); the head symbol L marks it as a lambda.
        auto* lambda = lispCons (sym ("L"), lispCons (c.parameters, c.body));
        EXPECT_EQ (lispEqual (lispApply (lambda, c.arguments), c.expected), lispTruth (true)) << c.what;
    }
}

TEST_F (ListLispTest, LambdaThroughAVariableUsesDynamicScope)
{
    // (F) reads Z from the caller's binding, not from where F was built.
    bind ("F", list ({ sym ("L"), nullptr, sym ("Z") }));
    // G binds Z to 5 and then calls F, so F's body reads G's binding of Z; called directly, F
    // finds no Z and gives nil.
    bind ("G", list ({ sym ("L"), list ({ sym ("Z") }), list ({ sym ("F") }) }));

    EXPECT_EQ (lispNumberValue (lispEval (list ({ sym ("G"), num (5) }))), 5);
    EXPECT_EQ (lispEval (list ({ sym ("F") })), nullptr);
}

TEST_F (ListLispTest, BuiltinsAreCalledByArity)
{
    bind ("A", num (10));
    bind ("B", num (20));
    // C is left unbound, so in evaluated cases it becomes nil; that is the trailing nil in the
    // arity-16 case.
    auto* args = list ({ sym ("A"), sym ("B"), sym ("C") });

    struct Case { const char* what; std::intptr_t arity; LispBuiltinFunction function; LispCell* arguments; LispCell* expected; };

    // The sign of the arity chooses evaluated (positive) or as-written (negative) arguments;
    // magnitudes 0 to 3 pass that many arguments, padding with nil, and 16 passes the whole list
    // as the first argument. An arity such as 5 or INTPTR_MIN yields the symbol NOTGOODFUNC, and a
    // null function yields APPLY:NOPTR-IN-CFUNC.
    const Case cases[] = {
        { "-2: first two as written",        -2, pairUp,    args,                   lispCons (sym ("A"), sym ("B")) },
        { "2: first two evaluated",           2, pairUp,    args,                   lispCons (num (10), num (20)) },
        { "16: the whole evaluated list",    16, whole,     args,                   list ({ num (10), num (20), nullptr }) },
        { "-16: the whole list as written", -16, whole,     args,                   args },
        { "3 with one argument: nil pads",    3, triple,    list ({ sym ("A") }),   list ({ num (10), nullptr, nullptr }) },
        { "0: called with nothing",           0, constant,  args,                   num (42) },
        { "5: never called",                  5, neverCalled, args,                 sym ("NOTGOODFUNC") },
        { "most negative arity",  INTPTR_MIN, neverCalled, args,                    sym ("NOTGOODFUNC") },
        { "no function",                      1, nullptr,   args,                   sym ("APPLY:NOPTR-IN-CFUNC") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lispEqual (lispApply (lispBuiltin (c.arity, c.function), c.arguments), c.expected), lispTruth (true)) << c.what;
}

TEST_F (ListLispTest, FailuresAreValues)
{
    auto* arguments = list ({ sym ("A"), sym ("B") });

    // A call whose head names no binding yields the symbol EVAL:NO-SUCH-LAM instead of stopping.
    EXPECT_EQ (lispEval (list ({ sym ("NO-SUCH-FUNCTION") })), sym ("EVAL:NO-SUCH-LAM"));

    for (auto* function : { num (7), sym ("S") })
    {
        // Applying something that is neither a lambda nor a builtin returns (EVAL:ERROR function .
        // arguments), holding the same cells that were passed in.
        auto* result = lispApply (function, arguments);
        EXPECT_EQ (lispCar (result), sym ("EVAL:ERROR"));
        EXPECT_EQ (lispCar (lispCdr (result)), function);
        EXPECT_EQ (lispCdr (lispCdr (result)), arguments);
    }
}

TEST_F (ListLispTest, DeepNestingEvaluates)
{
    bind ("ID", lispBuiltin (1, whole));
    auto* expression = num (7);

    // Builds (ID (ID ... 7)) 50000 levels deep; ID is a builtin with arity 1 that returns its
    // evaluated argument, so the whole form evaluates to 7.
    for (int i = 0; i < 50000; ++i)
        expression = list ({ sym ("ID"), expression });

    EXPECT_EQ (lispNumberValue (lispEval (expression)), 7);
}

TEST_F (ListLispTest, RunawayRecursionGivesTheFormItCouldNotEvaluateAndRestores)
{
    // (F) applies F, whose body is (F) again.
    auto* call = list ({ sym ("F") });
    bind ("F", list ({ sym ("L"), nullptr, call }));
    const auto* before = lispEnvironment;

    // F's body is the very form being evaluated, so evaluation never bottoms out; the expected
    // result is (EVAL:ERROR . call), and the binding list must be back to what it was before the
    // call.
    auto* result = lispEval (call);

    EXPECT_EQ (lispCar (result), sym ("EVAL:ERROR"));
    EXPECT_EQ (lispCdr (result), call);
    EXPECT_EQ (lispEnvironment, before);
}

TEST_F (ListLispTest, Equality)
{
    auto* s = sym ("S");
    auto* b = lispBuiltin (1, record);

    struct Case { const char* what; LispCell* a; LispCell* b; bool equal; };

    // Numbers and lists compare by value and shape, symbols by identity, and builtins are unequal
    // even when they have the same arity and function; each case is also checked with its
    // arguments swapped.
    const Case cases[] = {
        { "distinct numbers 3",      num (3), num (3), true },
        { "numbers 3 and 4",         num (3), num (4), false },
        { "(1 (2)) built twice",     list ({ num (1), list ({ num (2) }) }), list ({ num (1), list ({ num (2) }) }), true },
        { "(1 2) and (1 3)",         list ({ num (1), num (2) }), list ({ num (1), num (3) }), false },
        { "(1 2) and (1 2 3)",       list ({ num (1), num (2) }), list ({ num (1), num (2), num (3) }), false },
        { "symbol with itself",      s, s, true },
        { "two symbols",             s, sym ("T2"), false },
        { "nil and nil",             nullptr, nullptr, true },
        { "nil and a cons",          nullptr, list ({ nullptr }), false },
        { "number and symbol",       num (0), s, false },
        { "two distinct builtins",   b, lispBuiltin (1, record), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (lispEqual (c.a, c.b) != nullptr, c.equal) << c.what;
        EXPECT_EQ (lispEqual (c.b, c.a) != nullptr, c.equal) << c.what << " (swapped)";
    }
}

TEST_F (ListLispTest, LongAndDeepStructuresStayOffTheStack)
{
    constexpr int size = 200000;
    LispCell* longA = nullptr;
    LispCell* longB = nullptr;
    LispCell* deepA = nullptr;
    LispCell* deepB = nullptr;

    // Each pass adds one element to the long lists and one level to the deep ones, so both shapes
    // reach 200000 cells.
    for (int i = 0; i < size; ++i)
    {
        longA = lispCons (num (i), longA);
        longB = lispCons (num (i), longB);
        deepA = lispCons (deepA, nullptr);
        deepB = lispCons (deepB, nullptr);
    }

    EXPECT_NE (lispEqual (longA, longB), nullptr);
    EXPECT_NE (lispEqual (deepA, deepB), nullptr);
    // Every element of longA is a number, which evaluates to itself, so evaluating the list
    // element by element must give a list equal to longA.
    EXPECT_NE (lispEqual (lispEvalList (longA), longA), nullptr);
}

TEST (ListLispConstants, NilRecord)
{
    // NilRecord's fields are pinned at these values; lispTruth gives a non-nil cell for true and
    // nil for false.
    EXPECT_EQ (NilRecord.marker, -1);
    EXPECT_STREQ (NilRecord.name, "NIL");
    EXPECT_EQ (NilRecord.code, 9);
    EXPECT_NE (lispTruth (true), nullptr);
    EXPECT_EQ (lispTruth (false), nullptr);
}
