/*
 * Tests the Scheme reader, evaluator and printer through their printed results. Most cases
 * evaluate a text in a new global environment by way of evaluateCatchingStops, so a stop comes
 * back as "stop: " plus its line and does not end the process. The tables pin the dialect's
 * outcomes: 32-bit integers, truth and list rules, lambda binding, and how partial or malformed
 * texts are read. Other tests reach into SchemeEnvironment and SchemeCell directly. The death
 * tests run without the throwing handler, so the default stop writes its line to standard output
 * and exits with code 1.
 */
#include "interp/Scheme.h"
#include "SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace
{
    struct TextCase
    {
        const char* text;
        const char* expected;
    };

    // Lets GoogleTest name a failing case by its source text.
    void PrintTo (const TextCase& c, std::ostream* os)   { *os << c.text; }

    /** Evaluates one expression in a fresh global environment; the printed value, or
        "stop: " and the stop line. */
    std::string evaluate (const std::string& text)
    {
        // A new environment per call, so a define in one case cannot be seen by another.
        SchemeEnvironment global;
        schemeAddGlobals (global);
        return evaluateCatchingStops (text, global);
    }

    //==============================================================================
    class SchemeEvaluation : public ::testing::TestWithParam<TextCase> {};

    TEST_P (SchemeEvaluation, PrintsExpectedValue)
    {
        EXPECT_EQ (evaluate (GetParam().text), GetParam().expected);
    }

    // Results wrap at 32 bits ((+ 2147483647 1) gives -2147483648), while literals out of range
    // are clamped. Division truncates toward zero, and division by zero gives 0. A number token
    // keeps only its leading digits ("12abc" is 12, "1.5" is 1). The quoted symbol +5 still adds
    // as 5, while a symbol such as a, or a list, counts as 0. A single operand is returned as it
    // is, so (- 5) is 5.
    INSTANTIATE_TEST_SUITE_P (Arithmetic, SchemeEvaluation, ::testing::Values (
        TextCase { "(+ 1 (* 2 3))", "7" },
        TextCase { "(- 10 3 2)", "5" },
        TextCase { "(- 5)", "5" },
        TextCase { "(*)", "1" },
        TextCase { "(+)", "0" },
        TextCase { "(/ 7 2)", "3" },
        TextCase { "(/ -7 2)", "-3" },
        TextCase { "(/ 100 5 2)", "10" },
        TextCase { "(/ 5 0)", "0" },
        TextCase { "(/ -2147483648 -1)", "-2147483648" },
        TextCase { "(/ 7 -1)", "-7" },
        TextCase { "(+ 2147483647 1)", "-2147483648" },
        TextCase { "(- -2147483648 1)", "2147483647" },
        TextCase { "(- 0 -2147483648)", "-2147483648" },
        TextCase { "(* 65536 65536)", "0" },
        TextCase { "(* -1 -2147483648)", "-2147483648" },
        TextCase { "(+ 99999999999 0)", "2147483647" },
        TextCase { "(+ -99999999999 0)", "-2147483648" },
        TextCase { "(+ 12abc 1)", "13" },
        TextCase { "(+ 1.5 1)", "2" },
        TextCase { "(+ (quote +5) 1)", "6" },
        TextCase { "(+ (quote a) 1)", "1" },
        TextCase { "(+ (list 4) 1)", "1" }));

    // The first operand is compared with each of the others: (< 1 3 2) is true because 1 < 3 and 1
    // < 2, and (> 5 1 6) is false because 5 is not above 6. With one operand or none the result is
    // true.
    INSTANTIATE_TEST_SUITE_P (Comparisons, SchemeEvaluation, ::testing::Values (
        TextCase { "(< 1 3 2)", "#t" },
        TextCase { "(< 2 1)", "#f" },
        TextCase { "(<= 2 2)", "#t" },
        TextCase { "(<= 3 2)", "#f" },
        TextCase { "(> 5 1 3)", "#t" },
        TextCase { "(> 5 1 6)", "#f" },
        TextCase { "(> 5)", "#t" },
        TextCase { "(>)", "#t" }));

    // Only #f is false: nil and () are true. An if with no else branch and a false test gives nil,
    // and a missing form or value also gives nil. A second define of a name replaces the first.
    INSTANTIATE_TEST_SUITE_P (SpecialForms, SchemeEvaluation, ::testing::Values (
        TextCase { "(if #f 1)", "nil" },
        TextCase { "(if nil 1 2)", "1" },
        TextCase { "(if (quote ()) 1 2)", "1" },
        TextCase { "(if (quote #f) 1 2)", "2" },
        TextCase { "(if (< 2 1) 1 2)", "2" },
        TextCase { "(if #t 1)", "1" },
        TextCase { "(if)", "nil" },
        TextCase { "(if #t)", "nil" },
        TextCase { "(quote (a (b) c))", "(a (b) c)" },
        TextCase { "(quote)", "nil" },
        TextCase { "(begin 1 2 3)", "3" },
        TextCase { "(begin (define x 2) (set! x (+ x 1)) x)", "3" },
        TextCase { "(begin (define x 2) (define x 5) x)", "5" },
        TextCase { "(define)", "nil" },
        TextCase { "(begin (define x) x)", "nil" },
        TextCase { "(lambda (x) x)", "<Lambda>" },
        TextCase { "+", "<Proc>" },
        TextCase { "()", "nil" },
        TextCase { "42", "42" }));

    // cons keeps its second argument only if it is a list, so (cons 1 2) is (1); append joins only
    // its first two lists; null? is true for anything but a non-empty list, and length is 0 for a
    // non-list.
    INSTANTIATE_TEST_SUITE_P (Lists, SchemeEvaluation, ::testing::Values (
        TextCase { "(cons 1 (list 2 3))", "(1 2 3)" },
        TextCase { "(cons 1 2)", "(1)" },
        TextCase { "(cons)", "(())" },
        TextCase { "(cdr (list 1))", "nil" },
        TextCase { "(cdr (list 1 2 3))", "(2 3)" },
        TextCase { "(cdr)", "nil" },
        TextCase { "(car (list 1 2))", "1" },
        TextCase { "(car (list))", "nil" },
        TextCase { "(car)", "nil" },
        TextCase { "(car 5)", "nil" },
        TextCase { "(length (quote (a b c)))", "3" },
        TextCase { "(length 5)", "0" },
        TextCase { "(length)", "0" },
        TextCase { "(null? 5)", "#t" },
        TextCase { "(null? (list))", "#t" },
        TextCase { "(null? (list 1))", "#f" },
        TextCase { "(null?)", "#t" },
        TextCase { "(append (list 1) (list 2 3) (list 4))", "(1 2 3)" },
        TextCase { "(append)", "()" },
        TextCase { "(list)", "()" },
        TextCase { "(list 1 (list 2) (quote a))", "(1 (2) a)" }));

    // A returned lambda keeps the bindings it was made in, so add5 sees n = 5, and f sees the
    // global n = 1 rather than g's parameter. Extra arguments are ignored and missing ones are
    // nil. A repeated parameter takes the later value. Only the first body form is evaluated, so
    // ((lambda (x) x 9) 1) is 1.
    INSTANTIATE_TEST_SUITE_P (Lambdas, SchemeEvaluation, ::testing::Values (
        TextCase { "(begin (define sq (lambda (x) (* x x))) (sq 5))", "25" },
        TextCase { "(begin (define make (lambda (n) (lambda (x) (+ x n)))) (define add5 (make 5)) (add5 3))", "8" },
        TextCase { "(begin (define n 1) (define f (lambda () n)) (define g (lambda (n) (f))) (g 2))", "1" },
        TextCase { "(begin (define count (lambda (n) (if (< n 1) 0 (+ 1 (count (- n 1)))))) (count 300))", "300" },
        TextCase { "(begin (define count (lambda (n) (if (< n 1) 0 (+ 1 (count (- n 1)))))) (count 10000))", "10000" },
        TextCase { "(begin (define fib (lambda (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))) (fib 15))", "610" },
        TextCase { "(begin (define x 1) (define f (lambda () (set! x 7))) (f) x)", "7" },
        TextCase { "((lambda (x y) y) 1)", "nil" },
        TextCase { "((lambda (x) x) 1 2)", "1" },
        TextCase { "((lambda (x x) x) 1 2)", "2" },
        TextCase { "((lambda (x)) 1)", "nil" },
        TextCase { "((lambda))", "nil" },
        TextCase { "((lambda x 3) 1)", "3" },
        TextCase { "((lambda (x) x 9) 1)", "1" },
        TextCase { "(cdr (lambda (x) x))", "<Lambda>" }));

    // An empty text reads as the empty symbol, and an empty begin is looked up as a symbol, so
    // both stop as unbound. A recursion with no base case stops with "nesting too deep".
    INSTANTIATE_TEST_SUITE_P (Stops, SchemeEvaluation, ::testing::Values (
        TextCase { "(foo 1)", "stop: unbound symbol 'foo'" },
        TextCase { "(1 2)", "stop: not a function" },
        TextCase { "((quote x))", "stop: not a function" },
        TextCase { "(begin)", "stop: unbound symbol 'begin'" },
        TextCase { "(set! y 1)", "stop: unbound symbol 'y'" },
        TextCase { "", "stop: unbound symbol ''" },
        TextCase { ")", "stop: unbound symbol ')'" },
        TextCase { "(begin (define f (lambda (n) (+ 1 (f n)))) (f 1))", "stop: nesting too deep" }));

    TEST (SchemeEvaluation, BranchOfMissingElseIsTheSymbolNil)
    {
        // Without the globals, the missing else branch's nil is a symbol that has to be looked up,
        // so it stops as unbound.
        SchemeEnvironment bare;
        EXPECT_EQ (evaluateCatchingStops ("(if (quote #f) 1)", bare), "stop: unbound symbol 'nil'");
    }

    TEST (SchemeEvaluation, DefineStoresInTheGivenEnvironmentAndSetFindsTheOuter)
    {
        SchemeEnvironment global;
        schemeAddGlobals (global);
        SchemeEnvironment inner (&global);

        // define binds in the environment it is evaluated in. set! changes the binding in the
        // nearest environment that has the name, so inner never gets its own a.
        EXPECT_EQ (evaluateCatchingStops ("(define a 1)", global), "1");
        EXPECT_EQ (evaluateCatchingStops ("(define b 2)", inner), "2");
        EXPECT_EQ (evaluateCatchingStops ("(set! a 3)", inner), "3");

        EXPECT_EQ (global.bindings.count ("b"), 0u);
        EXPECT_EQ (inner.bindings.count ("a"), 0u);
        EXPECT_EQ (global["a"].text, "3");
        EXPECT_EQ (inner.find ("a"), &global);
    }

    TEST (SchemeEvaluation, NullEnvironmentIsAnEmptyOne)
    {
        // A null environment acts as an empty one; these forms need no lookups.
        EXPECT_EQ (schemeToString (schemeEval (schemeRead ("(quote (a))"), nullptr)), "(a)");
        EXPECT_EQ (schemeToString (schemeEval (schemeRead ("(lambda (x) x)"), nullptr)), "<Lambda>");
    }

    TEST (SchemeEvaluation, GlobalsAreBoundInOrderWithConstants)
    {
        SchemeEnvironment global;
        schemeAddGlobals (global);

        // schemeAddGlobals binds 17 names; nil, #f and #t are symbol cells whose text is their own
        // name.
        EXPECT_EQ (global.bindings.size(), 17u);
        EXPECT_EQ (global["nil"].text, "nil");
        EXPECT_EQ (global["#f"].text, "#f");
        EXPECT_EQ (global["#t"].text, "#t");
        EXPECT_EQ (global["<="].kind, SchemeKind::Proc);
        EXPECT_EQ (global["<="].proc, &schemeLessEqual);
        EXPECT_EQ (schemeFalse.kind, SchemeKind::Symbol);
    }

    //==============================================================================
    class SchemeReading : public ::testing::TestWithParam<TextCase> {};

    TEST_P (SchemeReading, ReadsAndPrints)
    {
        EXPECT_EQ (schemeToString (schemeRead (GetParam().text)), GetParam().expected);
    }

    // The reader closes any lists left open at the end of the text. It reads only the first
    // expression and drops what follows, and a lone ')' reads as a symbol.
    INSTANTIATE_TEST_SUITE_P (Texts, SchemeReading, ::testing::Values (
        TextCase { "", "" },
        TextCase { "   ", "" },
        TextCase { "(a b", "(a b)" },
        TextCase { "(a (b", "(a (b))" },
        TextCase { "(a ", "(a )" },
        TextCase { "(", "()" },
        TextCase { ")", ")" },
        TextCase { "(a b) c", "(a b)" },
        TextCase { "(a b)   ", "(a b)" },
        TextCase { "((a)(b))", "((a) (b))" },
        TextCase { "  ( a   b )", "(a b)" },
        TextCase { "12abc", "12abc" }));

    TEST (SchemeReading, AtomKinds)
    {
        // A token is a number if it starts with a digit, or with '-' followed by a digit; "+5", a
        // lone "-" and "-x" are symbols.
        const std::pair<const char*, SchemeKind> cases[] = {
            { "12abc", SchemeKind::Number }, { "1.5", SchemeKind::Number }, { "-5", SchemeKind::Number },
            { "0", SchemeKind::Number },     { "+5", SchemeKind::Symbol },  { "-", SchemeKind::Symbol },
            { "-x", SchemeKind::Symbol },    { "", SchemeKind::Symbol },    { "#t", SchemeKind::Symbol },
        };

        for (const auto& [token, kind] : cases)
        {
            const auto cell = schemeAtom (token);
            EXPECT_EQ (cell.kind, kind) << token;
            EXPECT_EQ (cell.text, token);
        }

        EXPECT_EQ (schemeRead ("(a)").kind, SchemeKind::List);
    }

    TEST (SchemeReading, TokensSplitOnSpaceAndParenthesesOnly)
    {
        using Tokens = std::list<std::string>;

        // Only spaces and parentheses split tokens, so tabs and newlines stay inside a token; text
        // ending in spaces leaves one empty token, and text that is all spaces gives just that
        // empty token.
        EXPECT_EQ (schemeTokenize ("(+ 1\t2)"), (Tokens { "(", "+", "1\t2", ")" }));
        EXPECT_EQ (schemeTokenize ("a\nb"), (Tokens { "a\nb" }));
        EXPECT_EQ (schemeTokenize ("(a)b c "), (Tokens { "(", "a", ")", "b", "c", "" }));
        EXPECT_EQ (schemeTokenize (""), Tokens {});
        EXPECT_EQ (schemeTokenize ("  "), (Tokens { "" }));

        Tokens tokens { "(", "a", ")", "b" };
        // schemeReadFrom removes the tokens it reads from the front of the list and leaves the
        // rest.
        EXPECT_EQ (schemeToString (schemeReadFrom (tokens)), "(a)");
        EXPECT_EQ (tokens, (Tokens { "b" }));
    }

    TEST (SchemeValues, DeepListsAreReadCopiedPrintedAndReleased)
    {
        constexpr std::size_t depth = 600000;
        const auto nested = std::string (depth, '(') + std::string (depth, ')');

        // 600000 unclosed parentheses are read as nested lists closed at the end, printing as the
        // balanced text.
        EXPECT_EQ (schemeToString (schemeRead (std::string (depth, '('))).size(), nested.size());

        // The same depth is quoted, bound with define and read back through the variable, and must
        // print unchanged.
        const auto printed = evaluate ("(begin (define v (quote " + nested + ")) v)");
        EXPECT_EQ (printed.size(), nested.size());
        EXPECT_TRUE (printed == nested);
    }

    TEST (SchemePrinting, PrintsByKind)
    {
        SchemeCell list (SchemeKind::List);
        list.list = { SchemeCell (SchemeKind::Symbol, "a"), SchemeCell (SchemeKind::Symbol, "") };

        EXPECT_EQ (schemeToString (list), "(a )");
        EXPECT_EQ (schemeToString (SchemeCell (SchemeKind::List)), "()");
        EXPECT_EQ (schemeToString (SchemeCell (schemeAdd)), "<Proc>");
        EXPECT_EQ (schemeToString (SchemeCell (SchemeKind::Lambda, "x")), "<Lambda>");
        EXPECT_EQ (schemeToString (SchemeCell (SchemeKind::Number, "-12")), "-12");
        EXPECT_EQ (schemeNumberToString (-2147483647 - 1), "-2147483648");
        // schemeIsDigit accepts only the ASCII digits; byte 0xb2 is not one.
        EXPECT_TRUE (schemeIsDigit ('0') && schemeIsDigit ('9') && ! schemeIsDigit ('a') && ! schemeIsDigit ('\xb2'));
    }

    //==============================================================================
    /** Runs a text with the default stop, standard output sent to standard error where
        the death test sees it. */
    void evaluateWithOutputOnStderr (const char* text)
    {
        // Pending output is flushed to the real standard output before the descriptor is replaced,
        // so the stream the death test checks holds only the stop line.
        std::cout.flush();
        std::fflush (stdout);
        ::dup2 (STDERR_FILENO, STDOUT_FILENO);

        SchemeEnvironment global;
        schemeAddGlobals (global);
        schemeEval (schemeRead (text), &global);
    }

    TEST (SchemeStopsDeathTest, WriteTheLineToStandardOutputAndExitWithOne)
    {
        const TextCase cases[] = {
            { "(foo 1)", "unbound symbol 'foo'\n" },
            { "(1 2)", "not a function\n" },
            { "(begin (define f (lambda (n) (f n))) (f 1))", "nesting too deep\n" },
        };

        for (const auto& c : cases)
            EXPECT_EXIT (evaluateWithOutputOnStderr (c.text), ::testing::ExitedWithCode (1), ::testing::Eq (std::string (c.expected))) << c.text;
    }
}
