#include "interp/Scheme.h"

namespace
{
    constexpr char space = ' ';

    bool isDelimiter (char c) noexcept
    {
        return c == space || c == '(' || c == ')';
    }

    /** The printed text of a cell that is not a list. */
    std::string atomText (const SchemeCell& cell)
    {
        switch (cell.kind)
        {
            case SchemeKind::Lambda:  return "<Lambda>";
            case SchemeKind::Proc:    return "<Proc>";
            case SchemeKind::Symbol:
            case SchemeKind::Number:
            case SchemeKind::List:    break;
        }

        return cell.text;
    }
}

bool schemeIsDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

std::list<std::string> schemeTokenize (const std::string& text)
{
    std::list<std::string> tokens;
    std::size_t i = 0;
    const auto size = text.size();

    while (i < size)
    {
        while (i < size && text[i] == space)
            ++i;

        if (i < size && (text[i] == '(' || text[i] == ')'))
        {
            tokens.emplace_back (1, text[i++]);
            continue;
        }

        const auto start = i;

        while (i < size && ! isDelimiter (text[i]))
            ++i;

        tokens.push_back (text.substr (start, i - start));
    }

    return tokens;
}

SchemeCell schemeAtom (const std::string& token)
{
    const bool isNumber = (! token.empty() && schemeIsDigit (token[0]))
                       || (token.size() > 1 && token[0] == '-' && schemeIsDigit (token[1]));

    return { isNumber ? SchemeKind::Number : SchemeKind::Symbol, token };
}

SchemeCell schemeReadFrom (std::list<std::string>& tokens)
{
    // Nothing left to read (an empty text): the empty symbol, as an empty token reads.
    if (tokens.empty())
        return {};

    // The lists whose ")" is still to come, innermost last: nesting takes no stack.
    std::vector<SchemeCell> open;

    for (;;)
    {
        const auto token = std::move (tokens.front());
        tokens.pop_front();

        if (token == "(")
        {
            open.emplace_back (SchemeKind::List);
        }
        else
        {
            auto atom = schemeAtom (token);

            if (open.empty())
                return atom;

            open.back().list.push_back (std::move (atom));
        }

        // A list ends at its ")", and a list still open when the tokens run out ends there.
        while (tokens.empty() || tokens.front() == ")")
        {
            if (! tokens.empty())
                tokens.pop_front();

            auto list = std::move (open.back());
            open.pop_back();

            if (open.empty())
                return list;

            open.back().list.push_back (std::move (list));
        }
    }
}

SchemeCell schemeRead (const std::string& text)
{
    auto tokens = schemeTokenize (text);
    return schemeReadFrom (tokens);
}

std::string schemeNumberToString (std::int32_t value)
{
    return std::to_string (value);
}

std::string schemeToString (const SchemeCell& cell)
{
    if (cell.kind != SchemeKind::List)
        return atomText (cell);

    // The lists being printed, innermost last, each with the index of its next element:
    // nesting takes no stack.
    std::vector<std::pair<const SchemeCell*, std::size_t>> open { { &cell, 0 } };
    std::string text ("(");

    while (! open.empty())
    {
        const auto& elements = open.back().first->list;
        const auto index = open.back().second++;

        if (index == elements.size())
        {
            if (! elements.empty())
                text.pop_back(); // the space after the last element

            text += ')';
            open.pop_back();

            if (! open.empty())
                text += space;
        }
        else if (elements[index].kind == SchemeKind::List)
        {
            text += '(';
            open.emplace_back (&elements[index], 0);
        }
        else
        {
            text += atomText (elements[index]);
            text += space;
        }
    }

    return text;
}
