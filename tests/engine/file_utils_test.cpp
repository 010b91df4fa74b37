/*
 * Checks how FileUtils finds, reads, writes and removes files, using real temporary folders. A
 * relative name is tried in a list of folders, by default the writable folder and then the
 * resource root, and the first hit wins; an absolute path is used as it is. FileUtils is a
 * singleton with settable folders, so the fixture points it at two new folders before each test
 * and unsets them afterwards. Failures come back as an empty result or false, and several tests
 * also look for the matching log line.
 */
#include "engine/file_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io_temp_folder.h"
#include "engine/log.h"

namespace {

using eng::FileUtils;
using iotest::PutFile;
using iotest::ReadFile;
using iotest::TempFolder;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files().SetWritablePath(writable.path());
        files().SetResourceRoot(resources.path());
        files().SetSearchPaths({});
    }
    // The singleton outlives the test, so the folders are unset to keep this test's paths out of
    // the next one.
    void TearDown() override {
        files().SetWritablePath("");
        files().SetResourceRoot("");
        files().SetSearchPaths({});
    }
    static FileUtils& files() { return FileUtils::Instance(); }

    TempFolder writable;
    TempFolder resources;
};

// Covers the four combinations of a file being present or absent in the two folders. The text
// stored in each copy tells which one was read.
TEST_F(FileUtilsTest, RelativeNamesTryTheWritableFolderFirstThenTheResourceRoot) {
    struct Case {
        const char* name;
        bool in_writable;
        bool in_resources;
        const char* expected_text;  // nullptr: not found
    };
    const Case cases[] = {
        {"only_writable.txt", true, false, "writable"},
        {"only_resource.txt", false, true, "resource"},
        {"both.txt", true, true, "writable"},
        {"neither.txt", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.in_writable) {
            PutFile(writable / c.name, "writable");
        }
        if (c.in_resources) {
            PutFile(resources / c.name, "resource");
        }
        std::string full = files().FullPathForFilename(c.name);
        if (c.expected_text == nullptr) {
            EXPECT_EQ(full, "");
            EXPECT_FALSE(files().IsFileExist(c.name));
            continue;
        }
        // The expected text doubles as the key to the folder that must have won.
        std::string folder =
            std::string(c.expected_text) == "writable" ? writable.path() : resources.path();
        EXPECT_EQ(full, folder + "/" + c.name);
        EXPECT_TRUE(files().IsFileExist(c.name));
        EXPECT_EQ(files().GetStringFromFile(c.name), c.expected_text);
    }
}

TEST_F(FileUtilsTest, FilesInSubfoldersAndAbsolutePathsResolve) {
    // An ASSERT, because the rest of the test builds on this folder.
    ASSERT_TRUE(files().CreateDirectory(resources / "data/sub"));
    PutFile(resources / "data/sub/table.json", "{}");
    EXPECT_EQ(files().FullPathForFilename("data/sub/table.json"),
              resources / "data/sub/table.json");

    std::string absolute = writable / "abs.bin";
    PutFile(absolute, "x");
    EXPECT_EQ(files().FullPathForFilename(absolute), absolute);
    // A folder is not a file.
    EXPECT_EQ(files().FullPathForFilename("data"), "");
    EXPECT_EQ(files().FullPathForFilename(resources.path()), "");
    // An empty name must not resolve to one of the searched folders.
    EXPECT_EQ(files().FullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, SearchPathsReplaceTheWritableFolderAndKeepTheResourceRootLast) {
    TempFolder first;
    TempFolder second;
    EXPECT_EQ(files().GetSearchPaths(),
              (std::vector<std::string>{writable.path() + "/", resources.path() + "/"}));

    // Four entries become two: the empty one and the repeated first one are dropped, a missing
    // final slash is added and an existing one is not doubled. The resource root is then appended.
    files().SetSearchPaths({first.path(), "", second.path() + "/", first.path()});
    EXPECT_EQ(files().GetSearchPaths(),
              (std::vector<std::string>{first.path() + "/", second.path() + "/",
                                        resources.path() + "/"}));
    PutFile(second / "a.txt", "second");
    PutFile(resources / "a.txt", "resource");
    PutFile(writable / "a.txt", "writable");  // no longer searched
    EXPECT_EQ(files().GetStringFromFile("a.txt"), "second");
    // The name was found in the second folder a moment ago. A lookup result therefore may not be
    // remembered once a file appears in an earlier folder.
    PutFile(first / "a.txt", "first");
    EXPECT_EQ(files().GetStringFromFile("a.txt"), "first");

    // An empty list brings back the default order, with the writable folder first.
    files().SetSearchPaths({});
    EXPECT_EQ(files().GetStringFromFile("a.txt"), "writable");
}

TEST_F(FileUtilsTest, UnsetFoldersNeverFallBackToTheCurrentDirectory) {
    TempFolder cwd;
    // The file really exists in the current directory, so joining the name to an unset, empty
    // folder would find it.
    PutFile(cwd / "here.txt", "here");
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    files().SetWritablePath("");
    files().SetResourceRoot("");
    eng::LogCapture log;
    std::string found = files().FullPathForFilename("here.txt");
    std::string text = files().GetStringFromFile("here.txt");
    // The working directory belongs to the whole process, so it is restored before the stored
    // results are checked.
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(found, "");
    EXPECT_EQ(text, "");
    EXPECT_TRUE(files().GetSearchPaths().empty());
}

TEST_F(FileUtilsTest, MissingFilesReadAsEmptyWithALogLine) {
    eng::LogCapture log;
    EXPECT_EQ(files().GetStringFromFile("missing/file.json"), "");
    EXPECT_TRUE(files().GetDataFromFile("missing/file.json").empty());
    EXPECT_TRUE(log.Contains("file not found: missing/file.json"));
}

TEST_F(FileUtilsTest, WrittenBytesReadBackExactlyAndAWriteReplacesTheWholeFile) {
    // Zero bytes, line ends and 0xff would be cut or changed by code that treats the data as text.
    std::vector<uint8_t> bytes = {0x00, 0xff, 'a', '\n', 0x00, '\r', 0x7f};
    // Brings the total to 70007 bytes; the cast keeps the low eight bits, so i = 9 gives 279 and
    // stores 23.
    for (int i = 0; i < 70000; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 31));  // spans several read buffers
    }
    std::string path = writable / "blob.bin";
    ASSERT_TRUE(files().WriteDataToFile(path, bytes));
    EXPECT_EQ(files().GetDataFromFile("blob.bin"), bytes);

    // Five bytes replace 70007, so any tail of the old content would show.
    ASSERT_TRUE(files().WriteStringToFile(path, "short"));
    EXPECT_EQ(files().GetStringFromFile("blob.bin"), "short");
    // A null pointer is accepted with length 0 and leaves an empty file. The existence check is
    // needed because a missing file also reads as empty.
    ASSERT_TRUE(files().WriteDataToFile(path, nullptr, 0));
    EXPECT_TRUE(files().IsFileExist("blob.bin"));
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(FileUtilsTest, AWriteThatCannotCreateItsFileFailsWithALogLine) {
    eng::LogCapture log;
    // Writing does not create missing parent folders; CreateDirectory has to come first.
    EXPECT_FALSE(files().WriteStringToFile(writable / "no/such/folder/f.txt", "x"));
    EXPECT_FALSE(files().WriteStringToFile("", "x"));
    EXPECT_TRUE(log.Contains("cannot create"));
}

TEST_F(FileUtilsTest, RemoveDeletesTheWritableCopyButNeverAResource) {
    PutFile(writable / "both.txt", "writable");
    PutFile(resources / "both.txt", "resource");
    PutFile(resources / "packaged.txt", "resource");

    // Removing the writable copy uncovers the resource of the same name.
    EXPECT_TRUE(files().RemoveFile("both.txt"));
    EXPECT_EQ(files().GetStringFromFile("both.txt"), "resource");

    eng::LogCapture log;
    // Just the resource is left under this name now, so there is nothing that may be removed.
    EXPECT_FALSE(files().RemoveFile("both.txt"));
    EXPECT_FALSE(files().RemoveFile("packaged.txt"));
    EXPECT_FALSE(files().RemoveFile("never_there.txt"));
    EXPECT_TRUE(log.Contains("nothing to remove: never_there.txt"));
    EXPECT_EQ(ReadFile(resources / "packaged.txt"), "resource");

    std::string absolute = writable / "abs.txt";
    PutFile(absolute, "x");
    EXPECT_TRUE(files().RemoveFile(absolute));
    EXPECT_FALSE(files().IsFileExist(absolute));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesParentsWithMode0775) {
    // The umask strips bits from the mode of new folders: 022 would turn 0775 into 0755. It is
    // process-wide, so the old mask goes back before the first ASSERT can leave the test.
    mode_t old_mask = ::umask(0);
    bool made = files().CreateDirectory(writable / "data/sub/deeper");
    // A folder that already exists counts as success, with or without a final slash.
    bool again = files().CreateDirectory(writable / "data/sub/");
    ::umask(old_mask);
    ASSERT_TRUE(made);
    EXPECT_TRUE(again);
    for (const char* folder : {"data", "data/sub", "data/sub/deeper"}) {
        SCOPED_TRACE(folder);
        struct stat st;
        ASSERT_EQ(::stat((writable / folder).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 0777, 0775u);
    }
    ASSERT_TRUE(files().WriteStringToFile(writable / "data/sub/deeper/f.txt", "ok"));
    EXPECT_EQ(files().GetStringFromFile("data/sub/deeper/f.txt"), "ok");
}

TEST_F(FileUtilsTest, CreateDirectoryFailsWhenAFileIsInTheWay) {
    PutFile(writable / "blocker", "x");
    eng::LogCapture log;
    // Three ways to fail: a file where a parent folder is needed, a file at the target itself, and
    // an empty path.
    EXPECT_FALSE(files().CreateDirectory(writable / "blocker/sub"));
    EXPECT_FALSE(files().CreateDirectory(writable / "blocker"));
    EXPECT_FALSE(files().CreateDirectory(""));
    EXPECT_TRUE(log.Contains("cannot create folder"));
    EXPECT_EQ(ReadFile(writable / "blocker"), "x");
}

}  // namespace
