#include "interp/Scheme.h"

#include <iterator>
#include <tuple>

// Cells nest as deep as a program makes them. Copying and destroying recurse one level per
// list only near the top of a value; below, one loop goes through the rest of it, so that
// neither takes stack that grows with the value's depth.

namespace
{
    /** Levels of lists that a copy or a release takes by recursion before it loops. */
    constexpr int recursionLevels = 64;

    /** Copies and releases under way on this thread, one inside the other. */
    thread_local int nesting = 0;

    /** Counts one level of recursion for as long as it lives. */
    struct NestingLevel final
    {
        NestingLevel() noexcept   { ++nesting; }
        ~NestingLevel()           { --nesting; }

        NestingLevel (const NestingLevel&) = delete;
        NestingLevel& operator= (const NestingLevel&) = delete;
    };

    /** Copies the elements of one cell's list into another's, the whole depth in one loop. */
    [[gnu::noinline]] void copyElementsInLoop (const SchemeCell& source, SchemeCell& destination)
    {
        // Lists whose elements are still to copy, each with the cell that receives them.
        std::vector<std::pair<const SchemeCell*, SchemeCell*>> pending;
        const SchemeCell* from = &source;
        SchemeCell* to = &destination;

        for (;;)
        {
            // Reserved in full, so the addresses of the new elements stay valid in pending.
            to->list.reserve (from->list.size());

            for (const auto& element : from->list)
            {
                auto& copy = to->list.emplace_back (element.kind, element.text);
                copy.proc = element.proc;
                copy.env = element.env;

                if (! element.list.empty())
                    pending.emplace_back (&element, &copy);
            }

            if (pending.empty())
                return;

            std::tie (from, to) = pending.back();
            pending.pop_back();
        }
    }

    /** Empties a list, the whole depth in one loop: the elements of every inner list join
        one list of cells still to release before their own list goes, so no element's
        destructor finds a list to take apart. */
    [[gnu::noinline]] void releaseElementsInLoop (std::vector<SchemeCell>& list)
    {
        auto pending = std::move (list);

        while (! pending.empty())
        {
            auto inner = std::move (pending.back().list);
            pending.pop_back();
            std::move (inner.begin(), inner.end(), std::back_inserter (pending));
        }
    }
}

SchemeCell::SchemeCell (const SchemeCell& other)
    : kind (other.kind), text (other.text), proc (other.proc), env (other.env)
{
    if (other.list.empty())
        return;

    if (nesting >= recursionLevels)
    {
        copyElementsInLoop (other, *this);
        return;
    }

    const NestingLevel level;
    list = other.list;
}

SchemeCell& SchemeCell::operator= (const SchemeCell& other)
{
    // Copied first: the other cell may be one of this cell's elements.
    if (this != &other)
        *this = SchemeCell (other);

    return *this;
}

SchemeCell::~SchemeCell()
{
    if (list.empty())
        return;

    if (nesting >= recursionLevels)
    {
        releaseElementsInLoop (list);
        return;
    }

    const NestingLevel level;
    list.clear();
}
