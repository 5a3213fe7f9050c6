#include "support/SettingsFileBytes.h"

#include <gtest/gtest.h>

namespace
{
    using namespace SettingsFileBytes;

    class SettingsStorageTest : public testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
        void TearDown() override { tempFolder.getFile().deleteRecursively(); }

        /** The common file holding `bytes`, opened, given a new "modes" and closed; what JUCE read
            from the file before is in `juceRead`, what the storage read in `read`. */
        void writeBack (const std::string& bytes, juce::StringPairArray& juceRead, juce::StringPairArray& read)
        {
            const auto copy = tempFolder.getFile().getChildFile ("copy.conf");
            ASSERT_TRUE (write (copy, bytes));
            juceRead = juce::PropertiesFile (copy, SettingsStorage::options()).getAllProperties();

            ASSERT_TRUE (write (common(), bytes));
            SettingsStorage storage;
            auto& settings = storage.getCommonSettings();
            read = settings.getAllProperties();
            settings.setValue ("modes", newModes);
            storage.closeFiles();
        }

        juce::File common() const { return SettingsStorage().getCommonFile(); }

        const char* const newModes = "<modes current=\"Cubase\"/>";
        juce::TemporaryFile tempFolder;
        const SettingsStorage::ScopedFolders folders { tempFolder.getFile().getChildFile ("all-users"),
                                                       tempFolder.getFile().getChildFile ("user") };
    };
}

TEST_F (SettingsStorageTest, EveryKeyAndValueTheFileHeldIsWrittenBackWithItsBytes)
{
    const std::string modes = newModes;

    struct Case { const char* what; Pairs held, written; };

    const Case cases[] = {
        { "a byte that is not UTF-8 beside other keys",
          { { "first", "1" }, { "latin", "caf\xE0 noir" }, { "modes", "old" }, { "last", "x" } },
          { { "first", "1" }, { "latin", "caf\xE0 noir" }, { "modes", modes }, { "last", "x" } } },
        { "overlong forms, a lone surrogate, a stray continuation byte, UTF-8",
          { { "k\xC0\xAF", "v\xED\xA0\x80" }, { "\x80", "\xC1\xA5" }, { "\xC3\xA9", "\xF0\x9F\x8E\xB9" } },
          { { "k\xC0\xAF", "v\xED\xA0\x80" }, { "\x80", "\xC1\xA5" }, { "\xC3\xA9", "\xF0\x9F\x8E\xB9" }, { "modes", modes } } },
        { "a repeated key keeps its first place and takes its last value",
          { { "a", "1" }, { "b", "2" }, { "a", "3" } },
          { { "a", "3" }, { "b", "2" }, { "modes", modes } } },
        { "keys that JUCE's strings compare as equal are one key, with the first one's bytes",
          { { "k\xE0x", "1" }, { "modes\xE0", "old" }, { "k", "2" } },
          { { "k\xE0x", "2" }, { "modes\xE0", modes } } },
    };

    for (const auto& c : cases)
    {
        for (const auto& form : { plain, compressed })
        {
            SCOPED_TRACE (juce::String (c.what) + (form == plain ? ", plain" : ", compressed"));
            juce::StringPairArray juceRead, read;
            writeBack (form (body (c.held)), juceRead, read);

            EXPECT_EQ (read.getAllKeys(), juceRead.getAllKeys());
            EXPECT_EQ (read.getAllValues(), juceRead.getAllValues());
            EXPECT_EQ (bodyOf (common()), body (c.written));
        }
    }
}
