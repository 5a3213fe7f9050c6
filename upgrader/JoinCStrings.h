#pragma once

#include <initializer_list>
#include <memory>

/** The result of joinCStrings: either the first string itself or a joined copy that this
    object owns, so the caller never has to guess whether to free it.
*/
class JoinedCString final
{
public:
    explicit JoinedCString (const char* original) noexcept : text (original) {}
    explicit JoinedCString (std::unique_ptr<char[]> joined) noexcept : storage (std::move (joined)), text (storage.get()) {}

    const char* get() const noexcept   { return text; }

private:
    std::unique_ptr<char[]> storage;
    const char* text = nullptr;
};

/** Joins zero-terminated strings end to end. The further strings end at the list's end or at a
    null pointer. When they add nothing (or the block can't be allocated) the result is the first
    string itself; a null first string counts as empty.
*/
JoinedCString joinCStrings (const char* first, std::initializer_list<const char*> further);
