/*
 * Tests the Varnel model that ModelFixture creates: its eight default modes, how the current
 * mapping and the header flag follow mode and toggle changes, and how its settings reach disk.
 * Deleting the model is what saves them, through SettingsStorage, to the common file, or to the
 * user file when the common one cannot be written. The fixture's commonFolder, userFolder and
 * tempFolder give the paths. The later tests drive SettingsStorage directly to check a full disk,
 * byte-for-byte output against JUCE, files that cannot be read, and a link placed by another
 * account.
 */
#include "common/DocumentKeys.h"
#include "support/ModelFixture.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedUnprivilegedUser.h"
#include "support/SettingsFileBytes.h"

#include <climits>
#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace
{
    using VarnelTest = ModelFixture;

    // Attributes of the modes tree: the name of the current mode, and the product id, which is
    // present only after one is set.
    const juce::Identifier currentKey ("current"), pidKey ("pid");

    // Collects the mode property of each child, in child order.
    juce::StringArray modeNamesIn (const juce::ValueTree& modes)
    {
        juce::StringArray names;

        for (const auto& map : modes)
            names.add (map[Keys::mode].toString());

        return names;
    }

    const juce::StringArray defaultModeNames { "Nuendo", "Cubase", "Logic", "Samplitude",
                                               "Ableton Live", "Pro Tools", "User Defined", "Reason" };
}

TEST_F (VarnelTest, StartsWithEightDefaultModesAndCubaseCurrent)
{
    // Mode 1 is current, so the current mapping is child 1 and its name fills the current
    // attribute. There is no pid attribute until setProductId is called.
    const auto modes = model().getModes();
    EXPECT_EQ (modes.getType().toString(), "modes");
    EXPECT_EQ (modeNamesIn (modes), defaultModeNames);
    EXPECT_EQ (modes[currentKey].toString(), "Cubase");
    EXPECT_FALSE (modes.hasProperty (pidKey));
    EXPECT_EQ (model().getProductId(), 101);
    EXPECT_EQ (model().getCtMode().getValue(), 1);
    EXPECT_EQ (model().getOutputDeviceName(), "");
    EXPECT_EQ (model().getCurrentMapping().getTree(), modes.getChild (1));

    // Nine resets at start leave the image in its factory state.
    EXPECT_EQ (controllerImage().payload(), ControllerImage().payload());
    // Byte 5 of the header holds the flags that setButtonToggle changes, and it starts at zero.
    EXPECT_EQ (controllerImage().headerSysex[5], 0);
}

TEST_F (VarnelTest, MapsBuiltWhileTheModelWasMadeEqualMapsBuiltWithTheModel)
{
    // The eight mode documents were built inside the model's construction, where asking for
    // the model gave none. Built again now that the model exists, each one is the same.
    const auto modes = model().getModes();
    ASSERT_EQ (modes.getNumChildren(), 8);
    // Confirms the model now exists, so each MappingDocument made below is built with it
    // available.
    EXPECT_EQ (Varnel::getInstanceWithoutCreating(), &model());

    for (int mode = 0; mode < CtMode::numChoosableModes; ++mode)
    {
        const MappingDocument again { CtMode (mode) };
        // isEquivalentTo compares the trees' contents, not their identity.
        EXPECT_TRUE (modes.getChild (mode).isEquivalentTo (again.getTree())) << "mode " << mode;
    }
}

TEST_F (VarnelTest, InstanceIsNoneAfterDeletion)
{
    deleteModel();
    // Asked twice, getInstance must not recreate a model that has been deleted.
    EXPECT_EQ (Varnel::getInstance(), nullptr);
    EXPECT_EQ (Varnel::getInstance(), nullptr);

    const MappingDocument later;   // asks for the model again: nothing is rebuilt
    EXPECT_EQ (Varnel::getInstanceWithoutCreating(), nullptr);
}

TEST_F (VarnelTest, ChangingTheModeMovesTheCurrentMap)
{
    // Mode 6 has a child, so the mapping moves to it and current takes its name.
    model().setCtMode (CtMode (6));
    EXPECT_EQ (model().getModes()[currentKey].toString(), "User Defined");
    EXPECT_EQ (model().getCurrentMapping().getTree(), model().getModes().getChild (6));
    EXPECT_EQ (model().getCtMode().getValue(), 6);

    // Mode 8 lies past the eight children, so no mapping is valid and current is empty. The mode
    // value itself is still kept as 8.
    model().setCtMode (CtMode (8));
    EXPECT_FALSE (model().getCurrentMapping().isValid());
    EXPECT_EQ (model().getModes()[currentKey].toString(), "");
    EXPECT_EQ (model().getCtMode().getValue(), 8);

    // Without a current map the toggle reaches only the header flag.
    model().setButtonToggle (0);
    EXPECT_EQ (controllerImage().headerSysex[5], HeaderFlag::buttonToggleOn);
}

TEST_F (VarnelTest, ButtonToggleMirrorsIntoTheHeaderFlag)
{
    auto& flags = controllerImage().headerSysex[5];
    flags = HeaderFlag::faderInstant;

    // A toggle value of 0 sets buttonToggleOn and 1 clears it. Only that bit changes, so
    // faderInstant survives, and the mapping stores the value as given.
    model().setButtonToggle (0);
    EXPECT_EQ (flags, HeaderFlag::faderInstant | HeaderFlag::buttonToggleOn);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 0);

    model().setButtonToggle (1);
    EXPECT_EQ (flags, HeaderFlag::faderInstant);
    EXPECT_EQ ((int) model().getCurrentMapping().getTree()[Keys::btntogg], 1);
}

TEST_F (VarnelTest, ProductIdAndDeviceNames)
{
    model().setProductId (125);
    EXPECT_EQ (model().getProductId(), 125);
    // The product id is kept as the pid attribute on the modes tree, so it is saved along with
    // them.
    EXPECT_EQ ((int) model().getModes()[pidKey], 125);

    // setDeviceNames sets the output device name to the text given, and setOutputDeviceName can
    // later replace it.
    model().setDeviceNames ("Orvane 61 MIDI 1");
    EXPECT_EQ (model().getOutputDeviceName(), "Orvane 61 MIDI 1");
    model().setOutputDeviceName ("other");
    EXPECT_EQ (model().getOutputDeviceName(), "other");
}

TEST_F (VarnelTest, CurrentRecordNumberReadsTheCurrentModesTable)
{
    // The record number depends on the current mode: index 3 reads differently under mode 1 and
    // under mode 9, which has no mapping.
    EXPECT_EQ (currentRecordNumber (3), 0x5D);
    model().setCtMode (CtMode (7));
    EXPECT_EQ (currentRecordNumber (5), 0x59);
    model().setCtMode (CtMode (9));   // no map: the blank mode reads the DAW table
    EXPECT_EQ (currentRecordNumber (3), 0x5B);
}

TEST_F (VarnelTest, SettingsAreWrittenAtDeletionWithEveryChange)
{
    // The value is changed in mode 1's mapping before the switch to mode 2, so it must survive in
    // child 1.
    model().getCurrentMapping().getControlById (3).setProperty (Keys::value, 42, nullptr);
    model().setCtMode (CtMode (2));
    const auto commonFile = SettingsStorage().getCommonFile();
    // Nothing is written while the model lives; deleting it is the save.
    EXPECT_FALSE (commonFile.exists());

    deleteModel();

    EXPECT_TRUE (commonFile.isAChildOf (commonFolder));
    const auto stored = readStoredModes (commonFile);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("current"), "Logic");
    // No product id was set, so none is stored.
    EXPECT_FALSE (stored->hasAttribute ("pid"));
    EXPECT_EQ (stored->getNumChildElements(), 8);

    const auto cubase = juce::ValueTree::fromXml (*stored->getChildElement (1));
    EXPECT_EQ (cubase[Keys::mode].toString(), "Cubase");
    EXPECT_EQ ((int) MappingDocument (cubase).getControlById (3)[Keys::value], 42);
    EXPECT_FALSE (SettingsStorage().getUserFile().exists());
}

TEST_F (VarnelTest, SettingsGoToTheUserFileWhenTheCommonOneCannotBeWritten)
{
    model().setProductId (104);
    ASSERT_TRUE (commonFolder.replaceWithText ("not a folder"));   // the common file's folder cannot be made

    // Deletion must fall back to the user file under userFolder, and the product id goes with it.
    deleteModel();

    const auto stored = readStoredModes (SettingsStorage().getUserFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getIntAttribute ("pid"), 104);
    EXPECT_TRUE (SettingsStorage().getUserFile().isAChildOf (userFolder));
}

TEST_F (VarnelTest, SettingsKeepOtherKeysTheFileHeld)
{
    {
        // Saved and closed in its own scope before the model writes, so the model finds the key on
        // disk.
        juce::PropertiesFile existing (SettingsStorage().getCommonFile(), SettingsStorage::options());
        existing.setValue ("other", "kept");
        ASSERT_TRUE (existing.save());
    }

    deleteModel();

    juce::PropertiesFile written (SettingsStorage().getCommonFile(), SettingsStorage::options());
    EXPECT_EQ (written.getValue ("other"), "kept");
    EXPECT_TRUE (written.containsKey ("modes"));
}

TEST_F (VarnelTest, SettingsOnAFullDiskKeepThePreviousFile)
{
    // Deleting the model first leaves a saved common file to compare against.
    deleteModel();
    const auto file = SettingsStorage().getCommonFile();
    juce::MemoryBlock previous;
    ASSERT_TRUE (file.loadFileAsData (previous));
    ASSERT_GT (previous.getSize(), 100u);

    SettingsStorage storage;
    juce::String changed ("changed ");
    // A fixed seed makes the digits the same on every run.
    juce::Random random (8);

    for (int i = 0; i < 2000; ++i)
        changed << juce::String::toHexString (random.nextInt (16));   // far more than the limit, compressed

    storage.getCommonSettings().setValue ("modes", changed);

    {
        // The limit lasts only for this scope, and the save inside it must report false.
        const ScopedFileSizeLimit fullDisk (100);
        EXPECT_FALSE (storage.saveIfNeeded());
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // The old file is unchanged and alone in its folder, so the failed save left no partial or
    // extra file behind.
    EXPECT_EQ (after, previous);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    // With room again the change is written, readable as before.
    EXPECT_TRUE (storage.saveIfNeeded());
    storage.closeFiles();
    juce::PropertiesFile written (file, SettingsStorage::options());
    EXPECT_EQ (written.getValue ("modes"), changed);
}

TEST_F (VarnelTest, SettingsAreWrittenByteForByteAsJuceWritesThem)
{
    // The storage and a plain juce::PropertiesFile get the same two keys in the same order, and
    // their files must match exactly.
    SettingsStorage storage;
    auto& settings = storage.getCommonSettings();
    settings.setValue ("first", "1");
    settings.setValue ("modes", model().getModes().createXml().get());
    storage.closeFiles();

    const auto reference = tempFolder.getFile().getChildFile ("reference.conf");
    {
        juce::PropertiesFile juceWritten (reference, SettingsStorage::options());
        juceWritten.setValue ("first", "1");
        juceWritten.setValue ("modes", model().getModes().createXml().get());
        ASSERT_TRUE (juceWritten.save());
    }

    juce::MemoryBlock ours, theirs;
    ASSERT_TRUE (storage.getCommonFile().loadFileAsData (ours));
    ASSERT_TRUE (reference.loadFileAsData (theirs));
    EXPECT_EQ (ours, theirs);
}

TEST_F (VarnelTest, ASettingsFileThatCannotBeReadIsLeftAsItWasAndSaidSoOnce)
{
    // Saves a file holding one key, then sets its permission bits; chmod must succeed.
    const auto withOtherKey = [] (const juce::File& file, mode_t mode)
    {
        juce::PropertiesFile existing (file, SettingsStorage::options());
        existing.setValue ("other", "kept");
        EXPECT_TRUE (existing.save());
        EXPECT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
    };

    struct Case { const char* what; std::function<void (const juce::File& common)> make; };

    using namespace SettingsFileBytes;
    // Makes a case that writes the given bytes as the common file.
    const auto holding = [] (const std::string& bytes) { return [bytes] (const juce::File& f) { EXPECT_TRUE (write (f, bytes)); }; };
    const Pairs other { { "other", "kept" } };

    // Each case leaves the common file in a state the storage must neither read nor overwrite, so
    // the settings must go to the user file instead.
    const Case cases[] = {
        { "no permission at all", [&] (const juce::File& f) { withOtherKey (f, 0); } },
        { "writable but not readable", [&] (const juce::File& f) { withOtherKey (f, 0200); } },
        { "an empty folder", [] (const juce::File& f) { EXPECT_TRUE (f.createDirectory()); } },
        { "not in the settings format", [] (const juce::File& f) { EXPECT_TRUE (f.replaceWithText ("<PROPERTIES/>")); } },

        // Bodies that do not decode, or whose count and strings do not end where the body ends.
        { "the compressed mark followed by junk", holding ("CPRP" "this is not a compressed stream") },
        { "the plain mark followed by junk", holding ("PROP" "this is no count and no pairs") },
        { "a count of INT_MIN", holding (plain (body (INT_MIN, other))) },
        { "a count above the pairs", holding (plain (body (2, other))) },
        { "pairs after the count", holding (compressed (body (1, { { "other", "kept" }, { "more", "pairs" } }))) },
        { "bytes after the compressed stream", holding (compressed (body (other)) + "junk") },
        { "an empty key, which JUCE's reading drops", holding (plain (body ({ { "", "dropped" }, { "other", "kept" } }))) },
        { "keys that JUCE would take for others", holding (plain (body ({ { "k\xE0x", "1" }, { "k", "2" } }))) },
        { "a key that JUCE would take for the program's own", holding (compressed (body ({ { "modes\xE0", "old" } }))) },
        { "an overlong key", holding (plain (body ({ { "k\xC0\xAF", "v" } }))) },
    };

    // Its kind and mode, and a digest of its bytes, as root (or the user) sees them.
    const auto state = [] (const juce::File& file)
    {
        // lstat looks at the entry itself without following a link. info is zeroed, so a failed
        // call reports mode 0.
        struct stat info {};
        ::lstat (file.getFullPathName().toRawUTF8(), &info);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // A hash of the bytes, enough to tell whether the content changed.
        const auto digest = std::hash<std::string_view>() ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });
        return juce::String::formatted ("mode %o, %d bytes, digest %zx", (unsigned) info.st_mode, (int) bytes.getSize(), digest);
    };

    int row = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own folders, so one case's file cannot affect the next.
        const auto folder = tempFolder.getFile().getChildFile ("row " + juce::String (++row));
        const SettingsStorage::ScopedFolders rowFolders (folder.getChildFile ("all-users"), folder.getChildFile ("user"));
        SettingsStorage storage;
        const auto common = storage.getCommonFile();
        ASSERT_TRUE (common.getParentDirectory().createDirectory());
        c.make (common);
        const auto before = state (common);

        // Every file and folder, the row folder included, is handed to the unprivileged user. The
        // permission bits then apply to the save, which root would pass by.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            ASSERT_TRUE (ScopedUnprivilegedUser::give (entry.getFile()));

        ASSERT_TRUE (ScopedUnprivilegedUser::give (folder));

        juce::String errors;
        {
            const ScopedUnprivilegedUser user;
            testing::internal::CaptureStderr();
            storage.getCommonSettings().setValue ("modes", model().getModes().createXml().get());
            storage.closeFiles();
            errors = testing::internal::GetCapturedStderr();
        }

        // Left as it was; the settings went to the user's file instead.
        EXPECT_EQ (state (common), before);
        EXPECT_NE (readStoredModes (storage.getUserFile()), nullptr);
        // The error must name the common file exactly once: reported, and reported only once.
        EXPECT_TRUE (errors.contains (common.getFullPathName()) && errors.indexOf (common.getFullPathName()) == errors.lastIndexOf (common.getFullPathName()))
            << errors;
    }
}

TEST_F (VarnelTest, SettingsAreNotWrittenThroughALinkAnotherAccountPlantedInASharedFolder)
{
    // Handing the link to another account needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another account";

    // The settings folder is sticky and open to all, as /tmp is; another account has made the
    // settings file a link to where the user (root here) would create a file.
    const auto common = SettingsStorage().getCommonFile();
    const auto folder = common.getParentDirectory().getFullPathName();
    ASSERT_TRUE (common.getParentDirectory().createDirectory());
    ASSERT_EQ (::chmod (folder.toRawUTF8(), 01777), 0);
    // The link's target, made.conf one level up, does not exist yet. lchown gives the link itself
    // to nobody, not what it points to.
    ASSERT_EQ (::symlink ("../made.conf", common.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::lchown (common.getFullPathName().toRawUTF8(), ScopedUnprivilegedUser::nobody, ScopedUnprivilegedUser::nobody), 0);

    deleteModel();

    // Deletion must neither create the target through the link nor replace the link, and the
    // settings must reach the user file.
    EXPECT_FALSE (common.getSiblingFile ("../made.conf").exists());
    EXPECT_EQ (common.getNativeLinkedTarget(), "../made.conf");
    EXPECT_NE (readStoredModes (SettingsStorage().getUserFile()), nullptr);
}
