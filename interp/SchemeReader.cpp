#include "interp/Scheme.h"

namespace
{
    constexpr char space = ' ';

    bool isDelimiter (char c) noexcept
    {
        return c == space || c == '(' || c == ')';
    }

    SchemeCell readFrom (std::list<std::string>& tokens, int depth)
    {
        if (depth > schemeMaxDepth)
            schemeStop ("nesting too deep");

        // Nothing left to read (an empty text): the empty symbol, as an empty token reads.
        if (tokens.empty())
            return {};

        const auto token = std::move (tokens.front());
        tokens.pop_front();

        if (token != "(")
            return schemeAtom (token);

        // A list still open when the tokens run out ends there.
        SchemeCell list (SchemeKind::List);

        while (! tokens.empty() && tokens.front() != ")")
            list.list.push_back (readFrom (tokens, depth + 1));

        if (! tokens.empty())
            tokens.pop_front();

        return list;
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
    return readFrom (tokens, 0);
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
    switch (cell.kind)
    {
        case SchemeKind::List:
        {
            std::string text ("(");

            for (const auto& element : cell.list)
                text += schemeToString (element) + space;

            if (! cell.list.empty())
                text.pop_back();

            return text + ")";
        }

        case SchemeKind::Lambda:  return "<Lambda>";
        case SchemeKind::Proc:    return "<Proc>";
        case SchemeKind::Symbol:
        case SchemeKind::Number:  break;
    }

    return cell.text;
}
