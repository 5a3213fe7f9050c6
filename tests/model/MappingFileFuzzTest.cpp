// Built and mutated mapping files for the loader: a refused file changes nothing; a loaded one
// leaves a consistent model whose mapping saves and loads back to the same mapping and image.
// A fixed seed and a bounded count keep the run short and repeatable.

#include "common/DocumentKeys.h"
#include "support/ModelFixture.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
    using Random = std::mt19937;

    std::size_t pick (Random& random, std::size_t count)
    {
        return std::uniform_int_distribution<std::size_t> (0, count - 1) (random);
    }

    template <typename T>
    const T& oneOf (Random& random, const std::vector<T>& choices)
    {
        return choices[pick (random, choices.size())];
    }

    std::string repeated (const std::string& piece, std::size_t count)
    {
        std::string text;

        while (count-- > 0)
            text += piece;

        return text;
    }

    const std::vector<std::string> modeTexts { "Cubase", "Nuendo", "Logic", "Samplitude", "Ableton Live", "Pro Tools",
                                               "User Defined", "Reason", " Reason ", "", "   ", "Cakewalk", "cubase",
                                               "&amp;", "\xC3\xA9" };
    const std::vector<std::string> attributeNames { "id", "kind", "type", "chan", "value", "sustain", "othervalue",
                                                    "clockwise", "fader-operating-mode", "octave", "transposition",
                                                    "curve", "name", "mode", "btntogg", "x", "base64", "x:y",
                                                    "\xC3\xA9t\xC3\xA9", "\xE5\x80\xA4" };
    // The settings of a control, and two attributes that are no setting.
    const std::vector<std::string> settingNames { "kind", "type", "chan", "value", "sustain", "othervalue", "clockwise",
                                                  "fader-operating-mode", "octave", "transposition", "curve", "name", "x" };
    // In Latin-1: letters, and three that only expat's own ISO-8859-1 table takes for letters.
    const std::vector<std::string> latin1AttributeNames { "d\xE9lai", "delay\xB5s", "\xAAx", "x\xBA" };
    // Binary data to JUCE's trees: now and then one of these on a control or the map.
    const std::vector<std::string> binaryAttributeNames { "base64:value", "base64:mode", "base64:", "base64:x:y" };
    const std::vector<std::string> values { "0", "1", "4", "16", "17", "35", "-1", "127", "128", "255", "256",
                                            "2147483647", "-2147483648", "4294967296", "99999999999999999999",
                                            "1e9", "0x10", " 3 ", "", "abc", "note", "cc", "program", "pitch", "NOTE",
                                            "&lt;&amp;", "&#65;", "\xE2\x82\xAC", "a\tb", "pedal-and-wheel", "piano",
                                            // lengths of binary data; padded references; raw and referenced line breaks
                                            "-1.", "300000000.", "3.AAAA", "&#0000000000051;", "&#x000000000033;",
                                            "&#000000000000000000000000049;&#0000000000048;", "&#00000000000009;", "a\r\nb",
                                            " \n1\r", "&#13;&#10;", "&#x85;&#x2028;", "&#x1F600;" };
    const std::vector<std::string> hostilePieces { "<?pi?>", "<?pi x?>t", "<!DOCTYPE map>", "<!DOCTYPE map SYSTEM \"/dev/zero\">",
                                                   "<!ENTITY a \"x&a;\">", "&a;", "&unknown;", "\xFF", "\xC3", "\xED\xA0\x80",
                                                   std::string (1, '\0'), "<![CDATA[<?x?>]]>", "<!-- c -->", "text", "]]>",
                                                   "<a>", "</a>", "<", ">", "\"", "&", "&#0;", "&#x110000;",
                                                   " base64:x=\"-1.\"", " base64:x=\"300000000.\"", "&#0000000000051;",
                                                   "<\xC3\xA9l\xC3\xA9ment/>", "<x:y/>" };

    // Under a Latin-1 declaration the non-ASCII bytes above read as Latin-1 characters; under
    // US-ASCII they make the file unreadable.
    const std::vector<std::string> declarations { "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                                                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                                                  "<?xml version=\"1.0\" encoding=\"latin1\"?>\n",
                                                  "<?xml version=\"1.0\" encoding=\"l1\"?>\n",
                                                  "<?xml version=\"1.0\" encoding=\"ascii\"?>\n" };

    /** A value its box offers for a setting of the control, in one of the forms a file may
        give it; any value for an attribute that is no setting of the control. */
    std::string fittingValue (Random& random, const std::string& name, int id)
    {
        const auto anyOf = [&random] (std::vector<std::string> choices) { return oneOf (random, choices); };

        if (name == "kind")           return controlKindOf (id).getName().toStdString();
        if (name == "type")           return id == 31 ? "note" : anyOf ({ "note", "cc", "program", "pitch" });
        if (name == "chan")           return anyOf ({ "1", "16", " 3 ", "&#0000000000051;", "&#x000000000033;", "0000000000012" });
        if (name == "value")          return anyOf ({ "0", "1", "64", "127", "&#9;35" });
        if (name == "octave")         return anyOf ({ "4", "8", "16" });
        if (name == "transposition")  return anyOf ({ "0", "4", "12" });
        if (name == "curve")          return anyOf ({ "0", "6" });

        const bool isChoice = (name == "sustain" && id == 32) || (name == "othervalue" && (id == 34 || id == 35))
                           || (name == "clockwise" && (id == 17 || id == 19)) || (name == "fader-operating-mode" && id == 20);
        return isChoice ? anyOf ({ "0", "1" }) : oneOf (random, values);
    }

    /** A control element with random attributes; `fitting`: settings, each a value its box
        offers, none repeated or binary. */
    std::string randomControl (Random& random, int id, bool fitting)
    {
        auto names = fitting ? settingNames : attributeNames;
        std::shuffle (names.begin(), names.end(), random);
        names.resize (pick (random, 9));

        if (! fitting && pick (random, 20) == 0)
            names.push_back (oneOf (random, attributeNames));

        std::string element = "<control id=\"" + (fitting || pick (random, 4) != 0 ? std::to_string (id) : oneOf (random, values)) + "\"";

        for (const auto& name : names)
            if (name != "id")
                element += " " + name + "=\"" + (fitting ? fittingValue (random, name, id) : oneOf (random, values)) + "\"";

        if (! fitting && pick (random, 100) == 0)
            element += " " + oneOf (random, binaryAttributeNames) + "=\"" + oneOf (random, values) + "\"";

        return element + (pick (random, 50) == 0 ? ">" + oneOf (random, hostilePieces) + "</control>" : "/>");
    }

    /** A mapping built from parts: usually well-formed, sometimes with a hostile piece inside. */
    std::string builtMapping (Random& random)
    {
        const auto& declaration = oneOf (random, declarations);
        std::string text = declaration;

        if (pick (random, 20) == 0)
            text += oneOf (random, hostilePieces);

        text += "<map";

        // Half of the mappings hold only values their boxes offer, each control once at most.
        const bool fitting = pick (random, 2) == 0;

        if (pick (random, 8) != 0)
            text += " mode=\"" + oneOf (random, modeTexts) + "\"";

        if (pick (random, 2) == 0)
            text += " name=\"" + oneOf (random, values) + "\" btntogg=\"" + (fitting ? std::to_string (pick (random, 2)) : oneOf (random, values)) + "\"";

        if (pick (random, 50) == 0)
            text += " " + oneOf (random, binaryAttributeNames) + "=\"" + oneOf (random, values) + "\"";

        const auto declaresLatin1 = declaration.find ("8859-1") != std::string::npos || declaration.find ("latin1") != std::string::npos
                                     || declaration.find ("\"l1\"") != std::string::npos;

        if (declaresLatin1 && pick (random, 4) == 0)
            text += " " + oneOf (random, latin1AttributeNames) + "=\"" + oneOf (random, values) + "\"";

        text += "><controls>";

        std::vector<int> ids;

        for (auto count = pick (random, 40); count > 0; --count)
            ids.push_back (1 + (int) pick (random, 35));

        if (fitting)
        {
            std::sort (ids.begin(), ids.end());
            ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
            std::shuffle (ids.begin(), ids.end(), random);
        }

        for (int id : ids)
            text += pick (random, 200) == 0 ? oneOf (random, hostilePieces) : randomControl (random, id, fitting);

        return text + "</controls></map>";
    }

    /** Now and then a mapping far past the limits (deep, long or wide), or near the limits of
        reading once written: by the button toggle that loading adds, by characters written as
        longer references, by indentation, by Latin-1 letters that take two bytes in UTF-8. */
    std::string hugeMapping (Random& random)
    {
        switch (pick (random, 7))
        {
            case 0:  return "<map mode=\"Cubase\">" + repeated ("<a>", 1000 + pick (random, 40000)) + "</map>";
            case 1:  return "<map mode=\"Cubase\" name=\"" + repeated ("x", 1000 + pick (random, 400000)) + "\"/>";
            case 2:  return "<map mode=\"Logic\"><controls>" + repeated ("<control id=\"32\" value=\"7\"/>", 1000 + pick (random, 9000))
                              + "</controls></map>";
            case 3:
            {
                const std::vector<std::string> growing { "\xC3\xA9", ">", "\"", "&#9;", "\xF0\x9F\x98\x80", "&#x85;", "x" };
                std::string value;

                for (auto count = 20000 + pick (random, 60000); count > 0; --count)
                    value += oneOf (random, growing);

                return "<map mode=\"Reason\" name='" + value + "'/>";
            }
            case 4:  return "<map mode=\"Logic\"><controls>" + repeated ("<c/>", 15000 + pick (random, 25000)) + "</controls></map>";
            case 5:  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><map mode=\"Reason\" name=\""
                              + repeated ("\xE9", 20000 + pick (random, 40000)) + "\"/>";
            default:
            {
                std::string attributes = pick (random, 2) == 0 ? " btntogg=\"1\"" : "";

                for (auto count = pick (random, 2) == 0 ? 10 + pick (random, 100) : 60 + pick (random, 6); count > 0; --count)
                    attributes += " a" + std::to_string (count) + "=\"1\"";

                return "<map mode=\"Reason\"" + attributes + "/>";
            }
        }
    }

    /** A seed document with a few bytes inserted, deleted or replaced. */
    std::string mutated (Random& random, std::string text)
    {
        const std::string alphabet ("<>/=\"'&;?!- \n\0abc1\xFF\xC3\x80", 21);

        for (auto edits = 1 + pick (random, 3); edits > 0; --edits)
        {
            const auto where = pick (random, text.size() + 1);

            switch (pick (random, 5))
            {
                case 0:  text.insert (where, 1, alphabet[pick (random, alphabet.size())]); break;
                case 1:  if (where < text.size()) text.erase (where, 1); break;
                case 2:  if (pick (random, 4) == 0) text.insert (where, oneOf (random, hostilePieces)); break;
                default: if (where < text.size()) text[where] = alphabet[pick (random, alphabet.size())]; break;
            }
        }

        return text;
    }

    bool isMessageStatus (Byte status)
    {
        const auto type = status & 0xF0;
        return type == 0x90 || type == 0xB0 || type == 0xC0 || type == 0xE0;
    }

    class MappingFileFuzzTest : public ModelFixture
    {
    protected:
        juce::File fileNamed (const juce::String& name) const { return tempFolder.getFile().getChildFile (name); }

        /** The current map is one of the eight mode maps, each map holds one node per control,
            and every message record holds a status byte. */
        void expectConsistentModel()
        {
            const auto modes = model().getModes();
            ASSERT_EQ (modes.getNumChildren(), CtMode::numChoosableModes);
            ASSERT_GE (modes.indexOf (model().getCurrentMapping().getTree()), 0);

            for (const auto& map : modes)
            {
                const auto controls = map.getChildWithName (Keys::controls);
                ASSERT_EQ (controls.getNumChildren(), ControlId::numDocumentControls);

                for (int id = 1; id <= ControlId::numDocumentControls; ++id)
                    ASSERT_TRUE (controls.getChildWithProperty (Keys::id, id).isValid()) << id;
            }

            const auto& image = controllerImage();

            for (const auto& record : image.pedalWheelRecords)
                ASSERT_TRUE (isMessageStatus (record[1]));

            for (const auto& record : image.userDefinedTable)
                ASSERT_TRUE (isMessageStatus (record[1]));

            ASSERT_EQ (image.pianoSettings[0] & 0xF0, 0x90);
        }

        /** Whatever loaded saves, and loading the saved file gives the same mapping and image. */
        void expectSaveAndReloadKeepTheMapping()
        {
            const auto current = model().getCurrentMapping();
            const auto savedFile = fileNamed ("saved.plix");
            ASSERT_TRUE (model().saveMapping (savedFile).wasOk()) << "a mapping that loaded could not be saved";

            const auto mappingBefore = current.getTree().createCopy();
            const auto payloadBefore = controllerImage().payload();
            const auto headerBefore = controllerImage().headerSysex;
            const auto mapsBefore = model().getModes().getNumChildren();

            ASSERT_TRUE (model().loadMapping (savedFile).wasOk());
            ASSERT_TRUE (model().getCurrentMapping().getTree().isEquivalentTo (mappingBefore));
            ASSERT_EQ (controllerImage().payload(), payloadBefore);
            ASSERT_EQ (controllerImage().headerSysex, headerBefore);
            ASSERT_EQ (model().getModes().getNumChildren(), mapsBefore);
        }
    };
}

TEST_F (MappingFileFuzzTest, LoaderSurvivesBuiltAndMutatedFiles)
{
    Random random (20261212u);
    const auto input = fileNamed ("input.plix");

    const auto seedFile = fileNamed ("seed.plix");
    ASSERT_TRUE (model().saveMapping (seedFile).wasOk());
    const auto saved = seedFile.loadFileAsString().toStdString();

    // The saved default mapping, and the same with shapes that a reader may take otherwise
    // spliced in: mutations of these mostly stay well-formed.
    const auto splicedAfter = [&saved] (const std::string& anchor, const std::string& piece)
    {
        auto text = saved;
        return text.insert (text.find (anchor) + anchor.size(), piece);
    };

    const std::vector<std::string> seeds {
        saved,
        splicedAfter ("<control id=\"31\"", " transposition=\"&#0000000000051;\" octave=\"&#x00000000000031;\" curve=\"\t2\r\n\""),
        splicedAfter ("<control id=\"32\"", " base64:x=\"-1.\""),
        splicedAfter ("<map", " base64:name=\"300000000.\""),
        splicedAfter ("<controls>", "<\xC3\xA9l\xC3\xA9ment n\xC3\xA4me=\"a&#9;b\tc\" x:y=\"1\">text<![CDATA[<c/>]]></\xC3\xA9l\xC3\xA9ment>"),
    };

    constexpr int count = 5000;
    int loaded = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < count; ++i)
    {
        const auto bytes = i % 50 == 0  ? hugeMapping (random)
                         : i % 2 == 0   ? builtMapping (random)
                                        : mutated (random, oneOf (random, seeds));
        ASSERT_TRUE (input.replaceWithData (bytes.data(), bytes.size()));

        const auto before = ModelSnapshot::take (model());
        const auto result = model().loadMapping (input);

        if (result.failed())
        {
            ++refused;
            ASSERT_EQ (result.getErrorMessage(), "Could not load mapping data") << i;
            ASSERT_TRUE (ModelSnapshot::take (model()) == before) << i << ": " << bytes.substr (0, 300);
            continue;
        }

        ++loaded;
        SCOPED_TRACE (testing::Message() << "input " << i << ": " << bytes.substr (0, 300));
        expectConsistentModel();
        expectSaveAndReloadKeepTheMapping();

        if (HasFatalFailure())
            return;

        // A huge map would make every later snapshot slow: a small one of its mode takes its place.
        if (bytes.size() > 20000)
        {
            const auto mode = model().getCurrentMapping().getTree()[Keys::mode].toString();
            ASSERT_TRUE (input.replaceWithText ("<map mode=\"" + mode + "\"/>"));
            ASSERT_TRUE (model().loadMapping (input).wasOk());
        }
    }

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::cout << "Mapping-file fuzz: " << count << " inputs (" << loaded << " loaded, " << refused
              << " refused) in " << elapsed << " s" << std::endl;
    RecordProperty ("inputs", count);

    // Both outcomes are exercised, so the assertions above are not vacuous.
    EXPECT_GT (loaded, count / 10);
    EXPECT_GT (refused, count / 10);
}
