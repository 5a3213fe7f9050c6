#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The model's settings storage: a properties file for all users and one for the current
    user, with the common file used unless it cannot be written. A write that fails (a full
    disk) leaves the previous file as it was.

    The files are in the format of JUCE's compressed binary properties files, but read here:
    only a regular file is read, and opening one never waits (a FIFO would wait for a writer).
    A file that is there but cannot be read (no permission, no regular file, not in the format,
    a body that does not decode or does not end where its count and strings end) is never
    written, so that nothing it holds is lost; standard error says so, once per file. A
    compressed body that the file cuts short is read as JUCE reads it, up to the cut. Every key
    and value a file held is written back with the bytes it held: a value's bytes need not be
    UTF-8, and a file with a key that JUCE could take for another (bytes that are not the UTF-8
    JUCE writes for it) counts as unreadable. A repeated key keeps its first place and its last
    value, as JUCE reads it.

    The files lie in "VelkAudioWorks/ORV" below the all-users and the per-user
    application-data folders; on Linux those are the folders JUCE's properties files use
    ("/var" and the home folder). Tests point both folders elsewhere with `ScopedFolders`.
*/
class SettingsStorage final
{
public:
    SettingsStorage();
    ~SettingsStorage();

    static juce::PropertiesFile::Options options();

    /** The common file, or the user file when the common one cannot be saved. Opens and
        loads both files on first use and tries one save of the common file to decide. */
    juce::PropertySet& getCommonSettings();

    /** Writes each file that changed; false when one could not be written, which then keeps
        its previous contents. */
    bool saveIfNeeded();

    /** Saves what changed and closes both files. */
    void closeFiles();

    juce::File getCommonFile() const;
    juce::File getUserFile() const;

    /** Puts the two application-data folders elsewhere for its lifetime. */
    class ScopedFolders final
    {
    public:
        ScopedFolders (const juce::File& allUsersFolder, const juce::File& userFolder);
        ~ScopedFolders();

    private:
        juce::File previousCommon, previousUser;
        JUCE_DECLARE_NON_COPYABLE (ScopedFolders)
    };

private:
    class SettingsFile;
    std::unique_ptr<SettingsFile> commonProps, userProps;
    int commonIsReadOnly = 0;   // 0 not tested yet, 1 read-only, -1 writable

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStorage)
};
