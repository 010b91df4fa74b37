// The packaged art of the play field against the sample design: the
// background layouts, the hero units' armatures, every effect the field
// shows, the coin pictures and fonts, the field positions and texts, and the
// fairy and the messenger with the messenger's skins, speech box and messages.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "core/data_manager.h"
#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/widget.h"
#include "play/animation_object.h"
#include "play/battle_coin.h"
#include "play/fairy.h"
#include "play/help_monster.h"
#include "play_fixture.h"

namespace {

class PlayFieldArtTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        playtest::PlayTest::SetUp();
        // The writable folder is searched before the packaged assets, so this copy of the server's
        // seed is what ParseShareData reads. It must be in place before that call.
        PutWritable("ShareData.json",
                    iotest::ReadFile(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));
        DataManager* data = DataManager::getInstance();
        data->ParseLocalData();
        data->ParseShareData();
        doc().parseData();
        doc().LoadFontData();
        // HasFrame knows only the frames of these five sheets, so a picture packed into any other
        // sheet counts as missing. They are loaded after the base SetUp, which empties the cache.
        for (const std::string& sheet :
             {std::string("UI/Brackwater_UI0.plist"), std::string("UI/Brackwater_UI1.plist"),
              std::string("Image/Icons_0.plist"), std::string("Image/Characters_Effects0.plist"),
              std::string("Image/Characters_Effects1.plist")}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
    }

    bool HasFrame(const std::string& name) const {
        return eng::SpriteFrameCache::Instance().hasSpriteFrame(name);
    }

    // Every record's armature file loads with its movements and skin bones.
    void ExpectArmatureEffect(int index) {
        // A failed ASSERT in this helper returns from the helper alone. The calling loop goes on
        // with its next index, so one run can report several broken effects.
        const Share::AnimationObject* record = gd().getAnimationObjData(index);
        ASSERT_NE(record, nullptr) << index;
        ASSERT_EQ(record->fileType, 2) << index;
        ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(record->file))
            << record->file;
        // Armature data is looked up by a name taken from the file's path, so the armature inside
        // the file must carry that same name.
        auto data = eng::ArmatureDataManager::Instance().getArmatureData(
            Document::getFileNameFromPath(record->file));
        ASSERT_NE(data, nullptr) << record->file;
        // An empty list would let the loop below pass without checking a single movement.
        ASSERT_FALSE(record->animationName.empty()) << index;
        for (const std::string& movement : record->animationName) {
            EXPECT_NE(data->findMovement(movement), nullptr) << record->file << " " << movement;
        }
        // The bones a record names must exist in the armature under exactly the same name. The
        // armature may hold further bones that the record does not mention.
        for (const Share::Bone& bone : record->Bone) {
            bool found = false;
            for (const eng::BoneData& b : data->bones) {
                found = found || b.name == bone.name;
            }
            EXPECT_TRUE(found) << record->file << " " << bone.name;
        }
    }
};

TEST_F(PlayFieldArtTest, EveryPartOfThePlayFieldIsPackaged) {
    // The kind decides which check a row runs and how its two lists are read. Adding a kind means
    // adding a case to the switch below as well.
    enum Kind {
        kArmatureEffect,
        kFrameEffect,
        kBackground,
        kHero,
        kPosition,
        kText,
        kUnitArmature,  // keys: the file, then the movements
        kMessengerSkins,
        kMessages,
    };
    // Effects and backgrounds use the indexes, while positions and unit armatures use the keys.
    // The other kinds leave both lists empty and walk the loaded data or fixed constants instead.
    struct Row {
        Kind kind;
        std::vector<int> indexes;
        std::vector<std::string> keys;
    };
    // Both ends are included: range(50, 59) gives ten indexes.
    auto range = [](int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) {
            v.push_back(i);
        }
        return v;
    };
    std::vector<int> frameEffects = {1, 2, 4};
    for (int i = 201; i <= 208; ++i) {
        frameEffects.push_back(i);
    }
    std::vector<int> armatureEffects = {12, 13, 988, 989};
    for (const std::vector<int>& r :
         {range(50, 59), range(301, 320), range(401, 420), range(601, 624)}) {
        armatureEffects.insert(armatureEffects.end(), r.begin(), r.end());
    }
    // With the numbered places added below, this makes 13 keys: three single ones and five
    // characters in each of the two views.
    std::vector<std::string> positions = {"Battle_Coin", "World_Coin", HelpMonster::kPositionKey};
    for (int i = 1; i <= 5; ++i) {
        positions.push_back("Battle_Character" + std::to_string(i));
        positions.push_back("World_Character" + std::to_string(i));
    }
    const Row rows[] = {
        {kArmatureEffect, armatureEffects, {}},
        {kFrameEffect, frameEffects, {}},
        {kBackground, range(1, 10), {}},
        {kHero, {}, {}},
        {kPosition, {}, positions},
        {kText, {}, {}},
        {kUnitArmature, {}, {Fairy::kArmatureFile, Fairy::kMovementIdle, Fairy::kMovementDie}},
        {kUnitArmature,
         {},
         {HelpMonster::kArmatureFile, HelpMonster::kMovementIdle, HelpMonster::kMovementRespawn,
          HelpMonster::kMovementScript1, HelpMonster::kMovementScript2}},
        {kMessengerSkins, {}, {}},
        {kMessages, {}, {}},
    };

    // The capture has to exist before the first row runs, so that whatever the loaders log on the
    // way is collected for the check at the end.
    eng::LogCapture log;
    for (const Row& row : rows) {
        switch (row.kind) {
            case kArmatureEffect:
                for (int index : row.indexes) {
                    ExpectArmatureEffect(index);
                }
                break;
            case kFrameEffect:
                for (int index : row.indexes) {
                    // The ASSERTs written directly in this switch end the whole test, so the rows
                    // after a failing one are not run. Those inside ExpectArmatureEffect do not.
                    const Share::AnimationObject* record = gd().getAnimationObjData(index);
                    ASSERT_NE(record, nullptr) << index;
                    ASSERT_EQ(record->fileType, 1) << index;
                    ASSERT_GT(record->spriteNum, 0) << index;
                    // Frames are numbered from 1 without leading zeros: a record with the prefix
                    // "Hit_" and a spriteNum of 3 needs Hit_1.png, Hit_2.png and Hit_3.png. The
                    // check for a positive count above keeps this loop from being empty.
                    for (int n = 1; n <= record->spriteNum; ++n) {
                        EXPECT_TRUE(HasFrame(record->file + std::to_string(n) + ".png"))
                            << record->file << n;
                    }
                }
                break;
            case kBackground:
                for (int index : row.indexes) {
                    const Share::BackgroundData* data = gd().getBackgroundData(index);
                    ASSERT_NE(data, nullptr) << index;
                    eng::Widget* layout = eng::LayoutLoader::load(data->Filename);
                    ASSERT_NE(layout, nullptr) << data->Filename;
                    scene->addChild(layout);
                    // Each entry pairs the name of a child in the layout with the index of an
                    // armature effect, so both the place and the effect have to exist.
                    for (const auto& effect : data->Effect) {
                        EXPECT_NE(layout->getChildByName(effect.first), nullptr)
                            << data->Filename << " " << effect.first;
                        ExpectArmatureEffect(effect.second);
                    }
                    for (const char* name : {"Idle", "SkillStart", "Critical"}) {
                        EXPECT_TRUE(eng::LayoutAnimator::play(layout, name))
                            << data->Filename << " " << name;
                    }
                    // Each background leaves the scene before the next is loaded, so they do not
                    // pile up under one parent.
                    layout->removeFromParent();
                }
                break;
            case kHero:
                // With no characters loaded, the loop below would pass without checking anything.
                ASSERT_FALSE(gd().shareData.characters.empty());
                for (const auto& entry : gd().shareData.characters) {
                    const Share::Character& hero = *entry.second;
                    ASSERT_TRUE(
                        eng::ArmatureDataManager::Instance().addArmatureFileInfo(hero.FileName))
                        << hero.FileName;
                    auto data = eng::ArmatureDataManager::Instance().getArmatureData(
                        Document::getFileNameFromPath(hero.FileName));
                    ASSERT_NE(data, nullptr) << hero.FileName;
                    for (const char* movement :
                         {"Idle", "Attack", "Win", "Skill", "LevelUp", "PassiveAttack"}) {
                        EXPECT_NE(data->findMovement(movement), nullptr)
                            << hero.FileName << " " << movement;
                    }
                    // Besides its movements, each hero's armature must have a bone with this exact
                    // name.
                    bool buffBone = false;
                    for (const eng::BoneData& b : data->bones) {
                        buffBone = buffBone || b.name == "BuffEffect";
                    }
                    EXPECT_TRUE(buffBone) << hero.FileName;
                    EXPECT_TRUE(HasFrame(hero.StoneImage)) << hero.StoneImage;
                    // Zero or a negative index means that the hero has no such effect, so there is
                    // nothing to look up.
                    if (hero.ActiveEffect > 0) {
                        ExpectArmatureEffect(hero.ActiveEffect);
                    }
                    for (const Share::EffectPos& fx : hero.spEffect) {
                        ExpectArmatureEffect(fx.Index);
                    }
                    // The skill data may be null. Its effects, and further down its sound, are
                    // then left out of the check.
                    if (hero.activeSkillData != nullptr) {
                        for (const Share::EffectPos& fx : hero.activeSkillData->Effect) {
                            ExpectArmatureEffect(fx.Index);
                        }
                    }
                    // Only the record is required here. Unlike the effects above, it may be of
                    // either file type, and its art is not opened.
                    const Share::AnimationObject* hit = gd().getAnimationObjData(hero.AttackEffect);
                    EXPECT_NE(hit, nullptr) << hero.AttackEffect;
                    // The hero stores short numbers, and a fixed offset for each sort of sound
                    // gives the real index. A SoundHit of 5 is looked up as 105, a SoundSPhit of 5
                    // as 10005 and a SoundSkill of 5 as 1005.
                    std::vector<int> sounds = {hero.SoundHit + 100, hero.SoundSPhit + 10000};
                    if (hero.activeSkillData != nullptr) {
                        sounds.push_back(hero.SoundSkill + 1000);
                    }
                    for (int sound : sounds) {
                        EXPECT_NE(gd().getSoundData(sound), nullptr)
                            << hero.FileName << " " << sound;
                    }
                }
                // Weapons have no row of their own, so their pictures are checked along with the
                // heroes.
                for (const auto& entry : gd().shareData.weapons) {
                    EXPECT_TRUE(HasFrame(entry.second->Image)) << entry.second->Image;
                }
                break;
            case kPosition:
                for (const std::string& key : row.keys) {
                    // The zero point counts as a missing entry, so no key in this list can be
                    // placed exactly at (0, 0).
                    EXPECT_NE(doc().getDataPointValue(DataTable::Position, key), eng::Vec2(0, 0))
                        << key;
                }
                break;
            case kText:
                // The key leads to a file name in the data table, and it is that name, not the
                // key, which must be a loaded frame.
                EXPECT_TRUE(HasFrame(
                    doc().getDataStringValue(DataTable::FileName, BattleCoin::kGemImageKey)));
                EXPECT_FALSE(doc().getDataDialogString(BattleCoin::kStoneTextKey).empty());
                EXPECT_EQ(doc().GetFontData(1), "UI/font_notice.fnt");
                EXPECT_NE(gd().getSoundData(BattleCoin::kCollectSound), nullptr);
                // Both multipliers must be above zero in the loaded level data.
                EXPECT_GT(gd().levelData.special_dps_multi, 0);
                EXPECT_GT(gd().levelData.special_clk_multi, 0);
                for (const std::string& font :
                     {std::string(BattleCoin::kGoldFont), doc().GetFontData(1)}) {
                    EXPECT_TRUE(Document::isFileExist(font)) << font;
                }
                break;
            // The braces give this case its own scope. Without them, later case labels would jump
            // over the initialised locals, which C++ does not allow.
            case kUnitArmature: {
                const std::string& file = row.keys.front();
                ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(file)) << file;
                auto data = eng::ArmatureDataManager::Instance().getArmatureData(
                    Document::getFileNameFromPath(file));
                ASSERT_NE(data, nullptr) << file;
                // Key 0 is the file, so the movement names start at 1.
                for (size_t i = 1; i < row.keys.size(); ++i) {
                    EXPECT_NE(data->findMovement(row.keys[i]), nullptr)
                        << file << " " << row.keys[i];
                }
                for (const eng::BoneData& bone : data->bones) {
                    // A bone without displays would have nothing to draw, and the loop after it
                    // would pass unnoticed.
                    ASSERT_FALSE(bone.displays.empty()) << file << " " << bone.name;
                    for (const std::string& image : bone.displays) {
                        EXPECT_TRUE(HasFrame(image)) << file << " " << image;
                    }
                }
                break;
            }
            case kMessengerSkins: {
                // Skins are numbered from 0 to kMaxSkin inclusive, hence the extra one: a highest
                // skin of 9 needs ten entries.
                ASSERT_EQ(gd().shareData.helpMonsters.size(),
                          static_cast<size_t>(HelpMonster::kMaxSkin + 1));
                ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(
                    HelpMonster::kArmatureFile));
                auto data = eng::ArmatureDataManager::Instance().getArmatureData(
                    Document::getFileNameFromPath(HelpMonster::kArmatureFile));
                ASSERT_NE(data, nullptr);
                for (const auto& entry : gd().shareData.helpMonsters) {
                    // A skin changes pictures bone by bone. Each entry must name a bone of the
                    // messenger's armature, and its image must be in a loaded sheet.
                    for (const Share::Bone& bone : entry.second->Bone) {
                        bool found = false;
                        for (const eng::BoneData& b : data->bones) {
                            found = found || b.name == bone.name;
                        }
                        EXPECT_TRUE(found) << entry.first << " " << bone.name;
                        EXPECT_TRUE(HasFrame(bone.image)) << entry.first << " " << bone.image;
                    }
                }
                EXPECT_TRUE(HasFrame(HelpMonster::kTextBoxImage));
                break;
            }
            case kMessages: {
                // The file is chosen by the current language code, so only that one language's
                // messages are checked.
                std::string text = eng::FileUtils::Instance().GetStringFromFile(
                    "data/data_help_message_" + Document::GetLanguageCode() + ".json");
                rapidjson::Document file;
                file.Parse(text.c_str(), text.size());
                // After a failed parse the document holds null, not an object, so this line also
                // catches malformed JSON before the members are read.
                ASSERT_TRUE(file.IsObject());
                const rapidjson::Value& messages = file["HelpMonster"]["Message"];
                ASSERT_TRUE(messages.IsArray());
                ASSERT_GT(messages.Size(), 0u);
                // This is stricter than the messenger itself, which skips empty strings and values
                // that are not strings. The packaged file may contain neither.
                for (const rapidjson::Value& message : messages.GetArray()) {
                    ASSERT_TRUE(message.IsString());
                    EXPECT_GT(message.GetStringLength(), 0u);
                }
                break;
            }
        }
    }
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Toasts().empty()) << Toasts().front();
    // Every captured line becomes a failure of its own, so loading all this art must log nothing
    // at all, even where the checks above pass.
    for (const std::string& line : log.lines()) {
        ADD_FAILURE() << line;
    }
}

}  // namespace
