/*
 * Checks the product table against fixed cases. Port names are mapped to product ids by ordered
 * rules, ids are named and grouped into firmware families, and firmware file names are accepted or
 * refused per model code. The id 2000 stands for "no product" throughout: the default ProductId
 * holds it, productName gives "Unknown" for it, and a port name that no rule takes yields it. The
 * cases sit in two tables walked by loops, and each failing expectation prints the port or file
 * name that caused it.
 */
#include "upgrader/ProductTable.h"

#include <gtest/gtest.h>

namespace
{
    // One port name and the id portNameToProductId must give for it, or 2000 where no rule may
    // take the name.
    struct NameCase
    {
        const char* portName;
        int expected;
    };

    // Pairs that differ by one character pin the rules down. "tesmo ex" maps to 89 but "tesmoex"
    // to 2000, and "LumisNano" maps to 179 while "lumis nano" finds no rule, so separators count.
    // "orvane 3x" gives 147 but "orv-ane 3x" gives 101, and "zubra" and "Wexa Pro" both give 49.
    const NameCase nameCases[] =
    {
        // Trimmed and compared without regard to case; longer names win over their prefixes.
        { "   TESMO Pro XS   ",     130 },
        { "tesmo pro xs midi 1",    130 },
        { "tesmo pro x",            94 },
        { "tesmo pro g2",           176 },
        { "Tesmo-Pro-G2",           176 },
        { "tesmo ex g2",            177 },
        { "tesmo pro",              79 },
        { "tesmo ex",               89 },
        { "tesmoex",                2000 },
        // The "+" rules come before the plain ones.
        { "lumis m+",               156 },
        { "lumis m",                117 },
        { "Lumis X+ MIDI",          161 },
        { "lumis x",                118 },
        { "lumis b+",               170 },
        { "lumis b",                2000 },
        { "lumis air",              186 },
        { "LumisNano",              179 },
        { "lumis nano",             2000 },
        { "k-tamber",               81 },
        { "K Tamber MIDI",          81 },
        // The 15th rule passes "hadrel ... pro" names on to the rules after it.
        { "hadrels",                26 },
        { "Hadrel",                 26 },
        { "hadrel pro",             2000 },
        { "hadrel pro orv-ane 4",   102 },
        { "orvane 3x",              147 },
        { "orvane 8x",              151 },
        { "orv-ane 3x",             101 },
        { "orvane 3s vst",          133 },
        { "orvane 3s (bt iii)",     133 },
        { "Orvane 6S (BT III) 1",   136 },
        { "orvane_8s_vst",          137 },
        { "orvane 3s",              111 },
        { "orvane 5s",              113 },
        { "orvane 8s",              126 },
        { "orvane 3 mini",          108 },
        { "orvane 4 mini",          109 },
        { "orvane 3 nano",          141 },
        { "orvane 8 nano",          145 },
        // The plain models need one character between "orv" and "ane".
        { "orv-ane 3",              101 },
        { "ORV ANE 5 MIDI",         103 },
        { "orv_ane 6",              104 },
        { "orv-ane 8",              125 },
        { "orvane 8",               2000 },
        { "orvane s",               2000 },
        { "zubra",                  49 },
        { "Wexa Pro",               49 },
        { "",                       2000 },
        { "   ",                    2000 },
        { "Microsoft GS Wavetable", 2000 },
    };
}

TEST (UpgraderProductTable, PortNamesMapToProductsByTheOrderedRules)
{
    // value() is compared as a plain int, so a mismatch prints both numbers and the streamed port
    // name identifies the row.
    for (const auto& c : nameCases)
        EXPECT_EQ (portNameToProductId (c.portName).value(), c.expected) << "port name \"" << c.portName << "\"";
}

TEST (UpgraderProductTable, UnknownIdAndProductIdValue)
{
    EXPECT_TRUE (ProductId().isUnknown());
    EXPECT_EQ (ProductId().value(), 2000);
    EXPECT_TRUE (ProductId (101).isKnown());
    EXPECT_EQ (ProductId (101).valueOrUnknown(), 101);
    EXPECT_EQ (ProductId (101), ProductId (101));
    EXPECT_NE (ProductId (101), ProductId (102));
    // 0 counts as a known product even though productName(0) gives "Unknown" below, so being known
    // and having a name are separate checks.
    EXPECT_TRUE (isKnownProduct (0));
    EXPECT_FALSE (isKnownProduct (2000));
}

TEST (UpgraderProductTable, ModelNames)
{
    EXPECT_EQ (productName (110), "Orvane S");
    EXPECT_EQ (productName (26), "Hadrels");
    EXPECT_EQ (productName (125), "Orvane 8");
    EXPECT_EQ (productName (135), "Orvane 5S (BelTross III)");
    EXPECT_EQ (productName (186), "Lumis Air");
    EXPECT_EQ (productName (2000), "Unknown");
    EXPECT_EQ (productName (0), "Unknown");
    EXPECT_EQ (productName (-1), "Unknown");

    int named = 0;

    // The range -10 to 2100 covers negative ids, 0 and 2000, so every named id falls inside it.
    // Adding or removing a name changes the count of 44.
    for (int id = -10; id <= 2100; ++id)
        if (productName (id) != "Unknown")
            ++named;

    EXPECT_EQ (named, 44);
}

TEST (UpgraderProductTable, EveryRuleGivesANamedProduct)
{
    for (const auto& c : nameCases)
    {
        // Rows expecting 2000 are skipped, since productName(2000) is "Unknown" as the previous
        // test requires.
        if (c.expected != 2000)
        {
            EXPECT_NE (productName (c.expected), "Unknown") << c.portName;
        }
    }
}

namespace
{
    // A firmware file name, a model code, and whether isMatchingFirmwareFile must accept that file
    // for that model.
    struct FileCase
    {
        const char* fileName;
        int modelCode;
        bool fits;
    };

    // Separators matter per model: "zubra_1.0" fits 49 but "zubra 1.0" does not, and "hadrel v1.0"
    // fits 26 but "hadrel1.0" does not. One file can serve two codes, as "tesmoprog2_tesmoexg2_1"
    // does for 176 and 177. Close names stay apart, such as "tesmo_pro_x_2" for 94 and
    // "tesmo_pro_xs_2" for 130. Code 125 has a name yet takes any file, and matching ignores case.
    const FileCase fileCases[] =
    {
        // The drive-equipped S models and the plain S models refuse each other's files.
        { "orvane 5s beltross iii 1.2",  111, false },
        { "orvane 5s beltross iii 1.2",  135, true },
        { "orvane 5s 1.2",               113, true },
        { "orvane 5s 1.2",               135, false },
        { "orvane 3s vst 1.0",           133, true },
        { "orvane 3s vst 1.0",           111, false },
        { "orvane_8s_1.0",               126, true },
        { "orvane_s_1.0",                110, false },
        { "orvane 3 1.0",                111, false },
        { "ORVANE 5S 1.2",               113, true },
        // Codes without a rule take any name.
        { "anything",                    101, true },
        { "",                            125, true },
        { "whatever",                    143, true },
        { "whatever",                    170, true },
        { "whatever",                    2000, true },
        { "hadrel v1.0",                 26,  true },
        { "hadrels_v2",                  26,  true },
        { "hadrel1.0",                   26,  false },
        { "zubra_1.0",                   49,  true },
        { "zubra 1.0",                   49,  false },
        { "tesmo_pro_ex_1.1",            79,  true },
        { "tesmo_pro_ex_1.1",            89,  true },
        { "k_tamber_3",                  81,  true },
        { "tesmo_pro_x_2",               94,  true },
        { "tesmo_pro_xs_2",              94,  false },
        { "tesmo_pro_xs_2",              130, true },
        { "tesmo_pro_x_2",               130, false },
        { "tesmoprog2_tesmoexg2_1",      176, true },
        { "tesmoprog2_tesmoexg2_1",      177, true },
        { "lumis_m_1",                   117, true },
        { "lumis_m+_1",                  117, false },
        { "lumis_m+_1",                  156, true },
        { "lumis_x_1",                   118, true },
        { "lumis_x+_1",                  161, true },
        { "lumis_nano_1",                179, true },
        { "lumis_air_1",                 186, true },
        { "lumis_air_1",                 179, false },
        { "orvane_3_mini_1",             108, true },
        { "orvane 4 mini",               109, true },
        { "orvane 4",                    109, false },
        { "orvane_5x_1.0",               149, true },
        { "orvane_5_1.0",                149, false },
    };
}

TEST (UpgraderProductTable, FirmwareFileNamesPerModel)
{
    for (const auto& c : fileCases)
        EXPECT_EQ (isMatchingFirmwareFile (c.fileName, c.modelCode), c.fits)
            << "\"" << c.fileName << "\" for " << c.modelCode;
}

TEST (UpgraderProductTable, FamilyCodes)
{
    // Each pair is a code and its family. 26 and 81 both fall into 85, which has no pair of its
    // own here. 101, 135 and 2000 are their own families.
    const std::pair<int, int> cases[] = { { 26, 85 }, { 81, 85 }, { 79, 79 }, { 89, 79 }, { 110, 110 }, { 111, 110 },
                                          { 114, 110 }, { 126, 110 }, { 176, 176 }, { 177, 176 }, { 101, 101 },
                                          { 135, 135 }, { 2000, 2000 } };

    for (const auto& [code, family] : cases)
        EXPECT_EQ (firmwareFamilyCode (code), family) << code;
}
