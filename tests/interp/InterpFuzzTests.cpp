// Random and mutated inputs for the Scheme reader and evaluator and for the regular-expression
// compiler and matcher: none may crash, and the results must be consistent. Fixed seeds and
// bounded counts keep the run short and repeatable.

#include "interp/Regex.h"
#include "interp/Scheme.h"
#include "SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    using Random = std::mt19937;

    std::size_t pick (Random& random, std::size_t count)
    {
        return std::uniform_int_distribution<std::size_t> (0, count - 1) (random);
    }

    /** Text made of pieces drawn from a vocabulary. */
    std::string randomText (Random& random, const std::vector<std::string>& vocabulary, std::size_t maxPieces)
    {
        std::string text;
        const auto pieces = pick (random, maxPieces + 1);

        for (std::size_t i = 0; i < pieces; ++i)
            text += vocabulary[pick (random, vocabulary.size())];

        return text;
    }

    /** Now and then one piece repeated thousands of times, to nest deeply. */
    std::string longRun (Random& random, const std::vector<std::string>& vocabulary)
    {
        std::string text;
        const auto& piece = vocabulary[pick (random, vocabulary.size())];

        for (auto count = 1000 + pick (random, 5000); count > 0; --count)
            text += piece;

        return text;
    }

    /** A seed text with a few bytes inserted, deleted or replaced. */
    std::string mutate (Random& random, std::string text, const std::string& alphabet)
    {
        const auto edits = 1 + pick (random, 4);

        for (std::size_t i = 0; i < edits; ++i)
        {
            const auto where = pick (random, text.size() + 1);
            const auto byte = alphabet[pick (random, alphabet.size())];

            switch (pick (random, 3))
            {
                case 0:  text.insert (where, 1, byte); break;
                case 1:  if (where < text.size()) text.erase (where, 1); break;
                default: if (where < text.size()) text[where] = byte; break;
            }
        }

        return text;
    }

    //==============================================================================
    // No seed recurses, and no mutation makes a seed call the lambda it defines (the letters
    // of its name are not in the mutation alphabet; "f" would be, as in "(if"): an endless
    // recursion runs until memory for its stack runs out, which the evaluation tests cover.
    const std::vector<std::string> schemeSeeds {
        "(+ 1 (* 2 3))",
        "(begin (define sq (lambda (x) (* x x))) (sq 5))",
        "(begin (define down (lambda (n) (if (< n 1) 0 (+ 1 (- n 2))))) (down (down 20)))",
        "(begin (define make (lambda (n) (lambda (x) (+ x n)))) ((make 5) 3))",
        "(cons 1 (cdr (list 2 3 (quote (a b)))))",
        "(if (null? (list)) (append (list 1) (list 2)) (car (list 3)))",
        "(begin (define x 1) (set! x (/ x 0)) (length (list x x)))",
        "(begin (define g (lambda (a b) (if (<= a b) a b))) (g (- 5) (> 3 2 1)))",
    };

    const std::vector<std::string> schemeVocabulary {
        "(", ")", " ", " ", "\t", "1", "-7", "2147483647", "-2147483648", "12abc", "x", "y", "f",
        "+", "-", "*", "/", "<", ">", "<=", "car", "cdr", "cons", "list", "append", "length",
        "null?", "quote", "if", "define", "set!", "lambda", "begin", "#t", "#f", "nil", "(lambda (x) x)",
    };

    TEST (InterpFuzz, SchemeSurvivesRandomAndMutatedPrograms)
    {
        Random random (20240611u);
        const std::string alphabet ("() ()-+*/<1029xfnl#\t\"'");
        int completed = 0, stopped = 0;

        for (int i = 0; i < 20000; ++i)
        {
            const auto text = i % 200 == 0 ? longRun (random, schemeVocabulary)
                            : i % 2 == 0   ? randomText (random, schemeVocabulary, 24)
                                           : mutate (random, schemeSeeds[pick (random, schemeSeeds.size())], alphabet);
            SchemeEnvironment global;
            schemeAddGlobals (global);

            const auto printed = evaluateCatchingStops (text, global);
            (printed.rfind ("stop: ", 0) == 0 ? stopped : completed)++;

            // Reading again from the printed form must not crash either.
            readCatchingStops (printed);
        }

        EXPECT_GT (completed, 100);
        EXPECT_GT (stopped, 100);
    }

    //==============================================================================
    const std::vector<std::string> regexSeeds {
        "abc", "^a(b|c)*d$", "colou?r", "\\d+\\.\\d*", "(a|b)c", "^(ab)*b", "a+a", "\\w+\\s\\W?",
        "x|y|z", "((a)b)+", ".*\\.txt$", "a\\*b",
    };

    TEST (InterpFuzz, RegexSurvivesRandomAndMutatedPatterns)
    {
        Random random (977u);
        const std::string patternAlphabet ("ab.()|*+?^$\\dDsSwW");
        const std::string textAlphabet ("ab \tx1_.*(|$\\\xe9");
        const std::vector<std::string> patternPieces { "a", "b", ".", "(", ")", "|", "*", "+", "?", "^", "$", "\\", "\\d", "\\w", "\\S" };
        const std::vector<std::string> textPieces { "a", "b", "ab", " ", "1", "x", "_", "\t", "\xe9", "$", "*" };

        int compiled = 0, refused = 0;

        for (int i = 0; i < 100000; ++i)
        {
            const auto pattern = i % 1000 == 0 ? longRun (random, patternPieces)
                               : i % 2 == 0    ? randomText (random, patternPieces, 10)
                                               : mutate (random, regexSeeds[pick (random, regexSeeds.size())], patternAlphabet);
            const auto text = i % 3 == 0 ? mutate (random, "abab1 x_a", textAlphabet)
                                         : randomText (random, textPieces, 16);

            constexpr std::size_t untouched = static_cast<std::size_t> (-1);
            std::size_t start = untouched, end = untouched;
            const auto result = regexSearch (pattern.c_str(), text.c_str(), start, end);

            ASSERT_EQ (result, regexMatch (pattern.c_str(), text.c_str())) << pattern << " / " << text;

            if (result == 1)
            {
                ASSERT_LE (start, end);
                ASSERT_LE (end, std::strlen (text.c_str()));
            }
            else
            {
                ASSERT_EQ (start, untouched);
            }

            (result < 0 ? refused : compiled)++;

            if (result < 0)
            {
                ASSERT_NE (std::string (regexErrorText()), "");
            }
        }

        EXPECT_GT (compiled, 1000);
        EXPECT_GT (refused, 1000);
    }
}
