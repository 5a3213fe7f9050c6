# Writes BinaryData.h and BinaryData.cpp into OUTPUT_DIR from the PNG files in PICTURE_DIR:
# one read-only array per picture holding the file's bytes and one zero byte after them, a
# named pointer and byte count per picture, the lists of resource and file names, and the
# two lookups by name. Run as: cmake -DPICTURE_DIR=... -DOUTPUT_DIR=... -P EmbedPictures.cmake
cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/PictureList.cmake)

string(REPEAT "0x..," 16 row_pattern)

set(declarations "")
set(arrays "")
set(pointers "")
set(name_list "")
set(file_list "")
set(cases "")
set(index 0)

foreach(file_name IN LISTS plix_pictures)
    string(REPLACE "." "_" resource "${file_name}")

    file(READ "${PICTURE_DIR}/${file_name}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")

    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(${row_pattern})" "\\1\n        " bytes "${bytes}")

    string(APPEND declarations "    extern const char* const ${resource};\n    const int ${resource}Size = ${size};\n\n")
    string(APPEND arrays "    const unsigned char data${index}[] = {\n        ${bytes}0 };\n\n")
    string(APPEND pointers "const char* const ${resource} = reinterpret_cast<const char*> (data${index});\n")
    string(APPEND name_list "    \"${resource}\",\n")
    string(APPEND file_list "    \"${file_name}\",\n")
    string(APPEND cases "        case hashOf (\"${resource}\"): numBytes = ${resource}Size; return ${resource};\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT_DIR}/BinaryData.h" "// Generated at build time from the pictures in resources/ by EmbedPictures.cmake.
#pragma once

namespace BinaryData
{
${declarations}    const int namedResourceListSize = ${index};

    /** The resource names (\"kbd3_png\") and the pictures' file names (\"kbd3.png\"), in one order. */
    extern const char* const namedResourceList[];
    extern const char* const originalFilenames[];

    /** The bytes of the resource whose name hashes like the given one, and their count; null
        and 0 for a null name or one that matches no resource. */
    const char* getNamedResource (const char* resourceNameUTF8, int& numBytes);

    /** The file name of a resource, given the very entry of `namedResourceList` (compared by
        address, not by text); null for any other pointer. */
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")

file(WRITE "${OUTPUT_DIR}/BinaryData.cpp" "// Generated at build time from the pictures in resources/ by EmbedPictures.cmake.
#include \"BinaryData.h\"

#include <cstdint>

namespace BinaryData
{
namespace
{
${arrays}    /** A name byte as a signed 8-bit value, whatever the signedness of char. */
    constexpr std::uint32_t signedByte (char c) noexcept
    {
        const int v = static_cast<unsigned char> (c);
        return static_cast<std::uint32_t> (v > 127 ? v - 256 : v);
    }

    constexpr std::uint32_t hashOf (const char* name) noexcept
    {
        std::uint32_t hash = 0;

        if (name != nullptr)
            while (*name != 0)
                hash = 31u * hash + signedByte (*name++);

        return hash;
    }
}

${pointers}
const char* const namedResourceList[] = {
${name_list}};

const char* const originalFilenames[] = {
${file_list}};

const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)
{
    // Only the hash is compared: a name that hashes like a resource's yields that resource.
    switch (hashOf (resourceNameUTF8))
    {
${cases}        default: break;
    }

    numBytes = 0;
    return nullptr;
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    for (int i = 0; i < namedResourceListSize; ++i)
        if (namedResourceList[i] == resourceNameUTF8)
            return originalFilenames[i];

    return nullptr;
}
}
")
