// Text utilities, files and hashes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "app/document.h"
#include "app_fixture.h"
#include "core/config.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

// Checks the text, file and hash helpers of Document through their visible results: returned text,
// files on disk and toasts. The pure text cases run as plain tests, while those that touch files,
// toasts or the salt use this fixture, whose folder_ is the writable folder that SaveFile writes
// to. The hash tests build on each other: CreateHash is pinned to known digests first, and
// Encryption is then compared with CreateHash of the body plus the salt.
class DocumentUtil : public apptest::AppTest {};

TEST(DocumentText, ReplaceStringReplacesTheFirstMarkerOfItsNumber) {
    std::string text = "##1## digs ##2## gems, ##1## again";
    Document::ReplaceString(1, text, "Mine");
    EXPECT_EQ(text, "Mine digs ##2## gems, ##1## again");
    Document::ReplaceString(2, text, "12");
    EXPECT_EQ(text, "Mine digs 12 gems, ##1## again");
    Document::ReplaceString(3, text, "x");  // no such marker
    EXPECT_EQ(text, "Mine digs 12 gems, ##1## again");
    // A value that holds a marker is not read again.
    std::string twice = "##1####1##";
    // The first five characters are swapped for the same five, so the text stays as it was. A
    // replace that looped until no marker was left would never end here.
    Document::ReplaceString(1, twice, "##1##");
    EXPECT_EQ(twice, "##1####1##");
}

TEST(DocumentText, ReplaceStringAllContinuesAfterEachInsertedText) {
    struct Case {
        std::string text, from, to, expected;
    };
    // In the "aaa" row each of the three letters becomes two, which gives six. The "xyxy" row
    // shows that an empty replacement deletes every match.
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "a", "aa", "aaaaaa"},  // the inserted text is not
                                       // searched again
        {"abc", "", "x", "abc"},       // an empty search changes nothing
        {"", "a", "b", ""},
        {"$\"$", "\"", "$", "$$$"},
        {"xyxy", "xy", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Document::ReplaceStringAll(c.text, c.from, c.to), c.expected) << c.text;
    }
}

TEST(DocumentText, FileNameFromPathIsTheBaseNameWithoutExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name starts after the last slash and ends at the last dot behind it. So "a/b.c/d" gives
    // "d", because a dot in a folder name does not count, and "a/b.tar.gz" loses only ".gz".
    const Case cases[] = {
        {"UI/Animation/Mine_Effect.ExportJson", "Mine_Effect"},
        {"Hero_01.ExportJson", "Hero_01"},
        {"a/b.c/d", "d"},
        {"a/b.tar.gz", "b.tar"},
        {"noext", "noext"},
        {"dir/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Document::getFileNameFromPath(c.path), c.name) << c.path;
    }
}

TEST(DocumentText, PercentsAndWorldStageKeys) {
    // The result is a factor, 1 + percent / 100: 50 gives 1.5 and -25 gives 0.75. The 12.5 case
    // shows that a fraction of a percent is not cut off.
    EXPECT_FLOAT_EQ(Document::PercentIntToFloat(50), 1.5f);
    EXPECT_FLOAT_EQ(Document::PercentIntToFloat(-25), 0.75f);
    EXPECT_FLOAT_EQ(Document::PercentIntToFloat(12.5f), 1.125f);
    // Both keys fit world * 10 + stage: 1 * 10 + 10 = 20 and 2 * 10 + 1 = 21, so stage 10 of one
    // world is followed directly by stage 1 of the next.
    EXPECT_EQ(Document::WorldStageIndex(1, 10), 20);
    EXPECT_EQ(Document::WorldStageIndex(2, 1), 21);
}

TEST_F(DocumentUtil, SaveAndLoadGoThroughTheWritableFolderFirst) {
    Document::SaveFile("dbver.dat", "42");
    EXPECT_EQ(iotest::ReadFile(folder_ / "dbver.dat"), "42");
    EXPECT_TRUE(Document::isFileExist("dbver.dat"));
    EXPECT_EQ(Document::LoadFile("dbver.dat"), "42");

    // Files of the app's own resources are found after the writable folder.
    EXPECT_TRUE(Document::isFileExist("data/data_level.json"));
    EXPECT_NE(Document::LoadFile("data/data_level.json").find("SceneTransitionTime"),
              std::string::npos);
    // From here the same relative name exists in both places, and the writable copy must win over
    // the resource.
    PutWritable("data/data_level.json", "{}");
    EXPECT_EQ(Document::LoadFile("data/data_level.json"), "{}");

    // A missing file loads as empty text, just as an empty file would; isFileExist tells the two
    // apart.
    EXPECT_EQ(Document::LoadFile("missing.dat"), "");
    EXPECT_FALSE(Document::isFileExist("missing.dat"));
}

TEST_F(DocumentUtil, SaveWritesTheTextUpToAZeroByteAndLoadKeepsEveryLine) {
    // The length 12 counts six letters, the zero byte and five more letters; without it the string
    // would already end at the zero byte and the test would prove nothing.
    Document::SaveFile("cut.txt", std::string("before\0after", 12));
    EXPECT_EQ(iotest::ReadFile(folder_ / "cut.txt"), "before");
    // A very long line, an empty line and a last line without a line break must all come back
    // unchanged.
    std::string lines(3000, 'x');
    lines += "\nsecond line\n\nlast";
    Document::SaveFile("long.txt", lines);
    EXPECT_EQ(Document::LoadFile("long.txt"), lines);
}

TEST_F(DocumentUtil, SaveIntoAMissingFolderWritesNothing) {
    Document::SaveFile("no/such/folder/file.txt", "x");
    EXPECT_FALSE(Document::isFileExist("no/such/folder/file.txt"));
}

TEST_F(DocumentUtil, RemoveFileAndItsToast) {
    Document::SaveFile("resver.dat", "3");
    Document::RemoveFile("resver.dat");
    EXPECT_FALSE(Document::isFileExist("resver.dat"));
    EXPECT_TRUE(Toasts().empty());
    // The file is already gone, so this second removal fails and raises the toast; the successful
    // one before it stayed silent.
    Document::RemoveFile("resver.dat");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Remove File Error - resver.dat\n"}));
}

TEST_F(DocumentUtil, CreateDirectoryMakesTheFolder) {
    std::string path = folder_ / "Resources";
    Document::CreateDirectory(path);
    struct stat info;
    // Stops the test on failure, since info is only filled in when stat succeeds.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(DocumentUtil, CreateHashIsTheUpperCaseSha1Text) {
    EXPECT_EQ(Document::CreateHash("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(Document::CreateHash(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST_F(DocumentUtil, EncryptionHashesTheTextWithTheConfiguredSalt) {
    ASSERT_TRUE(Config::SetRequestHashSalt("pqrstuvw"));
    eng::LogCapture log;
    std::string body = "{\"uuid\":\"12\"}";
    // The salt goes after the body, and the joined text is hashed once.
    EXPECT_EQ(Document::Encryption(body), Document::CreateHash(body + "pqrstuvw"));
    EXPECT_NE(Document::Encryption(body), Document::Encryption("{\"uuid\":\"13\"}"));
    EXPECT_FALSE(log.Contains("pqrstuvw"));
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(DocumentUtil, EncryptionWithoutASaltGivesNoHashAndSaysWhy) {
    EXPECT_EQ(Document::Encryption("{}"), "");
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_NE(Toasts()[0].find("salt is not configured"), std::string::npos);
    // The environment is read when nothing was set.
    Config::Reset();
    ::setenv(Config::kSaltVariable, "abcdefgh", 1);
    // The variable's value is used just like a salt that was set. It is cleared afterwards because
    // the environment is shared by the whole process.
    EXPECT_EQ(Document::Encryption("{}"), Document::CreateHash("{}abcdefgh"));
    ::unsetenv(Config::kSaltVariable);
}

}  // namespace
