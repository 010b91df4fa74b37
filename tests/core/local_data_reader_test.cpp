/*
 * Feeds small JSON texts to ApplyLocalTable and checks which records end up in a GameData and
 * which problems are reported. The text passes through ApplyOne, which wraps a single element in
 * its table's array, or straight through Apply; records are then read back with the GameData
 * getters. A ReportCapture has to exist before the call whose messages are examined. Most tests
 * use a local GameData, so nothing carries over between them. The last one instead goes through
 * DataManager, the singleton GameData and a temporary resource folder, and has to undo those
 * process-wide changes itself.
 */
#include "core/local_data_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/engine/io_temp_folder.h"
#include "tests/support/report_capture.h"

namespace {

// The length is passed explicitly, so an empty string arrives as zero bytes of input. The result
// concerns the file as a whole: false when the text does not parse or has no such array, but still
// true when elements inside the array were skipped.
bool Apply(GameData& gd, LocalTable table, const std::string& json) {
    return ApplyLocalTable(table, json.data(), json.size(), gd);
}

// One element of a table: {"<array>": [<element>]}.
bool ApplyOne(GameData& gd, LocalTable table, const std::string& element) {
    // The array name is asked of the loader because it differs from table to table, as with
    // "world_area" for WorldArea or "worldboss_data" for Worldboss. With a single element, reports
    // about it carry position [0].
    return Apply(gd, table,
                 std::string("{\"") + LocalTableArrayName(table) + "\": [" + element + "]}");
}

// Flattens the bones to "name=image" in list order, so one vector comparison covers count, order
// and both fields, and a failure prints readable text.
std::vector<std::string> BoneNames(const std::vector<Share::Bone>& bones) {
    std::vector<std::string> names;
    for (const Share::Bone& b : bones) {
        names.push_back(b.name + "=" + b.image);
    }
    return names;
}

// ---------------------------------------------------------------------------
// Optional values

TEST(LocalDataValues, OptionalScaleIsReadOnlyFromAFloatingPointNumber) {
    // The JSON spelling decides: 2.0 and 2e0 are floating-point and are read, while the integer 2
    // is ignored and leaves the default 1.0. Strings, arrays, null and a missing member end the
    // same way.
    const struct {
        const char* member;
        float expected;
    } cases[] = {
        {R"("Scale": 2.0)", 2.0f},  {R"("Scale": 2e0)", 2.0f},    {R"("Scale": 0.5)", 0.5f},
        {R"("Scale": 2)", 1.0f},    {R"("Scale": "2.0")", 1.0f},  {R"("Scale": [2.0])", 1.0f},
        {R"("Scale": null)", 1.0f}, {R"("Icon": "x.png")", 1.0f},
    };
    for (const auto& c : cases) {
        // A new GameData for each case makes 1.0 the value given to a new record, not something
        // left over from the case before.
        GameData gd;
        ReportCapture reports;
        ASSERT_TRUE(ApplyOne(
            gd, LocalTable::Monster,
            std::string(R"({"index": 1, "FileName": "Mon.ExportJson", )") + c.member + "}"));
        // The record has to exist before it is dereferenced, and its presence shows that a bad
        // optional value does not cost the element.
        ASSERT_NE(gd.getMonsterData(1), nullptr);
        EXPECT_FLOAT_EQ(gd.getMonsterData(1)->Scale, c.expected) << c.member;
        // A wrong kind of Scale is passed over silently, unlike a bad SoundHit on a hero, which is
        // reported.
        EXPECT_TRUE(reports.messages().empty()) << c.member;
    }
}

TEST(LocalDataValues, KillSoundIsReadOnlyFromAnIntegerAndOtherwiseZero) {
    // The reverse of Scale: here 3 is accepted, and 3.0 is refused although its value is whole.
    const struct {
        const char* member;
        int expected;
    } cases[] = {
        {R"("KillSound": 3)", 3},   {R"("KillSound": "3")", 0}, {R"("KillSound": 3.0)", 0},
        {R"("KillSound": [3])", 0}, {R"("Scale": 1.0)", 0},
    };
    for (const auto& c : cases) {
        GameData gd;
        // An earlier element's sound does not survive an element without one.
        ASSERT_TRUE(ApplyOne(gd, LocalTable::Monster,
                             R"({"index": 1, "FileName": "Mon.ExportJson", "KillSound": 9})"));
        // Same index as the element before, so both write one record. The 9 set there has to
        // become 0 unless this element brings an integer of its own; a loader that merely skipped
        // the field would leave 9.
        ASSERT_TRUE(ApplyOne(
            gd, LocalTable::Monster,
            std::string(R"({"index": 1, "FileName": "Mon.ExportJson", )") + c.member + "}"));
        EXPECT_EQ(gd.getMonsterData(1)->KillSound, c.expected) << c.member;
    }
}

// Hero values follow another rule than a monster's KillSound: when a second element for the same
// index has no usable value, the earlier one stays.
TEST(LocalDataValues, OptionalHeroValuesKeepWhatTheyHadWhenAbsentOrOfTheWrongKind) {
    GameData gd;
    const std::string base =
        R"("FileName": "H.ExportJson", "Icon": "H.png", "StoneImage": "S.png",
           "AnchorPoint": [0.5, 0.0])";
    ASSERT_TRUE(ApplyOne(gd, LocalTable::Character,
                         R"({"index": 1, "ActiveDelay": 0.5, "ActiveEffect": 301,
                             "ActiveSkillBoneDelay": 0.25, )" +
                             base + "}"));
    // Each value here has a kind its field does not take: an integer for the float ActiveDelay, a
    // fraction for the integer ActiveEffect, and text for ActiveSkillBoneDelay. So 0.5, 301 and
    // 0.25 survive from the first element.
    ASSERT_TRUE(ApplyOne(gd, LocalTable::Character,
                         R"({"index": 1, "ActiveDelay": 2, "ActiveEffect": 3.5,
                             "ActiveSkillBoneDelay": "1.0", )" +
                             base + "}"));
    const Share::Character* hero = gd.getCharacterData(1);
    EXPECT_FLOAT_EQ(hero->ActiveDelay, 0.5f);
    EXPECT_EQ(hero->ActiveEffect, 301);
    EXPECT_FLOAT_EQ(hero->ActiveSkillBoneDelay, 0.25f);
}

TEST(LocalDataValues, OptionalTextsAreReadOnlyFromStrings) {
    GameData gd;
    ASSERT_TRUE(ApplyOne(gd, LocalTable::ActiveSkill,
                         R"({"index": 4, "image": "Skill.png", "ExpForm1": "%.0f%%",
                             "ExpForm2": "%.0f"})"));
    // ExpForm1 has the wrong kind and ExpForm2 is absent; both routes have to leave the stored
    // text alone instead of clearing it.
    ASSERT_TRUE(ApplyOne(gd, LocalTable::ActiveSkill,
                         R"({"index": 4, "image": "Skill.png", "ExpForm1": 7})"));
    const Share::ActiveSkill* skill = gd.getActiveSkillData(4);
    EXPECT_EQ(skill->ExpForm1, "%.0f%%");
    EXPECT_EQ(skill->ExpForm2, "%.0f");
}

TEST(LocalDataValues, AnchorPointIsTwoNumbersElseTheCentre) {
    // Exactly two numbers are needed, and integers count here, unlike for Scale: [1, 0] gives (1,
    // 0). One number, three numbers, strings or an object are dropped as a whole, so [0.25] gives
    // (0.5, 0.5) and not (0.25, 0.5).
    const struct {
        const char* member;
        float x, y;
    } cases[] = {
        {R"("AnchorPoint": [0.25, 0.75])", 0.25f, 0.75f},
        {R"("AnchorPoint": [1, 0])", 1.0f, 0.0f},
        {R"("AnchorPoint": [0.25])", 0.5f, 0.5f},
        {R"("AnchorPoint": [0.25, 0.75, 1.0])", 0.5f, 0.5f},
        {R"("AnchorPoint": ["0", "1"])", 0.5f, 0.5f},
        {R"("AnchorPoint": {"x": 0})", 0.5f, 0.5f},
        {R"("endTag": 0)", 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        GameData gd;
        ASSERT_TRUE(ApplyOne(
            gd, LocalTable::AnimationObject,
            std::string(R"({"index": 9, "fileType": 1, "file": "Fx_", )") + c.member + "}"));
        const Share::AnimationObject* a = gd.getAnimationObjData(9);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->AnchorPoint.x, c.x) << c.member;
        EXPECT_FLOAT_EQ(a->AnchorPoint.y, c.y) << c.member;
        // None of the cases supplies a Scale, so the default 1.0 must hold however the anchor
        // turned out.
        EXPECT_FLOAT_EQ(a->Scale, 1.0f) << c.member;
    }
}

// ---------------------------------------------------------------------------
// Tables

TEST(LocalDataTables, AnimationObjectsReadTheFieldsOfTheirFileType) {
    // Elements 1 and 2 carry both the sprite and the armature fields, so that what the loader
    // leaves out can be checked as well as what it reads. Element 3 gives animationName as an
    // array, and element 4 has a file type that takes neither group.
    GameData gd;
    ASSERT_TRUE(Apply(gd, LocalTable::AnimationObject, R"({"AnimationObject": [
        {"index": 1, "fileType": 1, "file": "Effect/TapHit_", "endTag": 0, "delay": 0.5,
         "spriteNum": 6, "spriteTime": 0.05, "animationName": "Play",
         "Bone": [{"name": "Glow", "image": "Glow.png"}]},
        {"index": 2, "fileType": 2, "file": "Fx.ExportJson", "endTag": 1, "Scale": 1.5,
         "spriteNum": 6, "spriteTime": 0.05, "animationName": "Play",
         "Bone": [{"name": "Glow", "image": "Glow.png"}]},
        {"index": 3, "fileType": 2, "file": "Fx.ExportJson",
         "animationName": ["Start", "Loop", "End"]},
        {"index": 4, "fileType": 3, "file": "Other", "spriteNum": 6, "animationName": "Play"}]})"));
    const Share::AnimationObject* sprite = gd.getAnimationObjData(1);
    EXPECT_EQ(sprite->fileType, 1);
    EXPECT_EQ(sprite->file, "Effect/TapHit_");
    EXPECT_FLOAT_EQ(sprite->delay, 0.5f);
    EXPECT_EQ(sprite->spriteNum, 6);
    EXPECT_FLOAT_EQ(sprite->spriteTime, 0.05f);
    // Type 1 takes the sprite fields; the animation name and bones were in the JSON but must not
    // reach the record.
    EXPECT_TRUE(sprite->animationName.empty());
    EXPECT_TRUE(sprite->Bone.empty());

    const Share::AnimationObject* armature = gd.getAnimationObjData(2);
    EXPECT_EQ(armature->endTag, 1);
    EXPECT_FLOAT_EQ(armature->Scale, 1.5f);
    // Type 2 is the mirror image: spriteNum 6 and spriteTime 0.05 were given, yet both stay zero.
    // A single string for animationName becomes a list of one.
    EXPECT_EQ(armature->spriteNum, 0);
    EXPECT_FLOAT_EQ(armature->spriteTime, 0.0f);
    EXPECT_EQ(armature->animationName, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(BoneNames(armature->Bone), (std::vector<std::string>{"Glow=Glow.png"}));

    EXPECT_EQ(gd.getAnimationObjData(3)->animationName,
              (std::vector<std::string>{"Start", "Loop", "End"}));
    // A record is still created for type 3, with the type-dependent fields left at their empty
    // values.
    const Share::AnimationObject* other = gd.getAnimationObjData(4);
    EXPECT_EQ(other->spriteNum, 0);
    EXPECT_TRUE(other->animationName.empty());
}

TEST(LocalDataTables, HeroesReadTheSpecialHitOnlyBelowIndexOneHundred) {
    GameData gd;
    // This shared tail ends with the closing brace of the element, so the two heroes differ in
    // nothing but their index.
    const std::string rest =
        R"("FileName": "H.ExportJson", "Icon": "H.png", "StoneImage": "S.png",
           "AnchorPoint": [0.5, 0.0], "SoundHit": 2, "SoundSkill": 3, "SoundSPhit": 7})";
    ASSERT_TRUE(
        Apply(gd, LocalTable::Character,
              R"({"Character": [{"index": 99, )" + rest + R"(, {"index": 100, )" + rest + "]}"));
    // The boundary is exclusive: 99 reads SoundSPhit as 7, while 100 leaves it at 0. The other two
    // sounds are still read at 100, so the limit touches that one field.
    EXPECT_EQ(gd.getCharacterData(99)->SoundSPhit, 7);
    EXPECT_EQ(gd.getCharacterData(100)->SoundSPhit, 0);
    EXPECT_EQ(gd.getCharacterData(100)->SoundHit, 2);
    EXPECT_EQ(gd.getCharacterData(100)->SoundSkill, 3);
}

// A repeated index updates the existing record: single values are overwritten and list entries are
// appended.
TEST(LocalDataTables, AHeroListedTwiceIsOneRecordWithBothElementsLists) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, LocalTable::Character, R"({"Character": [
        {"index": 1, "FileName": "A.ExportJson", "Icon": "A.png", "StoneImage": "SA.png",
         "AnchorPoint": [0.5, 0.0], "AttackEffect": 201,
         "Bone": [{"name": "Body", "image": "A_Body.png"}],
         "spEffect": [{"Index": 601, "Pos_Type": 1, "Dir": 1}]},
        {"index": 1, "FileName": "B.ExportJson", "Icon": "B.png", "StoneImage": "SB.png",
         "AnchorPoint": [0.4, 0.1],
         "Bone": [{"name": "Hat", "image": "B_Hat.png"}],
         "ActiveSkillBone": [{"name": "Body", "image": "B_Skill.png"}],
         "spEffect": [{"Index": 602}]}]})"));
    ASSERT_EQ(gd.shareData.characters.size(), 1u);
    const Share::Character* hero = gd.getCharacterData(1);
    EXPECT_EQ(hero->FileName, "B.ExportJson");
    EXPECT_EQ(hero->StoneImage, "SB.png");
    // The second element has no AttackEffect, and the 201 from the first is reset to 0. This field
    // does not keep its old value the way ActiveEffect does.
    EXPECT_EQ(hero->AttackEffect, 0);
    EXPECT_FLOAT_EQ(hero->AnchorPoint.x, 0.4f);
    // Lists grow in file order: Body from the first element, then Hat from the second. Loading the
    // same table into one GameData again would therefore lengthen them.
    EXPECT_EQ(BoneNames(hero->Bone),
              (std::vector<std::string>{"Body=A_Body.png", "Hat=B_Hat.png"}));
    EXPECT_EQ(BoneNames(hero->ActiveSkillBone), (std::vector<std::string>{"Body=B_Skill.png"}));
    ASSERT_EQ(hero->spEffect.size(), 2u);
    EXPECT_EQ(hero->spEffect[0].Index, 601);
    EXPECT_EQ(hero->spEffect[0].Pos_Type, 1);
    EXPECT_EQ(hero->spEffect[0].Dir, 1);
    EXPECT_EQ(hero->spEffect[1].Index, 602);
}

TEST(LocalDataTables, BackgroundEffectsMapChildToIndexAndTheLaterEntryWins) {
    GameData gd;
    ASSERT_TRUE(ApplyOne(gd, LocalTable::Background,
                         R"({"Index": 3, "Filename": "Background/Bg_Mire.json",
                             "Effect": [{"child": "Pos_Ambient1", "Index": 50},
                                        {"child": "Pos_Ambient2", "Index": 51},
                                        {"child": "Pos_Ambient1", "Index": 52}]})"));
    const Share::BackgroundData* b = gd.getBackgroundData(3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Filename, "Background/Bg_Mire.json");
    // Three entries give two map items, because Pos_Ambient1 occurs twice and its 52 replaces the
    // 50.
    EXPECT_EQ(b->Effect, (std::map<std::string, int>{{"Pos_Ambient1", 52}, {"Pos_Ambient2", 51}}));
}

TEST(LocalDataTables, WorldStagesAreKeyedByAreaAndStageWhichTheShareDataSets) {
    GameData gd;
    ASSERT_TRUE(
        ApplyOne(gd, LocalTable::WorldStage, R"({"area": 2, "stage": 3, "BackgroundIndex": 4})"));
    // The key is area x 10 + stage, so area 2 and stage 3 give 23.
    const Share::WorldStage* stage = gd.getWorldStageData(23);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->stageKey, 23);
    // The loader stores the combined key and leaves area and stage at 0 in the record; code that
    // needs them right after loading cannot read them here.
    EXPECT_EQ(stage->area, 0);
    EXPECT_EQ(stage->stage, 0);
    EXPECT_EQ(stage->BackgroundIndex, 4);
}

TEST(LocalDataTables, KeyOnlyTablesCreateTheirRecords) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, LocalTable::Mastery, R"({"Mastery": [{"index": 11}, {"index": 12}]})"));
    ASSERT_TRUE(Apply(gd, LocalTable::WorldArea, R"({"world_area": [{"areaNum": 2}]})"));
    ASSERT_TRUE(Apply(gd, LocalTable::PassiveSkill, R"({"Passive_Skill": [{"index": 5}]})"));
    // Index 0 is an ordinary key, not a sign of a missing one, so it too must create a record.
    ASSERT_TRUE(Apply(gd, LocalTable::HelpMonster, R"({"HelpMonster": [{"index": 0}]})"));
    EXPECT_EQ(gd.getMasteryData(12)->index, 12);
    EXPECT_EQ(gd.getWorldAreaData(2)->areaNum, 2);
    EXPECT_NE(gd.getPassiveData(5), nullptr);
    EXPECT_NE(gd.getHelpMonsterData(0), nullptr);
}

TEST(LocalDataTables, RaidBossDefaultsAndRequiredBoneList) {
    GameData gd;
    ReportCapture reports;
    // Bone is a number where a list is required. That is reported, but the boss is kept with an
    // empty list, since its other values are usable. Scale and AnchorPoint are missing without a
    // report and take their defaults.
    ASSERT_TRUE(ApplyOne(gd, LocalTable::Worldboss,
                         R"({"index": 1, "monsterIndex": 1, "BackgroundIndex": 10,
                             "FileName": "Boss.ExportJson", "icon": "Boss.png", "Bone": 5})"));
    const Share::WorldBossBoss* boss = gd.getWorldbossBossData(1);
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->Scale, 1.0f);
    EXPECT_FLOAT_EQ(boss->AnchorPoint.x, 0.5f);
    EXPECT_FLOAT_EQ(boss->AnchorPoint.y, 0.5f);
    EXPECT_EQ(boss->BackgroundIndex, 10);
    EXPECT_TRUE(boss->Bone.empty());
    // The report names the file, the array with the element's position, and the key, which is
    // enough to find the faulty entry in the data.
    EXPECT_TRUE(
        reports.Contains("ERROR---DATA_ARRAY\ndata/data_worldboss.json worldboss_data[0] "
                         "key:Bone"));
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(LocalDataDamage, AFileThatDoesNotParseOrLacksItsArrayAddsNothingQuietly) {
    // In order: no text, an unclosed object, an array at the top, an array name in the wrong case,
    // an object in place of the array, and a complete document followed by a stray x. The last
    // holds a usable monster, yet trailing text rejects the whole file.
    const char* texts[] = {"",
                           "{",
                           "[]",
                           R"({"monster": []})",
                           R"({"Monster": {"index": 1}})",
                           R"({"Monster": [{"index": 1, "FileName": "M"}]} x)"};
    for (const char* text : texts) {
        GameData gd;
        ReportCapture reports;
        EXPECT_FALSE(Apply(gd, LocalTable::Monster, text)) << text;
        EXPECT_TRUE(gd.shareData.monsters.empty()) << text;
        // A file-level failure is told by the false result alone; reports are kept for problems
        // inside a table that was found.
        EXPECT_TRUE(reports.messages().empty()) << text;
    }
}

TEST(LocalDataDamage, ElementsWithoutTheirRequiredValuesAreSkipped) {
    GameData gd;
    const std::string good =
        R"({"index": 1, "FileName": "A.ExportJson", "Icon": "A.png", "StoneImage": "S.png",
            "AnchorPoint": [0.5, 0.0], "SoundHit": 4})";
    // Loaded before the capture starts, this hero is the record that the faulty elements below try
    // to overwrite.
    ASSERT_TRUE(ApplyOne(gd, LocalTable::Character, good));
    ReportCapture reports;
    // Elements 0 to 2 address hero 1 but lack a usable FileName or AnchorPoint, element 3 has text
    // for a key, and element 4 is not an object. Element 5 has its required values and faults
    // elsewhere, so it must be loaded in part.
    ASSERT_TRUE(Apply(gd, LocalTable::Character, R"({"Character": [
        {"index": 1, "Icon": "B.png", "StoneImage": "S.png", "AnchorPoint": [0.5, 0.0],
         "SoundHit": 5},
        {"index": 1, "FileName": "B.ExportJson", "Icon": "B.png", "StoneImage": "S.png",
         "SoundHit": 5},
        {"index": 1, "FileName": "B.ExportJson", "Icon": "B.png", "StoneImage": "S.png",
         "AnchorPoint": "center", "SoundHit": 5},
        {"index": "one", "FileName": "B.ExportJson", "Icon": "B.png", "StoneImage": "S.png",
         "AnchorPoint": [0.5, 0.0]},
        null,
        {"index": 2, "FileName": "C.ExportJson", "Icon": "C.png", "StoneImage": "S.png",
         "AnchorPoint": [0.5, 0.0], "SoundHit": "loud",
         "Bone": [{"name": "Body"}, {"name": "Hat", "image": "Hat.png"}, 3]}]})"));
    const Share::Character* kept = gd.getCharacterData(1);
    EXPECT_EQ(kept->FileName, "A.ExportJson");
    // Required values have to be checked before anything is written: had a rejected element been
    // applied halfway, SoundHit would be 5 here.
    EXPECT_EQ(kept->SoundHit, 4);
    const Share::Character* second = gd.getCharacterData(2);
    ASSERT_NE(second, nullptr);
    // A SoundHit of the wrong kind becomes 0 and is reported, but hero 2 remains.
    EXPECT_EQ(second->SoundHit, 0);
    // Bones are judged one at a time. Body has no image and the 3 is no object, so both drop out
    // and Hat stays.
    EXPECT_EQ(BoneNames(second->Bone), (std::vector<std::string>{"Hat=Hat.png"}));
    EXPECT_EQ(gd.shareData.characters.size(), 2u);

    // Reports follow the order of the elements and, within element 5, the order in which the
    // loader reads its fields: SoundHit before Bone. Changing that reading order changes this
    // list.
    const char* expected[] = {
        "ERROR---DATA_TEXT\ndata/data_character.json Character[0] key:FileName",
        "ERROR---DATA_POINT\ndata/data_character.json Character[1] key:AnchorPoint",
        "ERROR---DATA_POINT\ndata/data_character.json Character[2] key:AnchorPoint",
        "ERROR---DATA_KEY\ndata/data_character.json Character[3] key:index",
        "ERROR---DATA_OBJECT\ndata/data_character.json Character[4] key:Character",
        "ERROR---DATA_INT\ndata/data_character.json Character[5] key:SoundHit",
        "ERROR---DATA_TEXT\ndata/data_character.json Character[5] key:Bone.image",
        "ERROR---DATA_OBJECT\ndata/data_character.json Character[5] key:Bone",
    };
    // The exact count catches surplus reports and also keeps the index in the loop below within
    // the captured messages.
    ASSERT_EQ(reports.messages().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(reports.messages()[i], expected[i]);
    }
}

TEST(LocalDataDamage, AWorldStageKeyThatDoesNotFitIsSkipped) {
    GameData gd;
    ReportCapture reports;
    // 214748365 x 10 + 0 is 2147483650, three more than the largest 32-bit int. The element has to
    // be refused with one report, not stored under a wrapped key.
    ASSERT_TRUE(ApplyOne(gd, LocalTable::WorldStage, R"({"area": 214748365, "stage": 0})"));
    EXPECT_TRUE(gd.shareData.worldStages.empty());
    EXPECT_EQ(reports.messages().size(), 1u);
}

// ---------------------------------------------------------------------------
// All tables through the engine's file lookup

TEST(LocalDataFiles, ParseLocalDataAppliesEveryTableFoundAndSkipsTheMissing) {
    iotest::TempFolder resources;
    eng::FileUtils& files = eng::FileUtils::Instance();
    // The resource root belongs to a singleton, so the old value is remembered now and put back at
    // the end for whatever runs next in this process.
    const std::string previousRoot = files.GetResourceRoot();
    files.SetResourceRoot(resources.path());
    ASSERT_EQ(::mkdir((resources / "data").c_str(), 0755), 0);
    iotest::PutFile(resources / "data/data_monster.json",
                    R"({"Monster": [{"index": 1, "FileName": "Mon.ExportJson"}]})");
    iotest::PutFile(resources / "data/data_sound.json",
                    R"({"Sound": [{"index": 2, "file": "Sound/ui_button.ogg"}]})");
    // A file that exists but does not parse must not stop the load, nor leave a statue behind.
    iotest::PutFile(resources / "data/data_statue.json", "{ not json");

    // Both captures have to be in place before ParseLocalData runs, or its first log line would be
    // missed.
    eng::LogCapture log;
    ReportCapture reports;
    DataManager::getInstance()->ParseLocalData();
    GameData* gd = GameData::getInstance();
    ASSERT_NE(gd->getMonsterData(1), nullptr);
    ASSERT_NE(gd->getSoundData(2), nullptr);
    EXPECT_EQ(gd->getSoundData(2)->file, "Sound/ui_button.ogg");
    EXPECT_TRUE(gd->shareData.statues.empty());
    EXPECT_TRUE(reports.messages().empty());
    // An empty log has no front or back to read, hence the fatal check first.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "----> local data init start");
    EXPECT_EQ(log.lines().back(), "----> local data init complete");

    files.SetResourceRoot(previousRoot);
    // The tables went into the singletons rather than a local object, so both are deleted by hand
    // once the checks are done.
    delete DataManager::dataManager;
    delete GameData::gameData;
}

}  // namespace
