/*
 * Tests SettingsStorage against juce::PropertiesFile on settings files built byte by byte with
 * SettingsFileBytes. The fixture points the all-users and user folders into a temporary folder for
 * each test. writeBack feeds the same bytes to JUCE and to the storage, then has the storage write
 * a new "modes" value and close. Tests compare what the two read and the bytes written back, over
 * files with odd bytes, repeated keys, truncated compressed streams and many keys.
 */
#include "support/SettingsFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
    using namespace SettingsFileBytes;

    class SettingsStorageTest : public testing::Test
    {
    protected:
        // The temporary file only names a path, so the folder is made here and removed with its
        // contents afterwards.
        void SetUp() override { ASSERT_TRUE (tempFolder.getFile().createDirectory()); }
        void TearDown() override { tempFolder.getFile().deleteRecursively(); }

        /** The common file holding `bytes`, opened, given a new "modes" and closed; what JUCE read
            from the file before is in `juceRead`, what the storage read in `read`. */
        void writeBack (const std::string& bytes, juce::StringPairArray& juceRead, juce::StringPairArray& read)
        {
            // JUCE reads a separate copy, so its reading cannot touch the common file the storage
            // opens next.
            const auto copy = tempFolder.getFile().getChildFile ("copy.conf");
            ASSERT_TRUE (write (copy, bytes));
            juceRead = juce::PropertiesFile (copy, SettingsStorage::options()).getAllProperties();

            ASSERT_TRUE (write (common(), bytes));
            SettingsStorage storage;
            auto& settings = storage.getCommonSettings();
            read = settings.getAllProperties();
            settings.setValue ("modes", newModes);
            // The common file's bytes are checked only after this call, which writes the change.
            storage.closeFiles();
        }

        // A fresh storage gives the same common file, because the folders stay redirected while
        // the fixture lives.
        juce::File common() const { return SettingsStorage().getCommonFile(); }

        const char* const newModes = "<modes current=\"Cubase\"/>";
        juce::TemporaryFile tempFolder;
        // Declared after tempFolder so that its path exists to build from. Both folders lie inside
        // it for the whole test.
        const SettingsStorage::ScopedFolders folders { tempFolder.getFile().getChildFile ("all-users"),
                                                       tempFolder.getFile().getChildFile ("user") };
    };

    /** The shortest of three openings of a settings file whose user file holds `bytes`. */
    double secondsToOpen (const std::string& bytes, int expectedKeys)
    {
        const ScopedUserSettingsFile settings (bytes);
        EXPECT_TRUE (settings.isReady());
        // The best of three runs keeps one slow opening from deciding the result. Each run also
        // checks the key count, so a file read wrongly cannot pass for a fast one.
        auto best = std::chrono::duration<double>::max();

        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            SettingsStorage storage;
            const auto keys = storage.getCommonSettings().getAllProperties().size();
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start));
            EXPECT_EQ (keys, expectedKeys);
        }

        return best.count();
    }
}

TEST_F (SettingsStorageTest, AFileOfManyKeysIsReadInTimeThatGrowsWithItsSize)
{
    const auto manyBody = body (manyKeys (40000));
    // The two bodies are the same size, so the time ratio reflects the number of keys alone.
    const auto oneBody = body (oneKeyOfSize (manyBody.size()));
    ASSERT_EQ (manyBody.size(), oneBody.size());

    const auto manyKeysTime = secondsToOpen (compressed (manyBody), 40000);
    const auto oneKeyTime = secondsToOpen (compressed (oneBody), 1);

    // Many keys cost more than one key of the same size, but by a share that does not grow with
    // the size. Looked up key by key in a list, 40,000 keys took about 1,000 times as long as one.
    EXPECT_LT (manyKeysTime, 100 * oneKeyTime) << manyKeysTime << " s against " << oneKeyTime << " s";
}

TEST_F (SettingsStorageTest, EveryKeyAndValueTheFileHeldIsWrittenBackWithItsBytes)
{
    const std::string modes = newModes;

    struct Case { const char* what; Pairs held, written; };

    // Each case pairs what the file held with what must be written back. The new "modes" value
    // takes the old one's place, or is appended last when absent, and every other byte is kept.
    const Case cases[] = {
        { "a byte that is not UTF-8 beside other keys",
          { { "first", "1" }, { "latin", "caf\xE0 noir" }, { "modes", "old" }, { "last", "x" } },
          { { "first", "1" }, { "latin", "caf\xE0 noir" }, { "modes", modes }, { "last", "x" } } },
        { "values with overlong forms, a lone surrogate, a stray continuation byte, keys in UTF-8",
          { { "k", "v\xED\xA0\x80 \xC0\xAF" }, { "l", "\x80\xC1\xA5" }, { "\xC3\xA9", "\xF0\x9F\x8E\xB9" } },
          { { "k", "v\xED\xA0\x80 \xC0\xAF" }, { "l", "\x80\xC1\xA5" }, { "\xC3\xA9", "\xF0\x9F\x8E\xB9" }, { "modes", modes } } },
        { "a repeated key keeps its first place and takes its last value",
          { { "a", "1" }, { "b", "2" }, { "a", "3" } },
          { { "a", "3" }, { "b", "2" }, { "modes", modes } } },
    };

    for (const auto& c : cases)
    {
        // Each case runs in both the plain and the compressed file form.
        for (const auto& form : { plain, compressed })
        {
            SCOPED_TRACE (juce::String (c.what) + (form == plain ? ", plain" : ", compressed"));
            juce::StringPairArray juceRead, read;
            writeBack (form (body (c.held)), juceRead, read);

            // The storage must read exactly the keys and values JUCE reads from the same bytes.
            EXPECT_EQ (read.getAllKeys(), juceRead.getAllKeys());
            EXPECT_EQ (read.getAllValues(), juceRead.getAllValues());
            EXPECT_EQ (bodyOf (common()), body (c.written));
        }
    }
}

TEST_F (SettingsStorageTest, ACompressedFileCutShortKeepsWhatJuceReadsBeforeTheCut)
{
    const auto whole = compressed (body ({ { "first", "1" }, { "second", std::string (300, 's') }, { "third", "3" } }));

    // The cuts keep a few leading bytes, half the stream, or all but the last three bytes. None of
    // them may print anything to stderr.
    for (const size_t kept : { (size_t) 4, (size_t) 5, whole.size() / 2, whole.size() - 3 })
    {
        SCOPED_TRACE ("the first " + std::to_string (kept) + " of " + std::to_string (whole.size()) + " bytes");
        juce::StringPairArray juceRead, read;
        testing::internal::CaptureStderr();
        writeBack (whole.substr (0, kept), juceRead, read);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

        EXPECT_EQ (read.getAllKeys(), juceRead.getAllKeys());
        EXPECT_EQ (read.getAllValues(), juceRead.getAllValues());
        // After the write-back, JUCE must read its earlier result with only "modes" added or
        // replaced.
        juceRead.set ("modes", newModes);
        EXPECT_EQ (juce::PropertiesFile (common(), SettingsStorage::options()).getAllProperties(), juceRead);
    }
}
