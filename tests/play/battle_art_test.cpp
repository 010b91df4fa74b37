// The packaged art of the main battle against the sample design: every
// monster's armature with the movements and bones the battle uses, the
// battle's effects, the lucky drop's frames, the damage font and the battle
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/network.h"
#include "core/data_manager.h"
#include "engine/armature.h"
#include "engine/bitmap_font.h"
#include "engine/input.h"
#include "engine/io_temp_folder.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"
#include "play/animation_object.h"
#include "play/battle_scene.h"
#include "tests/support/design_fixture.h"

namespace {

// Works on the real art and the sample design instead of made-up records. The log and the toasts
// serve as the sign of a missing part, so the tests check that both stay empty.
class BattleArtTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        // These caches are shared by the whole process. Art left by an earlier test could stand in
        // for a file missing from the package, so they are emptied before anything is loaded.
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        // The sample design has to lie in the writable folder before the data manager parses it
        // below.
        PutWritable("ShareData.json",
                    iotest::ReadFile(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));
        DataManager* data = DataManager::getInstance();
        data->ParseLocalData();
        data->ParseShareData();
        doc().parseData();
        // Skins and effect frames are looked up by name in the frame cache, so their sheets must
        // be loaded before any test asks for them.
        for (const char* sheet : {"Image/Characters_Effects1.plist", "Image/Monsters1.plist",
                                  "Image/Monsters2.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        scene = eng::Scene::create();
        eng::Director::Instance().runWithScene(scene);
    }
    void TearDown() override {
        // The parsed design hangs on this single object. It is deleted so that the next test does
        // not start with the sample data.
        delete DataManager::dataManager;
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        apptest::AppTest::TearDown();
    }
    eng::Scene* scene = nullptr;
};

TEST_F(BattleArtTest, EveryMonsterHasItsMovementsSkinBonesAndEffectBones) {
    // With an empty design the loop below would run zero times and the test would pass without
    // checking a thing.
    ASSERT_FALSE(gd().shareData.monsters.empty());
    for (const auto& entry : gd().shareData.monsters) {
        const Share::Monster& monster = *entry.second;
        SCOPED_TRACE(monster.FileName);
        // A capture for each monster ties a logged line to the file named by the trace.
        eng::LogCapture log;
        ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(monster.FileName));
        // The file is registered by its full path, but an armature is created by the bare name
        // taken from that path, so the registration has to come first.
        eng::Armature* armature =
            eng::Armature::create(Document::getFileNameFromPath(monster.FileName));
        ASSERT_NE(armature, nullptr);
        ASSERT_TRUE(armature->hasData());
        for (const char* movement : {"Start", "Idle", "ClickDamaged", "Die"}) {
            EXPECT_TRUE(armature->hasMovement(movement)) << movement;
        }
        // The skins are put on the way a design asks for them, and then each named bone must exist
        // and show its image.
        Document::ChangeBone(armature, monster.Bone);
        for (const Share::Bone& bone : monster.Bone) {
            ASSERT_NE(armature->getBone(bone.name), nullptr) << bone.name;
            EXPECT_EQ(armature->getBone(bone.name)->getDisplayName(), bone.image);
            // A bone can carry an image name without the picture being there, so the frame itself
            // is looked up too.
            EXPECT_NE(eng::SpriteFrameCache::Instance().getSpriteFrameByName(bone.image), nullptr)
                << bone.image;
        }
        // Hero attack effects are placed at the bones Effect1 to Effect5, so a monster lacking one
        // would lose the effects of that slot.
        for (int n = 1; n <= 5; ++n) {
            EXPECT_NE(armature->getBone("Effect" + std::to_string(n)), nullptr) << n;
        }
        // The message reads the first logged line. That is valid because googletest builds it only
        // when the check fails, which means there is a line.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

TEST_F(BattleArtTest, TheBattleEffectsPlayWithoutAMissingPart) {
    for (int index : {11, 14, 15}) {
        SCOPED_TRACE(index);
        const Share::AnimationObject* record = gd().getAnimationObjData(index);
        ASSERT_NE(record, nullptr);
        AnimationObject* effect = AnimationObject::createWithIndex(index);
        ASSERT_NE(effect->getArmature(), nullptr) << record->file;
        // The movement names come from the record, so a name changed in the design or in the art
        // alone is noticed here.
        for (const std::string& movement : record->animationName) {
            EXPECT_TRUE(effect->getArmature()->hasMovement(movement)) << movement;
        }
    }
    const Share::AnimationObject* lucky = gd().getAnimationObjData(981);
    ASSERT_NE(lucky, nullptr);
    // This effect is a run of single pictures. The frame names are the record's file text, a
    // number counted from 1 and ".png", up to and including spriteNum.
    for (int n = 1; n <= lucky->spriteNum; ++n) {
        const std::string frame = lucky->file + std::to_string(n) + ".png";
        EXPECT_NE(eng::SpriteFrameCache::Instance().getSpriteFrameByName(frame), nullptr) << frame;
    }
    eng::LogCapture log;
    // Besides the look-ups, the effect is really played for twenty frames, so anything it finds
    // missing while running reaches the log as well.
    scene->addChild(AnimationObject::createWithIndex(981));
    eng::Director::Instance().stepFrames(20);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(BattleArtTest, TheDamageFontAndTheBattlePositionsArePackaged) {
    eng::LogCapture log;
    // The sample text mixes digits, a comma and a letter, so the font needs more than its ten
    // digits.
    eng::BitmapFontLabel* label = eng::BitmapFontLabel::create("UI/font_damage.fnt", "1,234b");
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    for (const char* key : {"Battle_Monster", "Battle_Damage_Font"}) {
        const eng::Vec2 p = doc().getDataPointValue(DataTable::Position, key);
        EXPECT_GT(p.x, 0.0f) << key;
        EXPECT_GT(p.y, 0.0f) << key;
    }
    EXPECT_TRUE(Toasts().empty()) << Toasts().front();
}

// Three minutes of the battle on the sample design and art, tapped ten
// times a second with a swipe over the coins each second: stages clear,
// gold comes in, and nothing is missing on the way.
TEST_F(BattleArtTest, ThreeMinutesOnTheSampleDataClearStagesAndBringGoldWithoutAToast) {
    fixture::MakeAccount(gd());
    Resource::Account& account = *gd().resourceData.account;
    account.tutorial_progress = 100;
    for (const auto& quest : gd().shareData.dailyQuests) {
        fixture::AddDailyQuest(gd(), quest.first, 0, false);
    }
    // Takes the first three characters of type 0 in the order of the design map and places them in
    // slots 1 to 3 with the ids 501 to 503.
    int slot = 0;
    for (const auto& entry : gd().shareData.characters) {
        if (entry.second->type == 0 && slot < 3) {
            ++slot;
            fixture::AddHero(gd(), entry.first, 500 + slot, 1, Resource::CHARACTER_PLACE_BATTLE,
                             slot);
        }
    }
    // Runs after the account, the quests and the heroes are in place, so that the set-up works on
    // the finished records.
    gd().InitData();
    for (const char* sheet : {"UI/Brackwater_UI0.plist", "UI/Brackwater_UI1.plist",
                              "Image/Icons_0.plist", "Image/Characters_Effects0.plist"}) {
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    }
    doc().LoadFontData();
    eng::Director& director = eng::Director::Instance();
    // The network's per-frame update is taken off the scheduler, so the thousands of steps below
    // do not drive it.
    director.getScheduler().unscheduleUpdate(static_cast<const void*>(Network::getInstance()));
    platform_.ClearCalls();

    BattleScene* battle = BattleScene::create();
    ASSERT_NE(battle, nullptr);
    director.replaceScene(battle, 0.0f);
    // One step lets the director change over to the battle before the document is told that it is
    // the current scene.
    director.stepFrame();
    doc().SetScene(battle, SceneType::Battle);
    battle->autoMove = true;

    const eng::Vec2 monster = doc().getDataPointValue(DataTable::Position, "Battle_Monster");
    const eng::Vec2 coin = doc().getDataPointValue(DataTable::Position, "Battle_Coin");
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    // 180 seconds at 30 frames each make 5400 steps. Time moves by stepFrame alone, so the test
    // does not wait three real minutes.
    for (int frame = 0; frame < 180 * 30; ++frame) {
        // Every third frame is ten taps a second, 1800 in all.
        if (frame % 3 == 0) {
            input.tap(monster, 1);
        }
        // Comes in the middle of each second, at frames 15, 45, 75 and so on: 180 swipes, each 500
        // wide and centred on the coin position in x.
        if (frame % 30 == 15) {
            input.swipe(eng::Vec2(coin.x - 250.0f, coin.y - 85.0f),
                        eng::Vec2(coin.x + 250.0f, coin.y - 85.0f), 10, 2);
        }
        director.stepFrame();
    }
    // These are lower bounds, not exact results, so changes in the balance of the sample data do
    // not break the test as long as the battle moves on.
    EXPECT_GE(account.stage_lv, 4);
    EXPECT_GT(gd().getMonsterKill(), 30);
    EXPECT_GT(gd().getAccMoney(), Number(0));
    EXPECT_EQ(doc().getCurrentScene(), battle);
    EXPECT_TRUE(Toasts().empty()) << Toasts().front();
}

}  // namespace
