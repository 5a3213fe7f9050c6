#pragma once

#include <cstddef>
#include <cstdint>

/*  A small backtracking regular-expression matcher: alternation "|", groups "( )", the
    repetitions "*", "+" and "?", the any-character ".", the classes \d \D \s \S \w \W
    (plain ASCII; bytes from 128 up are in no class), backslash escapes and the anchors
    "^" and "$". Each call compiles the pattern into a tree of nodes, tries it at every
    position of a zero-terminated text (the terminating zero included) and frees it.

    Dialect notes: items after a group that holds alternatives are linked into its first
    alternative only, so (a|b)c matches ac and also b; "$" after a group or a repetition
    is checked where the item begins, so (ab)$ never matches; a repeated group gives back
    one character at a time, so ^(ab)*b matches ab.

    Parsing nested groups and matching recurse as deep as a large stack of their own
    allows (StackRoom.h); there is no fixed limit on the depth.

    The last error code and the parse and match state are program-wide: one call at a
    time, on one thread.
*/

/** One node of a compiled pattern; kinds are the RegexNode::Kind values. */
struct RegexNode final
{
    enum Kind : std::int32_t
    {
        alternation    = 255,
        zeroOrMore     = 256,
        oneOrMore      = 257,
        zeroOrOne      = 258,
        anyCharacter   = 259,
        literal        = 260,
        digit          = 'd',
        notDigit       = 'D',
        space          = 's',
        notSpace       = 'S',
        wordCharacter  = 'w',
        notWordCharacter = 'W'
    };

    std::int32_t kind = 0;
    char character = 0;
    std::uint8_t startFlag = 0;     // may only be tried at the start of the subject text
    std::uint8_t endFlag = 0;       // may only be tried on the last character of the subject text
    RegexNode* next = nullptr;      // the following node; for an alternation, its first alternative
    RegexNode* item = nullptr;      // a repetition's item; an alternation's second alternative
};

/** Error codes of regexErrorText. */
enum RegexError : std::int32_t
{
    regexNoError       = 0,
    regexSyntaxError   = 1,     // a group not closed, or an item missing where the pattern ends
    regexLeftOver      = 2,     // characters left after the pattern
    regexTooComplex    = 3      // memory for the depth of the groups or of the matching ran out
};

/** 1 when the pattern matches somewhere in the text, 0 when not, -1 when the pattern does
    not compile (or memory for the depth of its matching runs out). */
int regexMatch (const char* pattern, const char* text);

/** As regexMatch; on 1 stores where the match starts and the position just after it. */
int regexSearch (const char* pattern, const char* text, std::size_t& matchStart, std::size_t& matchEnd);

/** The text of the last error code: "", "syntax error", "internal error", or "pattern too
    complex" right after a call that ran out of memory for its depth. The code of a failed
    compile lasts until the next failing compile; "pattern too complex" only until the
    next call of regexCompile, regexSearch or regexMatch. */
const char* regexErrorText() noexcept;

/** The root of a new tree, or null after setting the last error code. Free it with regexFree. */
RegexNode* regexCompile (const char* pattern);

/** Releases a tree; null is nothing. */
void regexFree (RegexNode* root) noexcept;
