/*
 * Checks a store of bools, ints and strings kept in one file: what survives reopening, what a
 * missing or damaged file gives, and what happens when writing fails. Opening a second store on
 * the same path stands for a restart, or shows what is really on disk, since a store also answers
 * from values held in memory. The expected log lines tell the failure cases apart. The last test
 * uses the shared store, which follows FileUtils' writable folder and so must be told of a folder
 * first.
 */
#include "engine/settings_store.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/log.h"

namespace {

using eng::SettingsStore;
using iotest::PutFile;
using iotest::ReadFile;
using iotest::TempFolder;

class SettingsStoreTest : public ::testing::Test {
protected:
    std::string SettingsPath() const { return folder / SettingsStore::kFileName; }
    // Each test gets its own folder, so it begins without a settings file unless it writes one.
    TempFolder folder;
};

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveARestart) {
    {
        SettingsStore store(SettingsPath());
        EXPECT_TRUE(store.SetBool("BGM_IS_ON", false));
        EXPECT_TRUE(store.SetBool("GAME_AGREEMENT", true));
        EXPECT_TRUE(store.SetInt("POPUP_PURCHASE", 212));
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
        // before the minus sign is applied.
        EXPECT_TRUE(store.SetInt("NEGATIVE", -2147483647 - 1));
        // The length is given so that the text goes on past the nul in its middle; without it the
        // string would end there, at 17 characters.
        EXPECT_TRUE(store.SetString("NAME", std::string("quote\" slash\\ nul\0 end", 22)));
        EXPECT_TRUE(store.SetString("EMPTY", ""));
        // A set replaces a value of another type.
        EXPECT_TRUE(store.SetInt("CHANGED", 1));
        EXPECT_TRUE(store.SetBool("CHANGED", true));
    }
    SettingsStore reopened(SettingsPath());
    EXPECT_FALSE(reopened.GetBool("BGM_IS_ON", true));
    EXPECT_TRUE(reopened.GetBool("GAME_AGREEMENT", false));
    EXPECT_EQ(reopened.GetInt("POPUP_PURCHASE", -1), 212);
    EXPECT_EQ(reopened.GetInt("NEGATIVE", 0), -2147483647 - 1);
    EXPECT_EQ(reopened.GetString("NAME", "x"), std::string("quote\" slash\\ nul\0 end", 22));
    EXPECT_EQ(reopened.GetString("EMPTY", "x"), "");
    EXPECT_TRUE(reopened.GetBool("CHANGED", false));
    // The key now holds a bool, so an int read gives the caller's 7 and neither the old 1 nor a
    // converted true.
    EXPECT_EQ(reopened.GetInt("CHANGED", 7), 7);
    // Absent keys give the caller's default.
    EXPECT_TRUE(reopened.GetBool("P_M_IS_ON", true));
    EXPECT_EQ(reopened.GetInt("ABSENT", -1), -1);
    EXPECT_EQ(reopened.GetString("ABSENT", "dflt"), "dflt");
}

TEST_F(SettingsStoreTest, EverySetIsOnDiskAtOnceWithNoTemporaryFileLeft) {
    SettingsStore store(SettingsPath());
    store.SetInt("COUNT", 1);
    store.SetInt("COUNT", 2);
    // A second reader sees the latest value without any flush.
    SettingsStore reader(SettingsPath());
    EXPECT_EQ(reader.GetInt("COUNT", 0), 2);
    EXPECT_EQ(ReadFile(SettingsPath() + ".tmp"), "");
    struct stat st;
    // An empty read cannot tell a missing file from an empty one, so this checks that the path
    // itself is gone.
    EXPECT_NE(::stat((SettingsPath() + ".tmp").c_str(), &st), 0);

    store.SetInt("COUNT", 3);
    // The reader was opened before the write of 3. Reloading brings in what the other store has
    // written since.
    reader.Reload();
    EXPECT_EQ(reader.GetInt("COUNT", 0), 3);
}

TEST_F(SettingsStoreTest, AMissingFileGivesDefaultsWithALogLine) {
    eng::LogCapture log;
    SettingsStore store(SettingsPath());
    EXPECT_TRUE(store.GetBool("BGM_IS_ON", true));
    EXPECT_TRUE(log.Contains("no settings file yet"));
}

TEST_F(SettingsStoreTest, ACorruptFileGivesDefaultsAndIsReplacedByTheNextSet) {
    // Valid JSON whose root is not an object counts as corrupt just like text that does not parse.
    // The binary case gives its length because its first byte is a nul.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", "{\"BGM_IS_ON\": false, \"EM_IS"},
        {"array root", "[false]"},
        {"string root", "\"BGM_IS_ON\""},
        {"binary", std::string("\x00\xff\xfe{", 4)},
        {"trailing garbage", "{\"BGM_IS_ON\": false} xx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PutFile(SettingsPath(), c.bytes);
        eng::LogCapture log;
        SettingsStore store(SettingsPath());
        // The truncated and trailing-garbage cases both contain this key as false. Getting the
        // default shows that nothing is salvaged from the readable part.
        EXPECT_TRUE(store.GetBool("BGM_IS_ON", true));
        EXPECT_TRUE(log.Contains("corrupt settings file"));

        ASSERT_TRUE(store.SetBool("EM_IS_ON", false));
        SettingsStore reopened(SettingsPath());
        EXPECT_FALSE(reopened.GetBool("EM_IS_ON", true));
        // The file written by the set holds nothing from the damaged one, so this key is simply
        // absent.
        EXPECT_TRUE(reopened.GetBool("BGM_IS_ON", true));
    }
}

TEST_F(SettingsStoreTest, EntriesOfTheWrongTypeAreSkippedAndTheRestIsKept) {
    PutFile(SettingsPath(),
            "{\"GOOD\": 5, \"FLOAT\": 1.5, \"HUGE\": 4294967296, \"NULL\": null,"
            " \"LIST\": [1], \"FLAG\": true, \"TEXT\": \"t\"}");
    eng::LogCapture log;
    SettingsStore store(SettingsPath());
    EXPECT_EQ(store.GetInt("GOOD", 0), 5);
    EXPECT_EQ(store.GetInt("FLOAT", -1), -1);
    // 4294967296 is 2 to the power of 32. It is left out, not cut down to the 0 that its low 32
    // bits would give.
    EXPECT_EQ(store.GetInt("HUGE", -1), -1);
    EXPECT_EQ(store.GetInt("NULL", -1), -1);
    EXPECT_TRUE(store.GetBool("FLAG", false));
    EXPECT_EQ(store.GetString("TEXT", ""), "t");
    EXPECT_TRUE(log.Contains("ignoring \"FLOAT\""));

    // Reading a key as another type than it holds gives the default.
    log.Clear();
    EXPECT_FALSE(store.GetBool("GOOD", false));
    EXPECT_EQ(store.GetString("FLAG", "d"), "d");
    // The log was emptied after loading, so this line comes from the read and not from opening the
    // file.
    EXPECT_TRUE(log.Contains("\"GOOD\" holds another type"));
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileWholeAndIsRetriedLater) {
    SettingsStore store(SettingsPath());
    ASSERT_TRUE(store.SetInt("LEVEL", 1));
    std::string before = ReadFile(SettingsPath());

    // A folder where the temporary file must go makes every write fail.
    ASSERT_EQ(::mkdir((SettingsPath() + ".tmp").c_str(), 0775), 0);
    eng::LogCapture log;
    // The result tells whether the value reached the disk, not whether the store took it.
    EXPECT_FALSE(store.SetInt("LEVEL", 2));
    EXPECT_TRUE(log.Contains("cannot create"));
    EXPECT_EQ(store.GetInt("LEVEL", 0), 2);  // kept in memory
    EXPECT_EQ(ReadFile(SettingsPath()), before);
    // A store opened afresh sees the 1 on disk, while the first one answers 2 from memory.
    EXPECT_EQ(SettingsStore(SettingsPath()).GetInt("LEVEL", 0), 1);

    // Setting the same value again still writes, once writing works again.
    ASSERT_EQ(::rmdir((SettingsPath() + ".tmp").c_str()), 0);
    EXPECT_TRUE(store.SetInt("LEVEL", 2));
    EXPECT_EQ(SettingsStore(SettingsPath()).GetInt("LEVEL", 0), 2);
}

TEST_F(SettingsStoreTest, TheSharedStoreFollowsTheWritableFolder) {
    TempFolder other;
    eng::FileUtils::Instance().SetWritablePath(folder.path());
    ASSERT_TRUE(SettingsStore::Instance().SetBool("GUEST_LOGIN", true));
    EXPECT_EQ(SettingsStore::Instance().file_path(), SettingsPath());

    eng::FileUtils::Instance().SetWritablePath(other.path());
    // The shared store now works on the other folder's file, where the key does not exist yet.
    EXPECT_FALSE(SettingsStore::Instance().GetBool("GUEST_LOGIN", false));
    ASSERT_TRUE(SettingsStore::Instance().SetBool("GUEST_LOGIN", false));

    eng::FileUtils::Instance().SetWritablePath(folder.path());
    // Back in the first folder its own true is found again, untouched by the false set in the
    // other.
    EXPECT_TRUE(SettingsStore::Instance().GetBool("GUEST_LOGIN", false));

    // With no writable folder nothing is persisted, but values still work.
    eng::FileUtils::Instance().SetWritablePath("");
    eng::LogCapture log;
    // False because nothing was written; the value can still be read back below.
    EXPECT_FALSE(SettingsStore::Instance().SetInt("X", 4));
    EXPECT_EQ(SettingsStore::Instance().GetInt("X", 0), 4);
    EXPECT_TRUE(log.Contains("no writable folder"));
}

}  // namespace
