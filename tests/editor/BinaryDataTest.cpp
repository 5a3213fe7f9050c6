/*
 * Checks the embedded resource table: the fourteen resource names and file names in order, that
 * each resource is a well-formed RGBA PNG whose byte count ends at its IEND chunk, and how
 * getNamedResource and getNamedResourceOriginalFilename answer. The name lookup is shown to
 * compare only a 32-bit hash built from signed byte values, so texts with a colliding hash,
 * including ones with bytes above 127, return a real resource; referenceHash recomputes that hash
 * so the tests can build such texts. The file-name lookup instead matches the exact pointer taken
 * from namedResourceList.
 */
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Expected resource name, source file name and pixel size; the order of pictures must match
    // the order of namedResourceList.
    struct Picture { const char* resource; const char* fileName; int width, height; };

    const Picture pictures[] {
        { "monNor_png", "monNor.png", 76, 38 },     { "kbd3_png", "kbd3.png", 675, 174 },
        { "kbd4_png", "kbd4.png", 675, 174 },       { "kbd5_png", "kbd5.png", 675, 174 },
        { "kbd6_png", "kbd6.png", 675, 174 },       { "kbd8_png", "kbd8.png", 675, 174 },
        { "knoDwn_png", "knoDwn.png", 76, 39 },     { "knoNor_png", "knoNor.png", 76, 39 },
        { "pitDwn_png", "pitDwn.png", 19, 49 },     { "pitNor_png", "pitNor.png", 19, 49 },
        { "prod_png", "prod.png", 289, 37 },        { "Bn0Dwn_png", "Bn0Dwn.png", 33, 34 },
        { "Bn0Nor_png", "Bn0Nor.png", 33, 34 },     { "VelkLogo_png", "VelkLogo.png", 175, 51 },
    };

    // Reads a 4-byte big-endian integer, the byte order PNG uses for chunk lengths, image sizes
    // and CRCs.
    std::uint32_t bigEndian (const unsigned char* p)
    {
        return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
    }

    /** The lookup's hash: bytes as signed 8-bit values, hash = 31 hash + byte, modulo 2^32. */
    std::uint32_t referenceHash (const char* text)
    {
        // Unsigned arithmetic wraps, which gives the modulo for free. For "abc": 97, then 31·97 +
        // 98 = 3105, then 31·3105 + 99 = 96354.
        std::uint32_t hash = 0;

        for (auto* p = text; *p != 0; ++p)
            hash = 31u * hash + (std::uint32_t) ((unsigned char) *p > 127 ? (unsigned char) *p - 256 : (unsigned char) *p);

        return hash;
    }

    /** Looks a name up and returns the byte count it stores (a sentinel shows that it was written). */
    const char* lookUp (const char* name, int& size)
    {
        size = -12345;
        return BinaryData::getNamedResource (name, size);
    }
}

TEST (BinaryData, ListsHoldTheFourteenPicturesInOrder)
{
    // ASSERT stops on a wrong count, since the loop below indexes both lists up to 14.
    ASSERT_EQ (BinaryData::namedResourceListSize, 14);

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], pictures[i].resource);
        EXPECT_STREQ (BinaryData::originalFilenames[i], pictures[i].fileName);
    }
}

TEST (BinaryData, EveryPictureIsAnRgbaPngOfItsSizeEndingAtItsByteCount)
{
    static const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.resource);
        int size = 0;
        const auto* data = reinterpret_cast<const unsigned char*> (lookUp (p.resource, size));
        ASSERT_NE (data, nullptr);
        // Smallest size the checks need: an 8-byte signature, a 25-byte IHDR chunk (4 length, 4
        // type, 13 data, 4 CRC) and a 12-byte IEND; anything shorter would let the offsets below
        // read past the data.
        ASSERT_GT (size, 8 + 25 + 12);

        EXPECT_EQ (std::memcmp (data, signature, sizeof (signature)), 0);

        // IHDR: width, height, bit depth 8, colour type 6 (RGBA), no interlace.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
        // Signature 8 + chunk length 4 + chunk type 4 puts the width at 16 and the height at 20;
        // bit depth is byte 24, colour type 25, interlace method 28.
        EXPECT_EQ (bigEndian (data + 16), (std::uint32_t) p.width);
        EXPECT_EQ (bigEndian (data + 20), (std::uint32_t) p.height);
        EXPECT_EQ (data[24], 8);
        EXPECT_EQ (data[25], 6);
        EXPECT_EQ (data[28], 0);

        // The empty IEND chunk (length, type, CRC) ends exactly at the byte count; one zero follows.
        EXPECT_EQ (bigEndian (data + size - 12), 0u);
        EXPECT_EQ (std::memcmp (data + size - 8, "IEND", 4), 0);
        EXPECT_EQ (bigEndian (data + size - 4), 0xae426082u);
        EXPECT_EQ (data[size], 0);

        // Decoding the bytes with JUCE confirms that the header agrees with the real image and
        // that the alpha channel survives loading.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (BinaryData, NamedPointersAndCountsAreWhatTheLookupGives)
{
    int size = 0;
    // The named pointer and size constants must be the very ones the lookup returns, not just
    // equal content.
    EXPECT_EQ (lookUp ("kbd3_png", size), BinaryData::kbd3_png);
    EXPECT_EQ (size, BinaryData::kbd3_pngSize);
    EXPECT_EQ (lookUp ("VelkLogo_png", size), BinaryData::VelkLogo_png);
    EXPECT_EQ (size, BinaryData::VelkLogo_pngSize);
    EXPECT_EQ (lookUp ("monNor_png", size), BinaryData::monNor_png);
    EXPECT_EQ (size, BinaryData::monNor_pngSize);
}

TEST (BinaryData, NamesThatMatchNoResourceGiveNullAndZero)
{
    // Null, empty, the file name instead of the resource name, another letter case, a trailing
    // space, a prefix and an unrelated text; each must give null and a size of 0.
    const char* const names[] { nullptr, "", "kbd3.png", "KBD3_PNG", "kbd3_png ", "prod", "abc" };

    for (auto* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        int size = 0;
        EXPECT_EQ (lookUp (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (BinaryData, OnlyTheHashIsCompared)
{
    // "kbd3_poH" hashes like "kbd3_png": 'o' is one more than 'n', 'H' 31 less than 'g'.
    int size = 0;
    // 31·('o' - 'n') + ('H' - 'g') = 31 - 31 = 0, so the final hash is unchanged and the lookup
    // returns kbd3_png without comparing the text.
    EXPECT_EQ (lookUp ("kbd3_poH", size), BinaryData::kbd3_png);
    EXPECT_EQ (size, BinaryData::kbd3_pngSize);
}

TEST (BinaryData, ReferenceHashTakesBytesAsSignedValues)
{
    // 4294967296 - 23 is -23 wrapped, the single byte 0xe9 taken as 233 - 256; the empty text
    // leaves the starting hash 0.
    EXPECT_EQ (referenceHash ("abc"), 96354u);
    EXPECT_EQ (referenceHash ("\xe9"), 4294967296ull - 23);
    EXPECT_EQ (referenceHash (""), 0u);
}

TEST (BinaryData, TextsWithHighBytesThatHashLikeANameYieldItsResource)
{
    // For each name, replace its last two characters by a byte x and a byte y above 127 such
    // that 31 x + y (y counted as negative) stays the same: the same hash only under the
    // signed rule, whatever the signedness of char here.
    for (const auto& p : pictures)
    {
        std::string name (p.resource);
        const int c1 = (unsigned char) name[name.size() - 2];
        const int c2 = (unsigned char) name[name.size() - 1];
        // y lies in -31..-1, so y + 256 is a byte in 225..255, and the division is exact because
        // c2 - y = 31·(c2 / 31 + 1). For "kbd3_png": c1 = 'n' (110), c2 = 'g' (103), y = 10 - 31 =
        // -21, x = (3410 + 103 + 21) / 31 = 114, and 31·114 - 21 = 3513 = 31·110 + 103.
        const int y = c2 % 31 - 31;
        const int x = (31 * c1 + c2 - y) / 31;
        // At most 127, x has the same value whether char is signed or not, so only the last byte
        // depends on the signed rule.
        ASSERT_LE (x, 127);

        name[name.size() - 2] = (char) x;
        name[name.size() - 1] = (char) (y + 256);
        SCOPED_TRACE (name);
        ASSERT_EQ (referenceHash (name.c_str()), referenceHash (p.resource));

        int size = 0;
        int expectedSize = 0;
        // The expected pointer and size come from looking up the real name, so both sides go
        // through the same lookup.
        EXPECT_EQ (lookUp (name.c_str(), size), BinaryData::getNamedResource (p.resource, expectedSize));
        EXPECT_EQ (size, expectedSize);
    }
}

TEST (BinaryData, FileNameLookupComparesPointersNotTexts)
{
    // Index 10 is prod_png in pictures too; the ASSERT confirms it before use.
    const auto prodIndex = 10;
    ASSERT_STREQ (BinaryData::namedResourceList[prodIndex], "prod_png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[prodIndex]), "prod.png");

    char copy[] = "prod_png";
    // A copy with equal text but a different address gets null, as do null and the empty text, so
    // matching is by address from namedResourceList.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (copy), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (""), nullptr);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]),
                   BinaryData::originalFilenames[i]);
}
