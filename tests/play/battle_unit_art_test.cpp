// The packaged art of the battle field's creatures against the sample design:
// each armature with the movements and bones the game plays and swaps, every
// image its bones show in the sheets the title loads, the messenger's skins,
// its speech box, its messages and its place.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "core/data_manager.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "play/fairy.h"
#include "play/help_monster.h"
#include "play_fixture.h"

namespace {

// The sheets the title loads before the first play scene.
const char* const kSheets[] = {
    "UI/Brackwater_UI0.plist",         "UI/Brackwater_UI1.plist",         "Image/Icons_0.plist",
    "Image/Characters_Effects0.plist", "Image/Characters_Effects1.plist", "Image/Monsters1.plist",
    "Image/Monsters2.plist",
};

// One parameter of the armature test. An empty list only skips the lookup by name: the image check
// still visits each bone the armature has.
struct ArmatureCase {
    const char* file;
    std::vector<std::string> movements;
    std::vector<std::string> bones;
};

// GoogleTest finds this by argument-dependent lookup and prints the file path for the parameter,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const ArmatureCase& c, std::ostream* os) {
    *os << c.file;
}

// Serves the parameterized test and the plain TEST_F tests alike. GetParam() has a value only in
// the former, so the TEST_F bodies must not call it.
class BattleUnitArtTest : public playtest::PlayTest,
                          public ::testing::WithParamInterface<ArmatureCase> {
protected:
    void SetUp() override {
        playtest::PlayTest::SetUp();
        for (const char* sheet : kSheets) {
            // A fatal failure in SetUp makes GoogleTest skip the test body, so a sheet that does
            // not load is reported by its name and not as a long list of missing images.
            ASSERT_TRUE(eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet)) << sheet;
        }
    }
};

TEST_P(BattleUnitArtTest, ArmatureHasItsMovementsAndBonesWithEveryImage) {
    const ArmatureCase& c = GetParam();
    // Capturing starts before the load, so that lines logged while loading and creating the
    // armature count in the last check as well.
    eng::LogCapture log;
    ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(c.file));
    // The armature is created by the name taken from its path, so its file has to be registered
    // first.
    eng::Armature* armature = eng::Armature::create(Document::getFileNameFromPath(c.file));
    ASSERT_NE(armature, nullptr);
    for (const std::string& movement : c.movements) {
        EXPECT_TRUE(armature->hasMovement(movement)) << movement;
    }
    for (const std::string& bone : c.bones) {
        EXPECT_NE(armature->getBone(bone), nullptr) << bone;
    }
    for (eng::Bone* bone : armature->getBones()) {
        // A bone without displays would let the image loop below pass without checking anything.
        ASSERT_FALSE(bone->getDisplays().empty()) << bone->getName();
        for (const std::string& image : bone->getDisplays()) {
            EXPECT_TRUE(eng::SpriteFrameCache::Instance().hasSpriteFrame(image)) << image;
        }
    }
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

INSTANTIATE_TEST_SUITE_P(
    Packaged, BattleUnitArtTest,
    ::testing::Values(
        ArmatureCase{Fairy::kArmatureFile, {Fairy::kMovementIdle, Fairy::kMovementDie}, {}},
        ArmatureCase{HelpMonster::kArmatureFile,
                     {HelpMonster::kMovementIdle, HelpMonster::kMovementRespawn,
                      HelpMonster::kMovementScript1, HelpMonster::kMovementScript2},
                     {"Hat", "Cape"}}));

TEST_F(BattleUnitArtTest, EveryMessengerSkinBoneAndTheSpeechBoxHaveTheirImages) {
    DataManager::getInstance()->ParseLocalData();
    // The exact count keeps the loop below from passing on an empty table. It has to change
    // together with the number of messengers in the data.
    ASSERT_EQ(gd().shareData.helpMonsters.size(), 10u);
    ASSERT_TRUE(
        eng::ArmatureDataManager::Instance().addArmatureFileInfo(HelpMonster::kArmatureFile));
    eng::Armature* messenger =
        eng::Armature::create(Document::getFileNameFromPath(HelpMonster::kArmatureFile));
    ASSERT_NE(messenger, nullptr);
    for (const auto& entry : gd().shareData.helpMonsters) {
        // The skins share one armature: each entry names a bone that must exist there and the
        // image to show on it.
        for (const Share::Bone& bone : entry.second->Bone) {
            EXPECT_NE(messenger->getBone(bone.name), nullptr) << entry.first << " " << bone.name;
            EXPECT_TRUE(eng::SpriteFrameCache::Instance().hasSpriteFrame(bone.image))
                << entry.first << " " << bone.image;
        }
    }
    EXPECT_TRUE(eng::SpriteFrameCache::Instance().hasSpriteFrame(HelpMonster::kTextBoxImage));
}

TEST_F(BattleUnitArtTest, MessagesAreTextsAndTheMessengerHasItsPlace) {
    std::string text =
        eng::FileUtils::Instance().GetStringFromFile("data/data_help_message_taiwan.json");
    rapidjson::Document file;
    file.Parse(text.c_str(), text.size());
    // This stops the test before the lookups below, since RapidJSON's operator[] needs an object
    // that has the member.
    ASSERT_FALSE(file.HasParseError());
    const rapidjson::Value& messages = file["HelpMonster"]["Message"];
    ASSERT_TRUE(messages.IsArray());
    ASSERT_GT(messages.Size(), 0u);
    for (const rapidjson::Value& message : messages.GetArray()) {
        // Fatal, because GetStringLength() may only be called on a string value.
        ASSERT_TRUE(message.IsString());
        EXPECT_GT(message.GetStringLength(), 0u);
    }

    doc().parseData();
    eng::Vec2 place = doc().getDataPointValue(DataTable::Position, HelpMonster::kPositionKey);
    // The bounds are strict: the place must lie inside a 1280 x 720 area, and a coordinate of 0
    // fails.
    EXPECT_GT(place.x, 0.0f);
    EXPECT_GT(place.y, 0.0f);
    EXPECT_LT(place.x, 1280.0f);
    EXPECT_LT(place.y, 720.0f);
}

}  // namespace
