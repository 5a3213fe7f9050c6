/*
 * Compiles a pattern into a tree of RegexNode by recursive descent and searches a text by
 * backtracking over that tree. Sequences are linked through next, and a repetition holds its
 * operand in item; an alternation holds its left branch in next and its right branch in item.
 * regexSearch compiles the pattern, sets subjectStart and tries each start position from the left.
 * Both stages keep their state in file-level variables, so calls must not overlap. Each nested
 * group parse and each nested match runs under withStackRoom, and running out of that room sets
 * outOfRoom, which makes every pending match return null.
 */
#include "interp/Regex.h"
#include "interp/StackRoom.h"

#include <memory>

namespace
{
    struct RegexTreeDeleter final
    {
        void operator() (RegexNode* root) const noexcept   { regexFree (root); }
    };

    /** Owns a (partly built) tree, so that a parse error releases what was built. */
    using RegexTree = std::unique_ptr<RegexNode, RegexTreeDeleter>;

    // cursor is set by regexCompile and advanced only by the parser; subjectStart is set by
    // regexSearch and read by the ^ check.
    const char* cursor = nullptr;         // the next pattern character
    std::int32_t lastError = regexNoError;
    const char* subjectStart = nullptr;

    /** Set when memory for the depth of the current call has run out. It is the error of
        that call alone: the next call starts without it. */
    bool outOfRoom = false;

    /** Notes that memory for the depth has run out; nothing can be built or matched. */
    std::nullptr_t runOutOfRoom() noexcept
    {
        outOfRoom = true;
        return nullptr;
    }

    // Records the error and returns an empty tree, which each caller up the parse passes on as
    // failure.
    RegexTree fail (RegexError code)
    {
        lastError = code;
        return {};
    }

    bool isDigit (char c) noexcept        { return c >= '0' && c <= '9'; }
    // Space, tab, line feed, vertical tab, form feed and carriage return.
    bool isSpace (char c) noexcept        { return c == ' ' || (c >= '\t' && c <= '\r'); }
    bool isWordCharacter (char c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }

    bool isClassLetter (char c) noexcept
    {
        return c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W';
    }

    /** Whether a character is in the class of a class node (the terminating zero is in none). */
    bool isInClass (std::int32_t kind, char c) noexcept
    {
        switch (kind)
        {
            case RegexNode::digit:            return isDigit (c);
            // The negated classes exclude the terminating zero, so they never step past the end of
            // the subject.
            case RegexNode::notDigit:         return c != '\0' && ! isDigit (c);
            case RegexNode::space:            return isSpace (c);
            case RegexNode::notSpace:         return c != '\0' && ! isSpace (c);
            case RegexNode::wordCharacter:    return isWordCharacter (c);
            case RegexNode::notWordCharacter: return c != '\0' && ! isWordCharacter (c);
            default:                          return false;
        }
    }

    //==============================================================================
    RegexTree regexNewNode (std::int32_t kind)
    {
        RegexTree node (new RegexNode());
        node->kind = kind;
        return node;
    }

    RegexTree regexNewLiteral()
    {
        auto node = regexNewNode (RegexNode::literal);
        // Takes the current character and moves past it; the callers have already ruled out the
        // terminating zero.
        node->character = *cursor++;
        return node;
    }

    bool regexExpect (char c)
    {
        // On a mismatch the cursor stays where it is and a syntax error is recorded.
        if (*cursor != c)
        {
            lastError = regexSyntaxError;
            return false;
        }

        ++cursor;
        return true;
    }

    RegexTree regexParseAlternation();

    RegexTree regexParseAtom()
    {
        // An item is required here; a pattern that has ended has none to give.
        if (*cursor == '\0')
            return fail (regexSyntaxError);

        // A group nests a whole alternation and its parse runs with room for its depth; when that
        // room has run out, the group is null and outOfRoom is set. For "(ab" the group parses,
        // but the missing ')' gives a syntax error.
        if (*cursor == '(')
        {
            ++cursor;
            auto group = withStackRoom ([] { return regexParseAlternation(); },
                                        [] { return RegexTree (runOutOfRoom()); });

            if (group == nullptr || ! regexExpect (')'))
                return {};

            return group;
        }

        if (*cursor == '.')
        {
            ++cursor;
            return regexNewNode (RegexNode::anyCharacter);
        }

        if (*cursor == '\\')
        {
            ++cursor;

            if (*cursor == '\0')
                return fail (regexSyntaxError);

            // The letter itself is passed as the node kind, the value that isInClass and
            // matchChain compare against the class kinds.
            if (isClassLetter (*cursor))
                return regexNewNode (*cursor++);
        }

        // Any other escaped character is a literal of itself, so "\*" matches a star. Unescaped
        // characters with no meaning in this position, such as a leading '*', are literals too.
        return regexNewLiteral();
    }

    RegexTree regexParsePostfix()
    {
        auto atom = regexParseAtom();

        if (atom == nullptr)
            return {};

        std::int32_t kind = 0;

        // Only one postfix operator binds to an atom: in "a**" the second star is read as the next
        // atom, a literal star.
        switch (*cursor)
        {
            case '*': kind = RegexNode::zeroOrMore; break;
            case '+': kind = RegexNode::oneOrMore; break;
            case '?': kind = RegexNode::zeroOrOne; break;
            default:  return atom;
        }

        ++cursor;
        auto repetition = regexNewNode (kind);
        // The repetition owns its operand through item, which leaves next free for whatever
        // follows.
        repetition->item = atom.release();
        return repetition;
    }

    RegexTree regexParseSequence()
    {
        // ^ counts only at the start of a sequence, where it marks the first node; anywhere else
        // it is a literal.
        const bool anchored = *cursor == '^';

        if (anchored)
            ++cursor;

        auto first = regexParsePostfix();

        if (first == nullptr)
            return {};

        if (anchored)
            first->startFlag = 1;

        auto* lastItem = first.get();

        // A sequence runs until the end of the pattern, a closing group, the next alternative or
        // $.
        while (*cursor != '\0' && *cursor != ')' && *cursor != '|' && *cursor != '$')
        {
            auto item = regexParsePostfix();

            if (item == nullptr)
                return {};

            // A group can give a chain of several nodes (for (ab), the nodes a and b), so the new
            // item is linked after the node reached by following next from the previous item.
            auto* end = lastItem;

            while (end->next != nullptr)
                end = end->next;

            lastItem = item.get();
            end->next = item.release();
        }

        // $ marks the last item and ends the sequence. Anything after it other than ')' or '|' is
        // left over and makes regexCompile fail, as with "a$b".
        if (*cursor == '$')
        {
            ++cursor;
            lastItem->endFlag = 1;
        }

        return first;
    }

    RegexTree regexParseAlternation()
    {
        auto left = regexParseSequence();

        if (left == nullptr)
            return {};

        // Alternatives associate to the left: "a|b|c" gives an alternation whose next is the
        // alternation of a and b and whose item is c.
        while (*cursor == '|')
        {
            ++cursor;
            auto right = regexParseSequence();

            if (right == nullptr)
                return {};

            auto alternation = regexNewNode (RegexNode::alternation);
            alternation->next = left.release();
            alternation->item = right.release();
            left = std::move (alternation);
        }

        return left;
    }

    //==============================================================================
    const char* regexMatchHere (const RegexNode* node, const char* position);

    /** Where the match of a node chain from a position ends, or null. Steps over single
        characters in a loop; recurses through regexMatchHere for alternatives and
        repetitions. */
    const char* matchChain (const RegexNode* node, const char* position)
    {
        for (;;)
        {
            // Once room has run out anywhere, every level returns null at once.
            if (outOfRoom)
                return nullptr;

            if (node == nullptr)
                return position;

            // A ^ node matches only at the very start of the subject, not at the current search
            // start.
            if (node->startFlag != 0 && position != subjectStart)
                return nullptr;

            // A $ node must sit on the subject's last character: for "c$" on "abc" the check holds
            // at the c, whose successor is the terminating zero.
            if (node->endFlag != 0 && (*position == '\0' || position[1] != '\0'))
                return nullptr;

            switch (node->kind)
            {
                case RegexNode::literal:
                    if (*position == '\0' || *position != node->character)
                        return nullptr;
                    break;

                case RegexNode::anyCharacter:
                    if (*position == '\0')
                        return nullptr;
                    break;

                case RegexNode::digit:
                case RegexNode::notDigit:
                case RegexNode::space:
                case RegexNode::notSpace:
                case RegexNode::wordCharacter:
                case RegexNode::notWordCharacter:
                    if (! isInClass (node->kind, *position))
                        return nullptr;
                    break;

                case RegexNode::alternation:
                    // The left branch is tried first as a separate match, and only if it fails
                    // does the loop go on with the right branch.
                    if (auto* end = regexMatchHere (node->next, position))
                        return end;

                    node = node->item;
                    continue;

                case RegexNode::zeroOrMore:
                case RegexNode::oneOrMore:
                {
                    // lowest is the earliest position the repetition may end at: the start for *,
                    // or the end of one item for +.
                    auto* lowest = position;

                    if (node->kind == RegexNode::oneOrMore)
                    {
                        lowest = regexMatchHere (node->item, position);

                        if (lowest == nullptr)
                            return nullptr;
                    }

                    auto* reached = lowest;

                    // Greedy: takes as many items as match. An item that matches without moving
                    // ends the loop, which would otherwise never stop.
                    while (auto* end = regexMatchHere (node->item, reached))
                    {
                        if (end == reached)
                            break;

                        reached = end;
                    }

                    // Give back one character at a time.
                    for (auto* from = reached;; --from)
                    {
                        // The rest of the chain is tried from the furthest end back towards
                        // lowest. For "a*a" on "aaa", the repetition reaches the end, finds no a
                        // there, and succeeds one character back with end 3.
                        if (auto* end = regexMatchHere (node->next, from))
                            return end;

                        // Failing at lowest, or after room has run out, fails the whole
                        // repetition.
                        if (from == lowest || outOfRoom)
                            return nullptr;
                    }
                }

                case RegexNode::zeroOrOne:
                    // Tries first with the optional item, then without it.
                    if (auto* itemEnd = regexMatchHere (node->item, position))
                        if (auto* end = regexMatchHere (node->next, itemEnd))
                            return end;

                    node = node->next;
                    continue;

                default:
                    return nullptr;
            }

            // A single character matched: go on with the next node after it.
            ++position;
            node = node->next;
        }
    }

    /** As matchChain, with room on the stack for its depth; null when memory for it has run out. */
    const char* regexMatchHere (const RegexNode* node, const char* position)
    {
        // Each nested match gets its own room. When none can be had, the result is null and
        // outOfRoom makes the enclosing levels give up too.
        return withStackRoom ([=] { return matchChain (node, position); },
                              [] () -> const char* { return runOutOfRoom(); });
    }
}

//==============================================================================
RegexNode* regexCompile (const char* pattern)
{
    // A null pattern is read as empty, which then fails with a syntax error because an item is
    // required.
    cursor = pattern != nullptr ? pattern : "";
    // Clears the out-of-room flag of any earlier call; lastError changes only when a new error
    // arises.
    outOfRoom = false;

    auto root = regexParseAlternation();

    if (root == nullptr)
        return nullptr;

    // Parsing stopped before the end of the pattern, as happens with an unmatched ')' or with text
    // after $.
    if (*cursor != '\0')
    {
        lastError = regexLeftOver;
        return nullptr;
    }

    // The caller owns the tree and releases it with regexFree.
    return root.release();
}

void regexFree (RegexNode* root) noexcept
{
    // Rotates each item link into the next chain while deleting, so that no recursion
    // or extra storage is needed however deep the tree is.
    while (root != nullptr)
    {
        // When A holds item B, A's item becomes B's old next and B's next becomes A, so B is
        // visited now and A again later with one item fewer. Each node is deleted once, when it
        // has no item left.
        if (auto* item = root->item)
        {
            root->item = item->next;
            item->next = root;
            root = item;
        }
        else
        {
            auto* next = root->next;
            delete root;
            root = next;
        }
    }
}

int regexSearch (const char* pattern, const char* text, std::size_t& matchStart, std::size_t& matchEnd)
{
    // Owning the compiled tree here releases it on every return.
    const RegexTree tree (regexCompile (pattern));

    if (tree == nullptr)
        return -1;

    if (text == nullptr)
        text = "";

    subjectStart = text;

    // Start positions run from the first character up to and including the terminating zero, so a
    // pattern that can match empty, like "x?", matches "" from 0 to 0.
    for (auto* position = text;; ++position)
    {
        if (auto* end = regexMatchHere (tree.get(), position))
        {
            // Offsets count from the start of the text, and matchEnd is one past the last matched
            // character: "b+" in "abbc" gives 1 and 3.
            matchStart = static_cast<std::size_t> (position - text);
            matchEnd = static_cast<std::size_t> (end - text);
            return 1;
        }

        // Running out of room is reported as an error, not as a failed search.
        if (outOfRoom)
            return -1;

        if (*position == '\0')
            return 0;
    }
}

int regexMatch (const char* pattern, const char* text)
{
    std::size_t start = 0, end = 0;
    // Only the result code is kept; the offsets are dropped.
    return regexSearch (pattern, text, start, end);
}

const char* regexErrorText() noexcept
{
    // Running out of room takes precedence over any recorded error.
    switch (outOfRoom ? regexTooComplex : lastError)
    {
        case regexNoError:      return "";
        case regexSyntaxError:  return "syntax error";
        // Text left over after a complete parse is reported with this message.
        case regexLeftOver:     return "internal error";
        case regexTooComplex:   return "pattern too complex";
        default:                return "";
    }
}
