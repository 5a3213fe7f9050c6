/*
 * Tests the regular-expression calls regexSearch, regexMatch, regexCompile, regexFree and
 * regexErrorText against fixed cases. Each parameterised case runs the same pattern and text
 * through both regexSearch and regexMatch, which must agree: 1 for a match, 0 for none, -1 for a
 * refused pattern. On a match, regexSearch stores the matched byte range as start and end, end
 * exclusive; otherwise it must leave both outputs as they were. The refusal text lives in shared
 * state, so the error tests also check which later calls change it and which do not.
 */
#include "interp/Regex.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct MatchCase
    {
        const char* pattern;
        const char* text;
        // 1, 0 or -1, as returned by both regexSearch and regexMatch.
        int result;
        // start and end are only compared when result is 1, so cases without a match can leave
        // them at 0.
        std::size_t start = 0;
        std::size_t end = 0;
    };

    // GoogleTest calls this to print a failing parameter, showing the pattern between slashes and
    // the text in quotes.
    void PrintTo (const MatchCase& c, std::ostream* os)   { *os << "/" << c.pattern << "/ in \"" << c.text << "\""; }

    class RegexSearching : public ::testing::TestWithParam<MatchCase> {};

    TEST_P (RegexSearching, FindsExpectedMatch)
    {
        const auto& c = GetParam();
        // A value no case expects, so an output written without a match shows up as a failure.
        constexpr std::size_t untouched = 999;
        std::size_t start = untouched, end = untouched;

        EXPECT_EQ (regexSearch (c.pattern, c.text, start, end), c.result);
        EXPECT_EQ (regexMatch (c.pattern, c.text), c.result);

        if (c.result == 1)
        {
            EXPECT_EQ (start, c.start);
            EXPECT_EQ (end, c.end);
        }
        else
        {
            EXPECT_EQ (start, untouched);
            EXPECT_EQ (end, untouched);
        }
    }

    // Positions count bytes with end excluded: "abc" in "xxabcxx" gives start 2 and end 5.
    INSTANTIATE_TEST_SUITE_P (Basics, RegexSearching, ::testing::Values (
        MatchCase { "abc", "xxabcxx", 1, 2, 5 },
        MatchCase { "abc", "xxabxx", 0 },
        MatchCase { "^abc", "xabc", 0 },
        MatchCase { "^abc", "abcx", 1, 0, 3 },
        MatchCase { "c$", "abc", 1, 2, 3 },
        MatchCase { "c$", "abcd", 0 },
        MatchCase { "a.c", "xabc", 1, 1, 4 },
        MatchCase { ".", "", 0 },
        MatchCase { "a|b|c", "c", 1, 0, 1 },
        MatchCase { "ab|cd", "xcd", 1, 1, 3 },
        MatchCase { "(a)(b)", "xab", 1, 1, 3 },
        MatchCase { "\\.", "a.b", 1, 1, 2 },
        MatchCase { "\\.", "ab", 0 },
        MatchCase { "a\\*", "aa*", 1, 1, 3 },
        MatchCase { "\\(", "x(", 1, 1, 2 }));

    INSTANTIATE_TEST_SUITE_P (Repetitions, RegexSearching, ::testing::Values (
        MatchCase { "a*", "", 1, 0, 0 },
        MatchCase { "a*", "baa", 1, 0, 0 },
        MatchCase { "ba*", "xbaaay", 1, 1, 5 },
        MatchCase { "colou?r", "color", 1, 0, 5 },
        MatchCase { "colou?r", "colour", 1, 0, 6 },
        MatchCase { "x?", "", 1, 0, 0 },
        MatchCase { "a+a", "a", 0 },
        MatchCase { "a+a", "aa", 1, 0, 2 },
        MatchCase { "a+", "baaa", 1, 1, 4 },
        MatchCase { "a*ab", "aaab", 1, 0, 4 },
        MatchCase { "(ab)+c", "xababc", 1, 1, 6 },
        MatchCase { "(a|b)*c", "abbac", 1, 0, 5 },
        MatchCase { ".*x", "abxcx", 1, 0, 5 },
        MatchCase { "a**", "aa*", 1, 0, 3 },
        MatchCase { "a**", "aa", 0 },
        MatchCase { "a*?", "a?", 1, 0, 2 },
        MatchCase { "*a", "x*a", 1, 1, 3 }));

    // Classes are ASCII-only: bytes above 0x7f are never digits, word characters or spaces, so
    // they match \D, \W and \S. \v and \r count as spaces, and a negated class still needs one
    // byte, so none of them matches the empty text.
    INSTANTIATE_TEST_SUITE_P (Classes, RegexSearching, ::testing::Values (
        MatchCase { "\\d\\d", "a12", 1, 1, 3 },
        MatchCase { "\\D", "12a", 1, 2, 3 },
        MatchCase { "\\s", "a\tb", 1, 1, 2 },
        MatchCase { "\\s", "a\vb\r", 1, 1, 2 },
        MatchCase { "\\S+", " ab ", 1, 1, 3 },
        MatchCase { "\\w+", " -foo_1 ", 1, 2, 7 },
        MatchCase { "\\W", "ab-", 1, 2, 3 },
        MatchCase { "\\d", "\xb2\xe9", 0 },
        MatchCase { "\\w", "\xe9", 0 },
        MatchCase { "\\s", "\xa0", 0 },
        MatchCase { "\\D\\W\\S", "\xe9\xe9\xe9", 1, 0, 3 },
        MatchCase { "\\D", "", 0 },
        MatchCase { "\\W", "", 0 },
        MatchCase { "\\S", "", 0 },
        MatchCase { "\xe9+", "a\xe9\xe9", 1, 1, 3 }));

    // Where an operator or anchor is taken literally.
    INSTANTIATE_TEST_SUITE_P (Literals, RegexSearching, ::testing::Values (
        MatchCase { "|a", "x|a", 1, 1, 3 },
        MatchCase { "a||b", "|b", 1, 0, 2 },
        MatchCase { "a^b", "a^b", 1, 0, 3 },
        MatchCase { "^$", "$x", 1, 0, 1 },
        MatchCase { "^$", "", 0 },
        MatchCase { "(|)", "|", 1, 0, 1 },
        MatchCase { "($)", "$", 1, 0, 1 }));

    // The dialect's own outcomes, kept on purpose.
    INSTANTIATE_TEST_SUITE_P (Dialect, RegexSearching, ::testing::Values (
        MatchCase { "(a|b)c", "ac", 1, 0, 2 },
        MatchCase { "(a|b)c", "b", 1, 0, 1 },
        MatchCase { "(a|b)c", "bd", 1, 0, 1 },
        MatchCase { "(ab)$", "ab", 0 },
        MatchCase { "a*$", "", 0 },
        MatchCase { "^(ab)*b", "ab", 1, 0, 2 }));

    //==============================================================================
    struct ErrorCase
    {
        // A std::string so that one case can hold a 20000-byte generated pattern.
        std::string pattern;
        const char* errorText;
    };

    void PrintTo (const ErrorCase& c, std::ostream* os)   { *os << "/" << c.pattern.substr (0, 20) << "/"; }

    class RegexErrors : public ::testing::TestWithParam<ErrorCase> {};

    TEST_P (RegexErrors, FailsWithErrorText)
    {
        // Sentinel 7 shows that a refused pattern leaves the outputs untouched.
        std::size_t start = 7, end = 7;
        EXPECT_EQ (regexSearch (GetParam().pattern.c_str(), "some (text) a$b ab)", start, end), -1);
        EXPECT_STREQ (regexErrorText(), GetParam().errorText);
        EXPECT_EQ (start, 7u);
        // The same patterns must also be refused by regexCompile, which gives nullptr.
        EXPECT_EQ (regexCompile (GetParam().pattern.c_str()), nullptr);
    }

    // A stray ')' and a '$' inside the pattern give "internal error"; every other refusal,
    // including the empty pattern, gives "syntax error".
    INSTANTIATE_TEST_SUITE_P (Patterns, RegexErrors, ::testing::Values (
        ErrorCase { "(ab", "syntax error" },
        ErrorCase { "ab)", "internal error" },
        ErrorCase { "a$b", "internal error" },
        ErrorCase { "(a$b)", "syntax error" },
        ErrorCase { "()", "syntax error" },
        ErrorCase { "((a)", "syntax error" },
        ErrorCase { "", "syntax error" },
        ErrorCase { "a|", "syntax error" },
        ErrorCase { "a|^", "syntax error" },
        ErrorCase { "^", "syntax error" },
        ErrorCase { "(", "syntax error" },
        ErrorCase { "a(", "syntax error" },
        ErrorCase { "\\", "syntax error" },
        ErrorCase { "ab\\", "syntax error" },
        ErrorCase { "a*(b|c)(d", "syntax error" },
        ErrorCase { std::string (20000, '('), "syntax error" }));

    TEST (RegexErrors, ErrorTextLastsUntilTheNextFailingCompile)
    {
        EXPECT_EQ (regexMatch ("(ab", "ab"), -1);
        // Successful calls do not clear the stored text; only the next refusal replaces it.
        EXPECT_EQ (regexMatch ("ab", "ab"), 1);
        EXPECT_EQ (regexMatch ("ab", "cd"), 0);
        EXPECT_STREQ (regexErrorText(), "syntax error");

        auto* tree = regexCompile ("a(b|c)*d");
        ASSERT_NE (tree, nullptr);
        regexFree (tree);
        // regexFree accepts nullptr.
        regexFree (nullptr);
        EXPECT_STREQ (regexErrorText(), "syntax error");

        EXPECT_EQ (regexMatch ("ab)", "ab"), -1);
        EXPECT_STREQ (regexErrorText(), "internal error");
    }

    TEST (RegexLimits, DeepPatternsMatch)
    {
        const auto repeated = [] (const char* piece, int count) { std::string p; while (count-- > 0) p += piece; return p; };

        // Cases: a 5000-way and a 200000-way alternation, 5001 optional 'a's followed by 'b', and
        // 501 nested groups.
        const std::pair<std::string, std::string> cases[] = {
            { "a" + repeated ("|a", 5000) + "|b", "b" },
            { repeated ("a?", 5001) + "b", std::string (5001, 'a') + "b" },
            { std::string (501, '(') + "a" + std::string (501, ')'), "a" },
            { "a" + repeated ("|a", 200000) + "|b", "b" },
        };

        for (const auto& [pattern, text] : cases)
            EXPECT_EQ (regexMatch (pattern.c_str(), text.c_str()), 1) << pattern.substr (0, 10);
    }

    TEST (RegexLimits, PatternBeyondMemoryIsTooComplexForItsOwnCallOnly)
    {
        EXPECT_EQ (regexMatch ("(ab", "ab"), -1);
        // 20 million '(' is refused as "pattern too complex". Once a later call succeeds,
        // regexErrorText gives "syntax error" again, the text of the refusal made before it.
        EXPECT_EQ (regexMatch (std::string (20000000, '(').c_str(), "a"), -1);
        EXPECT_STREQ (regexErrorText(), "pattern too complex");

        EXPECT_EQ (regexMatch ("a", "a"), 1);
        EXPECT_STREQ (regexErrorText(), "syntax error");
    }

    TEST (RegexLimits, LongTextsMatch)
    {
        // A pattern of 100000 'a's found in a text of 100001.
        EXPECT_EQ (regexMatch (std::string (100000, 'a').c_str(), std::string (100001, 'a').c_str()), 1);

        std::string text;

        // 2^19 copies of "ab", 1048576 bytes in all.
        for (int i = 0; i < (1 << 19); ++i)
            text += "ab";

        std::size_t start = 0, end = 0;
        EXPECT_EQ (regexSearch ("(ab)*c", (text + "c").c_str(), start, end), 1);
        // The match found for "(ab)*c" runs to the final 'c', so end is one past the pairs.
        EXPECT_EQ (end, text.size() + 1);
        EXPECT_EQ (regexSearch (".*b$", text.c_str(), start, end), 1);
        EXPECT_EQ (regexSearch (".+", text.c_str(), start, end), 1);
        EXPECT_EQ (end, text.size());
    }

    TEST (RegexLimits, NullPatternAndTextCountAsEmpty)
    {
        // A null pattern is refused, while a null text counts as empty, so "a*" still matches it.
        EXPECT_EQ (regexMatch (nullptr, "a"), -1);
        EXPECT_EQ (regexMatch ("a*", nullptr), 1);
    }
}
