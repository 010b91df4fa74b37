// Text and balance tables: lookups, their misses and toasts, fonts and the
// explanation files; and the data files the app ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "app_fixture.h"
#include "engine/log.h"

namespace {

// These tests cover how Document reads its JSON tables and what a caller gets when a key, type or
// file is wrong. Tables are loaded by parseData and then answered from memory, while explanation
// and help texts are read from their files on each call. Most tests write small files to the
// writable folder, parse, look values up and compare the toasts, which record misses in order. The
// last test writes nothing and so reads the data the app ships.
class DocumentTables : public apptest::AppTest {
protected:
    // Test tables in the writable folder, which is searched before the
    // app's own data.
    void WriteTables() {
        // "Text" holds a digit inside a string, to show that a text is not converted to a number.
        PutWritable("data/data_level.json",
                    R"({"SceneTransitionTime": 0.5, "Two": 2, "Text": "2", "Big": 1e3})");
        PutWritable("data/data_filename.json", R"({"BattleBG": "UI/bg_battle.png"})");
        PutWritable("data/data_etc.json", R"({"Limit": 7})");
        // Two good points, then one entry for each way a point can be malformed.
        PutWritable("data/data_pos.json",
                    R"({"Battle_Monster": [640, 300], "Slot1": [10, -20], "Bad": [1.5, 2],
                        "Short": [1], "Long": [1, 2, 3], "NotArray": 3})");
        PutWritable("data/data_dialog_taiwan.json",
                    R"({"NetworkError0": "The network failed.", "Number": 5,
                        "AnalyticsEventType5": "GAME_EXIT"})");
        PutWritable("data/data_ui_taiwan.json",
                    R"({"GuestLogin": "Play as guest", "LoginGradeText3": "Gold member"})");
    }
};

TEST_F(DocumentTables, KeysWithAnIndexAppendItsDigits) {
    WriteTables();
    doc().parseData();
    // An index of -1, also the default, adds nothing to the key.
    EXPECT_EQ(doc().getDataUiString("GuestLogin", -1), "Play as guest");
    EXPECT_EQ(doc().getDataUiString("GuestLogin"), "Play as guest");
    EXPECT_EQ(doc().getDataUiString("LoginGradeText", 3), "Gold member");
    // Zero is a real index: the key looked up is "NetworkError0".
    EXPECT_EQ(doc().getDataDialogString("NetworkError", 0), "The network failed.");
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(DocumentTables, EveryMissIsToastedWithTheFullKeyAndGivesEmptyText) {
    WriteTables();
    doc().parseData();
    EXPECT_EQ(doc().getDataDialogString("NetworkError", 1), "");
    // Asked twice on purpose: a repeated miss is toasted again.
    EXPECT_EQ(doc().getDataDialogString("NetworkError", 1), "");
    EXPECT_EQ(doc().getDataDialogString("Number"), "");  // not a text
    EXPECT_EQ(doc().getDataUiString("Missing", 12), "");
    EXPECT_EQ(doc().getDataStringValue(DataTable::FileName, "Nope"), "");
    EXPECT_EQ(doc().getDataStringValue(DataTable::Etc, "Limit"), "");  // not a text
    EXPECT_EQ(doc().getDataStringValue(9, "BattleBG"), "");            // no such table
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "Text"), 0.0);
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "Nope"), 0.0);
    EXPECT_EQ(doc().getDataDoubleValue(-1, "Two"), 0.0);
    // The toasts come in call order and name the key with its index added, so "Missing" with 12
    // reads "Missing12". The general getters also give the table number, even one that does not
    // exist.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{
                            "Dialog - Key : NetworkError1 - Not Found\n",
                            "Dialog - Key : NetworkError1 - Not Found\n",
                            "Dialog - Key : Number - Not Found\n",
                            "UI - Key : Missing12 - Not Found\n",
                            "ERROR---GET_DATA_STRING\nType:1, key:Nope\n",
                            "ERROR---GET_DATA_STRING\nType:2, key:Limit\n",
                            "ERROR---GET_DATA_STRING\nType:9, key:BattleBG\n",
                            "ERROR---GET_DATA_DOUBLE\nType:0, key:Text\n",
                            "ERROR---GET_DATA_DOUBLE\nType:0, key:Nope\n",
                            "ERROR---GET_DATA_DOUBLE\nType:-1, key:Two\n",
                        }));
}

TEST_F(DocumentTables, ValuesOfEachKind) {
    WriteTables();
    doc().parseData();
    EXPECT_EQ(doc().getDataStringValue(DataTable::FileName, "BattleBG"), "UI/bg_battle.png");
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "Two"), 2.0);
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "SceneTransitionTime"), 0.5);
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "Big"), 1000.0);
    // The text getter treats this same entry as a miss, because it holds a number.
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Etc, "Limit"), 7.0);

    eng::Vec2 p = doc().getDataPointValue(DataTable::Position, "Battle_Monster");
    EXPECT_EQ(p.x, 640.0f);
    EXPECT_EQ(p.y, 300.0f);
    // The index is joined to the name, so this reads "Slot1".
    p = doc().getDataPointIndexValue(DataTable::Position, "Slot", 1);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, -20.0f);
    // Anything but two integers is (0, 0), without a toast.
    for (const char* key : {"Missing", "Bad", "Short", "Long", "NotArray"}) {
        p = doc().getDataPointValue(DataTable::Position, key);
        EXPECT_EQ(p.x, 0.0f) << key;
        EXPECT_EQ(p.y, 0.0f) << key;
    }
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(DocumentTables, FileThatDoesNotParseLeavesItsTableEmptyWithItsToast) {
    WriteTables();
    // Cut off after the colon, so the parser fails.
    PutWritable("data/data_dialog_taiwan.json", "{\"NetworkError0\": ");
    PutWritable("data/data_pos.json", "[1, 2]");  // JSON, but not an object
    eng::LogCapture log;
    doc().parseData();
    EXPECT_TRUE(log.Contains("data parse"));
    EXPECT_TRUE(log.Contains("data parse end"));
    std::vector<std::string> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 2u);
    // A position of 0 from rfind means that the toast starts with this text; what follows the
    // first line is not compared.
    EXPECT_EQ(toasts[0].rfind("ERROR-->Position\n", 0), 0u) << toasts[0];
    EXPECT_EQ(toasts[1].rfind("ERROR-->Dialog\n", 0), 0u) << toasts[1];
    EXPECT_EQ(doc().getDataDialogString("NetworkError", 0), "");
    // Position was valid JSON but not an object, and its table is left as empty as the one that
    // failed to parse.
    EXPECT_EQ(doc().getDataPointValue(DataTable::Position, "Battle_Monster").x, 0.0f);
    // The other tables are read.
    EXPECT_EQ(doc().getDataUiString("GuestLogin"), "Play as guest");
}

TEST_F(DocumentTables, ParsingAgainReadsFilesDownloadedSince) {
    WriteTables();
    doc().parseData();
    PutWritable("data/data_ui_taiwan.json", R"({"GuestLogin": "Guest"})");
    // The file has changed on disk, but lookups answer from what was parsed before.
    EXPECT_EQ(doc().getDataUiString("GuestLogin"), "Play as guest");
    doc().parseData();
    EXPECT_EQ(doc().getDataUiString("GuestLogin"), "Guest");
}

// Without parseData the tables are empty, so a lookup gives the default value and a toast, as for
// any missing key.
TEST_F(DocumentTables, LookupsBeforeParsingAreMisses) {
    EXPECT_EQ(doc().getDataUiString("GuestLogin"), "");
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "SceneTransitionTime"), 0.0);
    EXPECT_EQ(Toasts().size(), 2u);
}

TEST_F(DocumentTables, LanguageIsFixed) {
    EXPECT_EQ(Document::GetLanguageCode(), "taiwan");
    for (const char* code : {"ko", "jp", "ch", "en", "Indonesia", "taiwan"}) {
        EXPECT_EQ(Document::NormalizeLanguageCode(code), code);
    }
    // A code outside the list becomes "ko", and the comparison is case sensitive, so "Taiwan" is
    // not recognised.
    EXPECT_EQ(Document::NormalizeLanguageCode("fr"), "ko");
    EXPECT_EQ(Document::NormalizeLanguageCode("Taiwan"), "ko");
}

TEST_F(DocumentTables, FontListOfTheLanguage) {
    PutWritable("data/data_font.json",
                R"({"ko": ["UI/ko.fnt"], "taiwan": ["UI/font_a.fnt", "UI/font_b.fnt", 3]})");
    doc().LoadFontData();
    // The list of the other language is ignored and the number 3 is skipped, which leaves two
    // fonts. Valid indices are therefore 0 and 1, and both 2 and -1 are toasted below.
    EXPECT_EQ(doc().getFontCount(), 2u);
    EXPECT_EQ(doc().GetFontData(0), "UI/font_a.fnt");
    EXPECT_EQ(doc().GetFontData(1), "UI/font_b.fnt");
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(doc().GetFontData(2), "");
    EXPECT_EQ(doc().GetFontData(-1), "");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"NotFind FontData\n", "NotFind FontData\n"}));
}

TEST_F(DocumentTables, FontFileThatDoesNotParse) {
    PutWritable("data/data_font.json", "not json");
    doc().LoadFontData();
    // The failure is toasted once and leaves the list empty.
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(Toasts()[0].rfind("ERROR-->Font\n", 0), 0u);
    EXPECT_EQ(doc().getFontCount(), 0u);
}

TEST_F(DocumentTables, ExplanationTextsByKind) {
    // The "exp7" member is there to show that "text" wins for kind 0 even when the number matches.
    PutWritable("data/data_click_exp_taiwan.json", R"({"text": "Tap!", "exp7": "not this"})");
    PutWritable("data/data_mastery_exp_taiwan.json", R"({"exp101": "Mastery 101", "exp2": 2})");
    PutWritable("data/data_weapon_exp_taiwan.json", R"({"exp3": "Club"})");
    PutWritable("data/data_character_exp_taiwan.json", R"({"exp1": "Knight"})");
    PutWritable("data/data_world_stage_exp_taiwan.json", R"({"exp21": "Area 2, stage 1"})");
    PutWritable("data/data_statue_exp_taiwan.json", R"({"exp2": "Statue two"})");
    // Kind 0 gives its "text" whatever the number.
    EXPECT_EQ(doc().getDataExpText(0, 7), "Tap!");
    EXPECT_EQ(doc().getDataExpText(0, 99), "Tap!");
    EXPECT_EQ(doc().getDataExpText(1, 101), "Mastery 101");
    // Unlike the table getters, this one gives empty text without a toast, as the check at the end
    // confirms.
    EXPECT_EQ(doc().getDataExpText(1, 2), "");  // not a text
    EXPECT_EQ(doc().getDataExpText(2, 3), "Club");
    EXPECT_EQ(doc().getDataExpText(3, 1), "Knight");
    EXPECT_EQ(doc().getDataExpText(4, 21), "Area 2, stage 1");
    EXPECT_EQ(doc().getDataExpText(5, 2), "Statue two");
    EXPECT_EQ(doc().getDataExpText(5, 3), "");
    // Kinds run from 0 to 5; others give empty text.
    EXPECT_EQ(doc().getDataExpText(6, 1), "");
    EXPECT_EQ(doc().getDataExpText(-1, 1), "");
    // Read on every call.
    PutWritable("data/data_weapon_exp_taiwan.json", R"({"exp3": "Big club"})");
    EXPECT_EQ(doc().getDataExpText(2, 3), "Big club");
    // Kind 0 without a text member reads its numbered member.
    PutWritable("data/data_click_exp_taiwan.json", R"({"exp7": "seven"})");
    // With "text" gone, the number 7 makes the key "exp7", as it does for the other kinds.
    EXPECT_EQ(doc().getDataExpText(0, 7), "seven");
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(DocumentTables, HelpTexts) {
    PutWritable("data/data_help_exp_taiwan.json", R"({"exp9": "Raid help", "exp10": "Basics"})");
    EXPECT_EQ(doc().getDataHelpUIText(9), "Raid help");
    EXPECT_EQ(doc().getDataHelpUIText(10), "Basics");
    EXPECT_EQ(doc().getDataHelpUIText(11), "");
    EXPECT_TRUE(Toasts().empty());
    // No parsing call is needed for the broken file to be noticed, since the help file is read on
    // each call. A file that fails to parse is toasted with its path, while a missing number is
    // silent.
    PutWritable("data/data_help_exp_taiwan.json", R"({"exp9": )");
    EXPECT_EQ(doc().getDataHelpUIText(9), "");
    EXPECT_EQ(Toasts(),
              (std::vector<std::string>{"data/data_help_exp_taiwan.json - Parse Error\n"}));
}

// The data files shipped in assets/data/ parse and hold every key the
// controller reads.
TEST_F(DocumentTables, ShippedDataHoldsTheKeysTheControllerReads) {
    // WriteTables is left out here, so the lookups reach the shipped files.
    doc().parseData();
    doc().LoadFontData();
    EXPECT_GT(doc().getDataDoubleValue(DataTable::Level, "SceneTransitionTime"), 0.0);
    EXPECT_GT(doc().getDataDoubleValue(DataTable::Level, "Monster_Spawn_Interval"), 0.0);
    // The type is added to the key, so all of "AnalyticsEventType0" to "AnalyticsEventType16" must
    // be present as texts.
    for (int type = 0; type <= 16; ++type) {
        EXPECT_NE(doc().getDataDialogString("AnalyticsEventType", type), "") << type;
    }
    EXPECT_NE(doc().getDataDialogString("LocalPush_Money_Message"), "");
    EXPECT_NE(doc().getDataDialogString("LocalPush_Stamina_Message"), "");
    EXPECT_GT(doc().getFontCount(), 0u);
    EXPECT_NE(doc().getDataExpText(0, 0), "");
    for (const char* kind : {"mastery", "weapon", "character", "world_stage", "statue"}) {
        // Only the presence of these files is checked, not their contents.
        EXPECT_TRUE(Document::isFileExist(std::string("data/data_") + kind + "_exp_taiwan.json"))
            << kind;
    }
    EXPECT_NE(doc().getDataHelpUIText(0), "");
    // The message is evaluated only when the check fails, and then the list has a first entry to
    // print.
    EXPECT_TRUE(Toasts().empty()) << Toasts()[0];
}

}  // namespace
