/*
 * Maps product ids to model names, MIDI port names to product ids, and firmware file names to the
 * ids they fit. Names come from a flat table searched entry by entry. Port names are tried against
 * an ordered list of whole-name wildcard rules, and the first rule that matches gives the id. File
 * names are checked by a switch of wildcard patterns keyed on the id, with several ids sharing one
 * pattern. A second switch folds some ids into a shared family code, and ids without a case fall
 * back to defaults.
 */
#include "upgrader/ProductTable.h"

namespace
{
    // One row of the id-to-name table; the ids are distinct, so the first hit is the only one.
    struct NamedProduct
    {
        int id;
        const char* name;
    };

    constexpr NamedProduct productNames[] =
    {
        { 26,  "Hadrels" },
        { 49,  "Zubra" },
        { 79,  "TesmoPro" },
        { 81,  "K-Tamber" },
        { 89,  "TesmoEx" },
        { 94,  "TesmoPro X" },
        { 101, "Orvane 3" },
        { 102, "Orvane 4" },
        { 103, "Orvane 5" },
        { 104, "Orvane 6" },
        { 108, "Orvane 3 mini" },
        { 109, "Orvane 4 mini" },
        { 110, "Orvane S" },
        { 111, "Orvane 3S" },
        { 112, "Orvane 4S" },
        { 113, "Orvane 5S" },
        { 114, "Orvane 6S" },
        { 117, "Lumis M" },
        { 118, "Lumis X" },
        { 125, "Orvane 8" },
        { 126, "Orvane 8S" },
        { 130, "TesmoPro XS" },
        { 133, "Orvane 3S (BelTross III)" },
        { 134, "Orvane 4S (BelTross III)" },
        { 135, "Orvane 5S (BelTross III)" },
        { 136, "Orvane 6S (BelTross III)" },
        { 137, "Orvane 8S (BelTross III)" },
        { 141, "Orvane 3 Nano" },
        { 142, "Orvane 4 Nano" },
        { 143, "Orvane 5 Nano" },
        { 144, "Orvane 6 Nano" },
        { 145, "Orvane 8 Nano" },
        { 147, "Orvane 3X" },
        { 148, "Orvane 4X" },
        { 149, "Orvane 5X" },
        { 150, "Orvane 6X" },
        { 151, "Orvane 8X" },
        { 156, "Lumis M+" },
        { 161, "Lumis X+" },
        { 170, "Lumis B+" },
        { 176, "TesmoPro G2" },
        { 177, "TesmoEx G2" },
        { 179, "LumisNano" },
        { 186, "Lumis Air" },
    };

    /** One port-name rule: the name matches `pattern` or `alternative` (when given), and
        does not match `unless` (when given); patterns are whole-name wildcards. */
    struct NameRule
    {
        // Present in every rule; matching ignores case and must cover the whole name, so the
        // leading and trailing * turn it into a substring test.
        const char* pattern;
        // Null when the rule has one form; otherwise a second form that is accepted just as well.
        const char* alternative;
        // Null means no exclusion, because matches treats a null pattern as never matching. When
        // set, a name that matches it skips this rule and goes on to the later ones.
        const char* unless;
        // The id that portNameToProductId returns for a name this rule accepts.
        int id;
    };

    // Tried in this order; the first match wins, so the longer names come before their prefixes.
    constexpr NameRule nameRules[] =
    {
        { "*tesmo pro xs*",        nullptr, nullptr, 130 },
        { "*tesmo pro x*",         nullptr, nullptr, 94 },
        { "*tesmo?pro?g2*",        nullptr, nullptr, 176 },
        { "*tesmo?ex*g2*",         nullptr, nullptr, 177 },
        { "*tesmo pro*",           nullptr, nullptr, 79 },
        { "*tesmo ex*",            nullptr, nullptr, 89 },
        { "*lumis?m+*",            nullptr, nullptr, 156 },
        { "*lumis?m*",             nullptr, nullptr, 117 },
        { "*lumis?x+*",            nullptr, nullptr, 161 },
        { "*lumis?x*",             nullptr, nullptr, 118 },
        { "*lumis?b+*",            nullptr, nullptr, 170 },
        { "*lumis?air*",           nullptr, nullptr, 186 },
        { "*lumisnano*",           nullptr, nullptr, 179 },
        { "*k?tambe*",             nullptr, nullptr, 81 },
        // A "hadrel ... pro" name is another product: this rule passes it on to the rest.
        { "*hadrel*",              nullptr, "*hadrel*pro*", 26 },
        { "*orvane?3x*",           nullptr, nullptr, 147 },
        { "*orvane?4x*",           nullptr, nullptr, 148 },
        { "*orvane?5x*",           nullptr, nullptr, 149 },
        { "*orvane?6x*",           nullptr, nullptr, 150 },
        { "*orvane?8x*",           nullptr, nullptr, 151 },
        { "*orvane?3s?vst*",       "*orvane?3s?(bt?iii)*", nullptr, 133 },
        { "*orvane?4s?vst*",       "*orvane?4s?(bt?iii)*", nullptr, 134 },
        { "*orvane?5s?vst*",       "*orvane?5s?(bt?iii)*", nullptr, 135 },
        { "*orvane?6s?vst*",       "*orvane?6s?(bt?iii)*", nullptr, 136 },
        { "*orvane?8s?vst*",       "*orvane?8s?(bt?iii)*", nullptr, 137 },
        { "*orvane?3s*",           nullptr, nullptr, 111 },
        { "*orvane?4s*",           nullptr, nullptr, 112 },
        { "*orvane?5s*",           nullptr, nullptr, 113 },
        { "*orvane?6s*",           nullptr, nullptr, 114 },
        { "*orvane?8s*",           nullptr, nullptr, 126 },
        { "*orvane?3?mini*",       nullptr, nullptr, 108 },
        { "*orvane?4?mini*",       nullptr, nullptr, 109 },
        { "*orvane?3?nano*",       nullptr, nullptr, 141 },
        { "*orvane?4?nano*",       nullptr, nullptr, 142 },
        { "*orvane?5?nano*",       nullptr, nullptr, 143 },
        { "*orvane?6?nano*",       nullptr, nullptr, 144 },
        { "*orvane?8?nano*",       nullptr, nullptr, 145 },
        // The plain models' ports carry one character between "orv" and "ane".
        { "*orv?ane?3*",           nullptr, nullptr, 101 },
        { "*orv?ane?4*",           nullptr, nullptr, 102 },
        { "*orv?ane?5*",           nullptr, nullptr, 103 },
        { "*orv?ane?6*",           nullptr, nullptr, 104 },
        { "*orv?ane?8*",           nullptr, nullptr, 125 },
        { "*zubra*",               "*wexa pro*", nullptr, 49 },
    };

    // In a pattern, * matches any run of characters and ? exactly one, so "a?b" accepts "a b" and
    // "a-b" but not "ab".
    bool matches (const juce::String& name, const char* pattern)
    {
        return pattern != nullptr && name.matchesWildcard (pattern, true);
    }

    bool matchesRule (const juce::String& name, const NameRule& rule)
    {
        return (matches (name, rule.pattern) || matches (name, rule.alternative))
                && ! matches (name, rule.unless);
    }

    bool matchesEither (const juce::String& name, const char* pattern, const char* alternative)
    {
        return matches (name, pattern) || matches (name, alternative);
    }
}

juce::String productName (int productId)
{
    for (const auto& product : productNames)
        if (product.id == productId)
            return product.name;

    // Reached by every id absent from the table, ProductId::unknown included.
    return "Unknown";
}

ProductId portNameToProductId (const juce::String& portName)
{
    const auto name = portName.toLowerCase().trim();

    // Order settles overlaps. A name accepted by the rule for id 130 is also accepted by the later
    // rule for 94. Likewise, the rules for ids 133-137 come before those for 111-114, whose
    // patterns also match their names, so the more specific id wins.
    for (const auto& rule : nameRules)
        if (matchesRule (name, rule))
            return ProductId (rule.id);

    // No rule matched: the default ProductId, which holds ProductId::unknown.
    return {};
}

bool isKnownProduct (int productId) noexcept
{
    // Only the one sentinel is excluded, so an id missing from both tables, such as 5, still
    // counts as known.
    return productId != ProductId::unknown;
}

bool isMatchingFirmwareFile (const juce::String& fileName, int modelCode)
{
    // The S models with the drive and the plain S models must not take each other's files.
    constexpr auto driveS = "*orvane??s?vst?*";
    // The second spelling of the drive-S file name. Cases 133-137 accept either spelling, and the
    // plain S cases reject both.
    constexpr auto driveSAlternative = "*orvane??s?beltross?iii?*";

    // Ids that share a case share a file pattern, so one file serves each of them; for example, 79
    // and 89 both take a name that matches the same pattern.
    switch (modelCode)
    {
        // Id 26 takes either of two spellings of its file name.
        case 26:                return matchesEither (fileName, "*hadrel?v*", "*hadrels?v*");
        case 49:                return matches (fileName, "*zubra_*");
        case 79: case 89:       return matches (fileName, "*tesmo_pro_ex_*");
        case 81:                return matches (fileName, "*k_tamber_*");
        case 94:                return matches (fileName, "*tesmo_pro_x_*");
        case 130:               return matches (fileName, "*tesmo_pro_xs_*");
        case 176: case 177:     return matches (fileName, "*tesmoprog2_tesmoexg2_*");
        case 117:               return matches (fileName, "*lumis_m_*");
        case 118:               return matches (fileName, "*lumis_x_*");
        case 156:               return matches (fileName, "*lumis_m+_*");
        case 161:               return matches (fileName, "*lumis_x+_*");
        case 179:               return matches (fileName, "*lumis_nano_*");
        case 186:               return matches (fileName, "*lumis_air_*");
        // The three ? demand exactly three characters before "mini", so one pattern covers both
        // mini ids.
        case 108: case 109:     return matches (fileName, "*orvane???mini*");

        case 147: case 148: case 149: case 150: case 151:
            // One pattern serves all five ids: an underscore, then somewhere later an x directly
            // followed by an underscore.
            return matches (fileName, "*orvane_*x_*");

        case 133: case 134: case 135: case 136: case 137:
            return matchesEither (fileName, driveS, driveSAlternative);

        case 110: case 111: case 112: case 113: case 114: case 126:
            // A name must pass the S pattern and fail both drive-S spellings. For id 112, a
            // drive-S file passes the first test but fails the second.
            return matches (fileName, "*orvane??s?*") && ! matchesEither (fileName, driveS, driveSAlternative);

        default:
            // Any id without a case, such as 101 or ProductId::unknown, accepts every file name.
            return true;
    }
}

int firmwareFamilyCode (int modelCode) noexcept
{
    // Ids in one group share a code: 112 gives 110, 177 gives 176, and 26 and 81 both give 85.
    switch (modelCode)
    {
        case 26: case 81:       return 85;
        case 79: case 89:       return 79;
        case 110: case 111: case 112: case 113: case 114: case 126:
                                return 110;
        case 176: case 177:     return 176;
        // Every other id, known or not, is its own family code, so 133 gives 133.
        default:                return modelCode;
    }
}
