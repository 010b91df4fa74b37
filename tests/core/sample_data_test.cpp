// The sample game data (assets/data/ and server/seed/) loaded through the
// real readers and linked: every index one record names must exist, so a
// change to the data cannot break the game silently.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/report.h"
#include "core/text_source.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/engine/io_temp_folder.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"

// Readable failure messages for the big numbers.
void PrintTo(const Number& n, std::ostream* os) {
    *os << n.mantissa << "e" << n.unit << " (" << n.getString() << ")";
}

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string kSeed = std::string(BW_SOURCE_DIR) + "/server/seed/";

// Returns the parsed document by value. Parse copies the strings it keeps, so the local text may
// go away on return. The checks are EXPECT_ rather than ASSERT_ because a fatal assertion can only
// be used in a function returning void; a caller that indexes into the result therefore tests its
// shape first.
rapidjson::Document ParseFile(const std::string& path) {
    rapidjson::Document doc;
    const std::string text = iotest::ReadFile(path);
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << path;
    EXPECT_TRUE(doc.IsObject()) << path;
    return doc;
}

// What a new player's data answer gives, from the stand-in server's seed:
// the raid ranking rewards (design records that arrive with the player's
// data), the player's heroes and a quest record of every kind. Every index
// the seed names must exist in the design, or the records would be dropped.
void AddNewPlayer(GameData& gd) {
    // The fatal check ends this function at once, so nothing below looks up a member of a missing
    // or malformed user object.
    rapidjson::Document doc = ParseFile(kSeed + "new_account.json");
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("user") && doc["user"].IsObject());
    const rapidjson::Value& user = doc["user"];
    fixture::MakeAccount(gd);
    for (const rapidjson::Value& e : user["worldboss_reward"].GetArray()) {
        auto reward = std::make_unique<Share::WorldBossReward>();
        reward->ranking_grade = e["ranking_grade"].GetInt();
        reward->cash = e["cash"].GetInt();
        reward->reward_type = e["reward_type"].GetInt();
        reward->share_character_index = e["share:character:index"].GetInt();
        reward->stone_count = e["stone_count"].GetInt();
        reward->medal_count = e["medal_count"].GetInt();
        // The grade is read out before the move. Used directly as the key in the next statement,
        // it would be read through a pointer that may already have been emptied. Two seed rows
        // with the same grade would leave one entry, the later one, and the count of 8 in the load
        // test would then fall short.
        const int grade = reward->ranking_grade;
        gd.shareData.worldbossRewards[grade] = std::move(reward);
    }
    for (const rapidjson::Value& e : user["daily_quest"].GetArray()) {
        const int type = e["type"].GetInt();
        // A non-fatal check placed before the add, so an unknown quest type is named in the output
        // and the rest of the seed is still processed.
        EXPECT_NE(gd.getDailyQuestData(type), nullptr) << "new account quest " << type;
        fixture::AddDailyQuest(gd, type, e["data"].GetInt(), e["is_reward"].GetBool());
    }
    for (const rapidjson::Value& e : user["character"].GetArray()) {
        const int index = e["share:character:index"].GetInt();
        EXPECT_NE(gd.getCharacterData(index), nullptr) << "new account hero " << index;
        // The player's own hero index is a JSON string in the seed, unlike the numeric design
        // index, and is parsed as a 64-bit value; stoll throws if the text does not start with a
        // number.
        fixture::AddHero(gd, index, std::stoll(e["index"].GetString()), e["grade"].GetInt(),
                         e["place"].GetInt(), e["pos"].GetInt());
    }
    for (const rapidjson::Value& e : user["character_stone"].GetArray()) {
        fixture::AddCharacterStone(gd, e["share:character:index"].GetInt(), e["num"].GetInt());
    }
}

// A printf conversion ("%d", "%.1f") left in a text.
bool HasConversion(const std::string& text) {
    // Visits each percent sign in turn and looks at the first character after any flags, width and
    // precision. In "%.1f" the scan skips ".1" and stops at f, a letter, so the text counts as
    // unformatted. In "20%" nothing follows, and in "5% more" the scan stops at the space, so both
    // pass. A percent sign directly followed by a word, as in "5%more", would be taken for a
    // conversion.
    for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
        size_t j = text.find_first_not_of("-+#0123456789.", i + 1);
        // The cast matters for translated text: bytes of a multi-byte character can be negative as
        // plain char, and passing a negative value to isalpha is undefined.
        if (j != std::string::npos && std::isalpha(static_cast<unsigned char>(text[j]))) {
            return true;
        }
    }
    return false;
}

// Loads the whole sample game anew for each test: SetUp points the file layer at the sample assets
// and a temporary writable folder, parses both data sets, adds the seed's player and links
// everything; TearDown puts the paths back and destroys both singletons. Tests read the result
// through gd and should treat it as read-only. Reports raised while loading are kept in
// loadReports_, which one test turns into failures, so a bad link is listed there even if no other
// test touches it.
class SampleDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::Instance();
        // FileUtils is one instance for the whole process, so its paths are remembered here and
        // restored in TearDown; otherwise later tests would read from this fixture's folders.
        previousRoot_ = files.GetResourceRoot();
        previousWritable_ = files.GetWritablePath();
        files.SetResourceRoot(BW_ASSETS_DIR);
        files.SetWritablePath(writable_.path());
        // As the version check leaves it: the downloaded copy in the writable folder.
        iotest::PutFile(writable_ / "ShareData.json", iotest::ReadFile(kSeed + "ShareData.json"));

        // The capture has to exist before the first parse so that it sees every report of the
        // load. It is a local and ends with SetUp, which is why its messages are copied into a
        // member on the last line.
        ReportCapture reports;
        DataManager* dm = DataManager::getInstance();
        // The order counts. AddNewPlayer looks up each quest and hero of the seed in the design,
        // so the share data must be parsed before it. It fills a raid reward's hero index but not
        // its characterData, which the raid test expects to be set, so InitData comes after it.
        dm->ParseLocalData();
        dm->ParseShareData();
        gd = GameData::getInstance();
        AddNewPlayer(*gd);
        gd->InitData();
        loadReports_ = reports.messages();
    }

    void TearDown() override {
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetResourceRoot(previousRoot_);
        files.SetWritablePath(previousWritable_);
        // Both singletons go, so no record of this test carries over into the next one. From here
        // on gd dangles, and nothing may use it after TearDown.
        delete DataManager::dataManager;
        delete GameData::gameData;
    }

    bool HasAnimation(int index) const { return gd->getAnimationObjData(index) != nullptr; }
    bool HasSound(int index) const { return gd->getSoundData(index) != nullptr; }

    // An empty list passes: having bones is optional, but a bone that is present needs both its
    // name and its image. The owner text identifies the record in the failure message.
    void ExpectBones(const std::vector<Share::Bone>& bones, const std::string& owner) const {
        for (const Share::Bone& bone : bones) {
            EXPECT_FALSE(bone.name.empty()) << owner;
            EXPECT_FALSE(bone.image.empty()) << owner;
        }
    }

    // Checks that each effect's animation number resolves to a record; positions are not looked
    // at. An empty list passes here too.
    void ExpectEffects(const std::vector<Share::EffectPos>& effects,
                       const std::string& owner) const {
        for (const Share::EffectPos& effect : effects) {
            EXPECT_TRUE(HasAnimation(effect.Index)) << owner << " effect " << effect.Index;
        }
    }

    // Borrowed from the GameData singleton, which TearDown deletes; the fixture does not own it.
    GameData* gd = nullptr;
    std::vector<std::string> loadReports_;

private:
    // Members are destroyed after TearDown has run, so the folder object outlives the time in
    // which FileUtils points at it.
    iotest::TempFolder writable_;
    std::string previousRoot_;
    std::string previousWritable_;
};

TEST_F(SampleDataTest, LoadsAndLinksWithoutAReport) {
    // Each report becomes a failure of its own, so one run lists all broken links rather than the
    // first.
    for (const std::string& message : loadReports_) {
        ADD_FAILURE() << message;
    }
    const GameData::ShareData& s = gd->shareData;
    // The hero count is a lower bound, so heroes can be added freely, while the exact numbers have
    // to be changed here together with the data. Some depend on each other: 3 areas of 10 stages
    // give the 30 world stages, and raid grades 0 to 7 give the 8 rewards.
    EXPECT_GE(s.characters.size(), 20u);
    EXPECT_EQ(s.weapons.size(), 10u);
    EXPECT_EQ(s.monsters.size(), 60u);
    EXPECT_EQ(gd->getBattleMaxLevel(), 300);
    EXPECT_EQ(gd->getWorldMaxArea(), 3);
    EXPECT_EQ(s.worldStages.size(), 30u);
    EXPECT_EQ(s.worldbossBosses.size(), 1u);
    EXPECT_EQ(s.worldbossRewards.size(), 8u);
    EXPECT_FALSE(s.moneyCaps.empty());
    EXPECT_FALSE(s.dailyQuests.empty());
    EXPECT_FALSE(s.achievements.empty());
    EXPECT_FALSE(s.worldbossAchievements.empty());
    EXPECT_FALSE(s.statues.empty());
    EXPECT_FALSE(s.sounds.empty());
    EXPECT_FALSE(s.animationObjects.empty());
    // Every design hero, weapon, mastery and statue has a player record.
    EXPECT_EQ(gd->resourceData.characters.size(), s.characters.size());
    EXPECT_EQ(gd->resourceData.weapons.size(), s.weapons.size());
    EXPECT_EQ(gd->resourceData.masteries.size(), s.masteries.size());
    EXPECT_EQ(gd->resourceData.statues.size(), s.statues.size());
}

TEST_F(SampleDataTest, HeroesHaveTheirMasteriesSkillsArtAndSounds) {
    for (const auto& entry : gd->shareData.characters) {
        const Share::Character& h = *entry.second;
        const std::string who = "hero " + std::to_string(h.index);
        EXPECT_FALSE(h.name.empty()) << who;
        EXPECT_FALSE(h.FileName.empty()) << who;
        EXPECT_FALSE(h.Icon.empty()) << who;
        EXPECT_FALSE(h.StoneImage.empty()) << who;
        EXPECT_TRUE(h.type == 0 || h.type == 1) << who;
        // These ranges are tied to other tables: the dialog must hold CharacterClass0 to
        // CharacterClass3 and CharacterAtkType0 to CharacterAtkType1, and the balance values need
        // an entry for each grade from 1 to 5. Widening a range here means adding those entries as
        // well.
        EXPECT_TRUE(h.class_ >= 0 && h.class_ <= 3) << who;
        EXPECT_TRUE(h.atk_type == 0 || h.atk_type == 1) << who;
        EXPECT_TRUE(h.grade >= 1 && h.grade <= 5) << who;
        EXPECT_GT(h.dps, Number(0)) << who;
        EXPECT_GT(h.dps_grow, 0.0f) << who;

        // Fatal because the next lines index the first element. The five masteries must also have
        // five different order values: the set drops duplicates, so orders 0, 1, 2, 3, 3 would
        // leave a size of 4.
        ASSERT_EQ(h.masteryList.size(), 5u) << who;
        EXPECT_EQ(h.masteryList[0]->type, 0) << who << ": the first mastery is flat damage";
        EXPECT_EQ(h.masteryList[0]->learning_lv, 0) << who;
        std::set<int> orders;
        for (const Share::Mastery* m : h.masteryList) {
            // Compares addresses, not contents: the mastery must point back at this very hero
            // record.
            EXPECT_EQ(m->characterData, &h) << who;
            EXPECT_FALSE(m->name.empty()) << who;
            EXPECT_GT(m->upgrade_money, Number(0)) << who;
            EXPECT_GT(m->upgrade_money_ratio, 1.0f) << who;
            orders.insert(m->order);
        }
        EXPECT_EQ(orders.size(), 5u) << who;

        if (h.type == 0) {
            EXPECT_GT(h.share_active_index, 0) << who << ": every person has a skill";
        }
        // A hero of type 1 may have 0 here, meaning no skill, and then the skill's sound, effect
        // and delay are not checked.
        if (h.share_active_index > 0) {
            ASSERT_NE(h.activeSkillData, nullptr) << who;
            // Sound numbers in a hero record are relative, and each kind has its own offset in the
            // sound table: 1000 for the skill, 100 for a hit and 10000 for the special hit. A
            // value of 5 would need sounds 1005, 105 and 10005 to exist.
            EXPECT_TRUE(HasSound(1000 + h.SoundSkill)) << who;
            EXPECT_TRUE(HasAnimation(h.ActiveEffect)) << who;
            EXPECT_GT(h.ActiveDelay, 0.0f) << who;
        }
        ASSERT_NE(h.attackEffectData, nullptr) << who;
        EXPECT_TRUE(HasSound(100 + h.SoundHit)) << who;
        EXPECT_TRUE(HasSound(10000 + h.SoundSPhit)) << who;
        ExpectBones(h.Bone, who);
        ExpectBones(h.ActiveSkillBone, who);
        ExpectEffects(h.spEffect, who);
    }
    // The hero loop reaches only masteries that some hero lists; this pass over the table itself
    // finds those that belong to none.
    for (const auto& entry : gd->shareData.masteries) {
        EXPECT_NE(entry.second->characterData, nullptr) << "mastery " << entry.first;
    }
}

TEST_F(SampleDataTest, WeaponsSkillsAndPassivesResolve) {
    for (const auto& entry : gd->shareData.weapons) {
        const Share::Weapon& w = *entry.second;
        const std::string what = "weapon " + std::to_string(w.index);
        EXPECT_FALSE(w.name.empty()) << what;
        EXPECT_FALSE(w.Image.empty()) << what;
        EXPECT_FALSE(w.StoneImage.empty()) << what;
        EXPECT_NE(w.passiveData, nullptr) << what;
        // Fatal, since the next line reads through the pointer. The linked hero must be of type 0,
        // the kind that has to have a skill in the hero test.
        ASSERT_NE(w.spCharacterData, nullptr) << what;
        EXPECT_EQ(w.spCharacterData->type, 0) << what;
        EXPECT_NE(w.spPassiveData, nullptr) << what;
        ExpectBones(w.Bone, what);
    }
    for (const auto& entry : gd->shareData.activeSkills) {
        const Share::ActiveSkill& s = *entry.second;
        const std::string what = "skill " + std::to_string(s.index);
        EXPECT_FALSE(s.name.empty()) << what;
        EXPECT_FALSE(s.image.empty()) << what;
        EXPECT_FALSE(s.ExpForm1.empty()) << what;
        EXPECT_GT(s.data2, 0.0f) << what;
        ExpectEffects(s.Effect, what);
    }
    // The fairy's gifts.
    for (int index = 101; index <= 105; ++index) {
        EXPECT_NE(gd->getActiveSkillData(index), nullptr) << index;
    }
    for (const auto& entry : gd->shareData.passives) {
        EXPECT_FALSE(entry.second->name.empty()) << "passive " << entry.first;
        EXPECT_FALSE(entry.second->ExpForm1.empty()) << "passive " << entry.first;
    }
}

TEST_F(SampleDataTest, StagesMonstersAndMoneyLevels) {
    const GameData::ShareData& s = gd->shareData;
    for (int lv = 1; lv <= gd->getBattleMaxLevel(); ++lv) {
        const Share::Stage* stage = gd->getStageData(lv);
        ASSERT_NE(stage, nullptr) << "stage " << lv;
        EXPECT_FALSE(stage->name.empty()) << lv;
        // Every fifth stage is a boss stage and no other is: 5, 10, 15 and so on up to 300.
        EXPECT_EQ(stage->is_boss, lv % 5 == 0) << lv;
        EXPECT_FALSE(stage->monsterList.empty()) << lv;
        EXPECT_GT(stage->hp, Number(0)) << lv;
        EXPECT_GT(stage->drop_money, Number(0)) << lv;
        ASSERT_NE(stage->stagePackData, nullptr) << lv;
        EXPECT_NE(stage->stagePackData->backgroundData, nullptr) << lv;
        // Hit points must rise between two neighboring ordinary stages. A boss stage and the one
        // right after it are left out, as a boss's total does not fit the ordinary curve: of
        // stages 1 to 9, the levels compared with the one before are 2, 3, 4, 7, 8 and 9. The
        // earlier stage is known to exist because the previous round asserted it.
        if (lv > 1 && !stage->is_boss && !gd->getStageData(lv - 1)->is_boss) {
            EXPECT_GT(stage->hp, gd->getStageData(lv - 1)->hp) << lv;
        }
    }
    for (const auto& entry : s.monsters) {
        const Share::Monster& m = *entry.second;
        const std::string what = "monster " + std::to_string(m.index);
        EXPECT_FALSE(m.name.empty()) << what;
        EXPECT_FALSE(m.FileName.empty()) << what;
        EXPECT_GT(m.Scale, 0.0f) << what;
        EXPECT_TRUE(m.weak_point >= 0 && m.weak_point <= 2) << what;
        EXPECT_TRUE(HasSound(m.KillSound)) << what;
        ExpectBones(m.Bone, what);
    }
    EXPECT_FALSE(gd->goblinMonsters.empty());
    EXPECT_FALSE(gd->allStageMonsters.empty());
    bool treasure = false;
    for (const auto& entry : s.stages) {
        for (const Share::Monster* m : entry.second->monsterList) {
            // The flag stays set once one type 2 monster is found, so a single stage that lists
            // one is enough.
            treasure = treasure || m->type == 2;
        }
    }
    EXPECT_TRUE(treasure) << "treasure monsters appear on some stage";

    // Money levels from 0 up without a gap, each holding more than the last.
    const Share::Money_Cap* previous = nullptr;
    // Counting up to the table's size proves that there is no gap: keys 0, 1 and 3 give a size of
    // 3 and fail at level 2. Starting at 0 also catches a table that begins at 1.
    for (int lv = 0; lv < static_cast<int>(s.moneyCaps.size()); ++lv) {
        const auto it = s.moneyCaps.find(lv);
        ASSERT_NE(it, s.moneyCaps.end()) << "money level " << lv;
        EXPECT_GT(it->second->upgrade_money, Number(0)) << lv;
        if (previous != nullptr) {
            EXPECT_GT(it->second->money, previous->money) << lv;
        }
        previous = it->second.get();
    }
}

TEST_F(SampleDataTest, WorldAreasStagesAndRewards) {
    const GameData::ShareData& s = gd->shareData;
    int lastUnlock = 0;
    // The unlock comparison further down relies on this loop visiting the stages in ascending key
    // order.
    for (const auto& entry : s.worldStages) {
        const Share::WorldStage& w = *entry.second;
        const std::string what = "world stage " + std::to_string(entry.first);
        EXPECT_EQ(w.stageKey, entry.first) << what;
        // The key packs area and stage into one number: area 1 stage 3 is 13, area 1 stage 10 is
        // 20 and area 2 stage 1 is 21. Because stages run from 1 to 10 rather than from 0 to 9,
        // keys stay unique and sort by area first.
        EXPECT_EQ(w.area * 10 + w.stage, entry.first) << what;
        EXPECT_TRUE(w.stage >= 1 && w.stage <= 10) << what;
        EXPECT_FALSE(w.name.empty()) << what;
        ASSERT_NE(w.areaData, nullptr) << what;
        EXPECT_NE(w.bossMonsterData, nullptr) << what;
        EXPECT_NE(w.backgroundData, nullptr) << what;
        EXPECT_EQ(w.clearDataList.size(), 3u) << what;
        EXPECT_FALSE(w.monsterList.empty()) << what;
        for (const Share::WorldMonster* m : w.monsterList) {
            EXPECT_EQ(m->worldStageData, &w) << what;
            EXPECT_NE(m->monsterData, nullptr) << what;
        }
        // Stages open in key order.
        EXPECT_GE(w.unlock_lv, lastUnlock) << what;
        EXPECT_LE(w.unlock_lv, gd->getBattleMaxLevel()) << what;
        lastUnlock = w.unlock_lv;
        // Drops: a hero stone (0) or a monster hero (1) of that hero type, or a
        // weapon (2).
        if (w.drop_type == 2) {
            EXPECT_NE(gd->getWeaponData(w.drop_data), nullptr) << what;
        } else {
            ASSERT_TRUE(w.drop_type == 0 || w.drop_type == 1) << what;
            // drop_data is an index whose table depends on drop_type, so the same number can mean
            // a weapon or a hero. For heroes the type must match as well, or a stone drop could
            // name a monster hero.
            const Share::Character* hero = gd->getCharacterData(w.drop_data);
            ASSERT_NE(hero, nullptr) << what;
            EXPECT_EQ(hero->type, w.drop_type) << what;
        }
        // A drop is drawn between the two mantissas in the lower bound's unit.
        EXPECT_EQ(w.mon_drop_money_min.unit, w.mon_drop_money_max.unit) << what;
        // Mantissas compare as amounts only because the units were found equal: 900 in one unit
        // can be less than 2 in a higher one. Equal bounds are allowed and give a fixed drop.
        EXPECT_LE(w.mon_drop_money_min.mantissa, w.mon_drop_money_max.mantissa) << what;
        EXPECT_GT(w.clear_time, 0) << what;
    }
    EXPECT_EQ(lastUnlock > 0, true);
    // The level that opens the world is stored twice, in the balance values and on the first stage
    // of area 1, and the two must agree.
    EXPECT_EQ(gd->levelData.world_unlock_lv, gd->getWorldStageData(1, 1)->unlock_lv);
    for (const auto& entry : s.worldAreas) {
        EXPECT_EQ(entry.second->stageMap.size(), 10u) << "area " << entry.first;
        const Share::WorldReward* reward = gd->getWorldRewardData(entry.first);
        ASSERT_NE(reward, nullptr) << "area " << entry.first;
        EXPECT_EQ(reward->rewrad_num.size(), 3u);
        // As with drops, reward_data is an index into the hero table for type 0 and the weapon
        // table for type 1. Other reward types pass without a lookup.
        if (reward->reward_type == 0) {
            EXPECT_NE(gd->getCharacterData(reward->reward_data), nullptr);
        } else if (reward->reward_type == 1) {
            EXPECT_NE(gd->getWeaponData(reward->reward_data), nullptr);
        }
    }
    // Catches a world monster that no stage has claimed, which the stage loop above would not
    // meet.
    for (const auto& entry : s.worldMonsters) {
        EXPECT_NE(entry.second->worldStageData, nullptr) << "world monster " << entry.first;
    }
}

TEST_F(SampleDataTest, RaidQuestsAchievementsAndArtifacts) {
    const GameData::ShareData& s = gd->shareData;
    const Share::WorldBossBoss* boss = gd->getWorldbossBossData(1);
    ASSERT_NE(boss, nullptr);
    EXPECT_NE(boss->backgroundData, nullptr);
    EXPECT_FALSE(boss->FileName.empty());
    EXPECT_FALSE(boss->icon.empty());
    // These rewards come from the new account's seed through AddNewPlayer, not from the design
    // file. Grades 0 to 7 together with the count of 8 in the load test leave no room for a stray
    // grade.
    for (int grade = 0; grade <= 7; ++grade) {
        const Share::WorldBossReward* reward = gd->getWorldbossRewardData(grade);
        ASSERT_NE(reward, nullptr) << grade;
        if (reward->reward_type == 0) {
            EXPECT_NE(reward->characterData, nullptr) << grade;
        } else {
            EXPECT_EQ(reward->reward_type, 1) << grade;
            // For reward type 1 the field holds a weapon index despite its name, so it is looked
            // up among the weapons and characterData is not checked.
            EXPECT_NE(gd->getWeaponData(reward->share_character_index), nullptr) << grade;
        }
    }
    for (int row = 0; row <= 12; ++row) {
        EXPECT_NE(gd->getWorldbossMasteryGradeData(row), nullptr) << row;
    }
    // The quests the game counts itself.
    for (int type = 1; type <= 6; ++type) {
        EXPECT_NE(gd->getDailyQuestData(type), nullptr) << type;
    }
    for (const auto& entry : s.dailyQuests) {
        EXPECT_FALSE(entry.second->name.empty());
        EXPECT_FALSE(entry.second->image.empty());
        EXPECT_GT(entry.second->complete_data, 0);
    }
    // Both achievement tables hold the same record type and take their texts from the same
    // AchievExp keys, so one set of rules covers them.
    for (const RecordMap<Share::Achievement>* table : {&s.achievements, &s.worldbossAchievements}) {
        for (const auto& entry : *table) {
            EXPECT_FALSE(entry.second->name.empty()) << entry.first;
            EXPECT_FALSE(entry.second->Image.empty()) << entry.first;
            EXPECT_TRUE(entry.second->type >= 0 && entry.second->type <= 16) << entry.first;
        }
    }
    // Three raid achievements per messenger skin, skins 0 to 9.
    EXPECT_GE(s.worldbossAchievements.size(), 27u);
    for (int skin = 0; skin <= 9; ++skin) {
        ASSERT_NE(gd->getHelpMonsterData(skin), nullptr) << skin;
        ExpectBones(gd->getHelpMonsterData(skin)->Bone, "skin");
    }
    for (const auto& entry : s.statues) {
        EXPECT_FALSE(entry.second->name.empty()) << entry.first;
        EXPECT_FALSE(entry.second->Image.empty()) << entry.first;
        EXPECT_TRUE(entry.second->abil_type >= 0 && entry.second->abil_type <= 19);
    }
    // A box price for every statue bought.
    for (int n = 1; n <= static_cast<int>(s.statues.size()); ++n) {
        // Prices are keyed by how many statues have been bought, starting at 1, not by statue
        // index: with 8 statues the keys 1 to 8 are needed. A new statue therefore also needs a
        // new price.
        EXPECT_EQ(gd->levelData.statue_price.count(n), 1u) << n;
    }
    for (const auto& entry : s.mines) {
        EXPECT_GT(entry.second->hp, Number(0));
        EXPECT_GT(entry.second->price, Number(0));
    }
    EXPECT_FALSE(s.mines.empty());
}

TEST_F(SampleDataTest, BalanceValuesAreCompleteForTheRules) {
    const LevelData& l = gd->levelData;
    // A size of 5 and the presence of slots 0 to 4 together rule out any other slot number. Both
    // checks are fatal, because at() throws on a missing key.
    ASSERT_EQ(l.battle_unlock.size(), 5u);
    for (int slot = 0; slot < 5; ++slot) {
        ASSERT_EQ(l.battle_unlock.count(slot), 1u) << slot;
        EXPECT_NE(gd->getCharacterData(l.battle_unlock.at(slot).reward_data), nullptr) << slot;
    }
    EXPECT_EQ(l.battle_unlock.at(0).level, 1);
    // The milestone walk needs a first entry from 0 and steps of at least 1.
    for (const std::vector<UpgradeBonus>* table :
         {&l.click_upgrade_bonus, &l.mastery_upgrade_bonus}) {
        // Fatal, since front() on an empty vector is undefined. The from values must then rise
        // strictly: starts of 0, 50 and 50 would fail at the third entry. The i > 0 guard keeps
        // the unsigned i - 1 from wrapping around at the first one.
        ASSERT_FALSE(table->empty());
        EXPECT_EQ(table->front().from, 0);
        for (size_t i = 0; i < table->size(); ++i) {
            EXPECT_GE((*table)[i].interval, 1);
            if (i > 0) {
                EXPECT_GT((*table)[i].from, (*table)[i - 1].from);
            }
        }
    }
    // Covers the same grades 1 to 5 that the hero test allows.
    for (int grade = 1; grade <= 5; ++grade) {
        EXPECT_EQ(l.evolution_stone.count(grade), 1u) << grade;
        EXPECT_EQ(l.card_break.count(grade), 1u) << grade;
        EXPECT_EQ(l.exchange_coin.count(grade), 1u) << grade;
    }
    // Zero stars is a result of its own, so four entries are needed rather than three.
    for (int stars = 0; stars <= 3; ++stars) {
        EXPECT_EQ(l.world_clear_chance.count(stars), 1u) << stars;
    }
    EXPECT_FALSE(l.wakeup_stone.empty());
    for (int product = 1; product <= 6; ++product) {
        ASSERT_EQ(l.shop_cash.count(product), 1u) << product;
        EXPECT_FALSE(l.shop_cash.at(product).pid.empty());
    }
    EXPECT_EQ(l.shop_cash.count(100), 0u) << "product 100 is the offerwall";
    EXPECT_GT(l.stage_clear_num, 0);
    EXPECT_GT(l.boss_clear_time, 0.0f);
    EXPECT_GT(l.click_damage, 0);
    EXPECT_GT(l.click_upgrade_price, Number(0));
    // The price ratio and weak_multi must be greater than 1, not merely positive, because
    // multiplying by 1 changes nothing and a smaller factor would lower the result.
    EXPECT_GT(l.click_upgrade_price_ratio, 1.0f);
    EXPECT_GT(l.weak_multi, 1.0f);
    EXPECT_GT(l.goblin_touch_max, 0);
    EXPECT_GT(l.worldboss_try_max, 0);
    EXPECT_GT(l.worldboss_sheild, 0);
}

TEST_F(SampleDataTest, AnimationsAndSoundsTheScreensNameExist) {
    // A list kept by hand: nothing ties it to the screens, so a number newly used by a screen has
    // to be added here to be covered.
    const int animations[] = {1,   2,   4,   8,    9,    11,   12,   13,   14,   15,  37,  100,
                              101, 102, 103, 104,  105,  106,  550,  900,  901,  979, 980, 981,
                              982, 983, 984, 985,  986,  987,  988,  989,  990,  991, 993, 995,
                              996, 997, 998, 1000, 1001, 1003, 1004, 1006, 1009, 1011};
    for (int index : animations) {
        const Share::AnimationObject* a = gd->getAnimationObjData(index);
        ASSERT_NE(a, nullptr) << "animation " << index;
        EXPECT_FALSE(a->file.empty()) << index;
        EXPECT_TRUE(a->fileType == 1 || a->fileType == 2) << index;
    }
    for (const auto& entry : gd->shareData.animationObjects) {
        const Share::AnimationObject& a = *entry.second;
        // What a record must provide depends on its file type: type 1 needs a frame count and a
        // frame time, the other type an animation name. This loop covers the whole table, not just
        // the numbers listed above.
        if (a.fileType == 1) {
            EXPECT_GT(a.spriteNum, 0) << a.index;
            EXPECT_GT(a.spriteTime, 0.0f) << a.index;
        } else {
            EXPECT_FALSE(a.animationName.empty()) << a.index;
        }
    }
    for (const auto& entry : gd->shareData.backgrounds) {
        EXPECT_FALSE(entry.second->Filename.empty());
        for (const auto& effect : entry.second->Effect) {
            // In a background's effects the animation number is the mapped value, not the key.
            EXPECT_TRUE(HasAnimation(effect.second)) << "background " << entry.first;
        }
    }
    // Music of the battle, world stage, raid, prologue and title, and the
    // effects the screens play.
    const int sounds[] = {1,  2,  3,  12, 13, 14, 15, 16, 20, 21, 22, 23, 26, 27, 33, 37, 40,
                          41, 42, 43, 45, 46, 49, 50, 56, 58, 59, 61, 64, 65, 67, 68, 69};
    for (int index : sounds) {
        ASSERT_NE(gd->getSoundData(index), nullptr) << "sound " << index;
        EXPECT_FALSE(gd->getSoundData(index)->file.empty()) << index;
    }
}

// The explanation files are read by design index ("exp%d"); the dialog texts
// the design names are kept beside the generator for the dialog table.
TEST_F(SampleDataTest, EveryDesignEntryHasItsTexts) {
    const std::string data = std::string(BW_ASSETS_DIR) + "/data/";
    const struct {
        const char* file;
        std::vector<int> keys;
    } explanations[] = {
        {"data_character_exp_taiwan.json", {}}, {"data_mastery_exp_taiwan.json", {}},
        {"data_weapon_exp_taiwan.json", {}},    {"data_world_stage_exp_taiwan.json", {}},
        {"data_statue_exp_taiwan.json", {}},
    };
    // Slot i holds the design indexes for explanations[i], so the pushes below must follow the
    // order of the file list: heroes, masteries, weapons, world stages, statues. Swapping two
    // would look up one kind's indexes in another kind's file.
    std::vector<std::vector<int>> keys(5);
    for (const auto& e : gd->shareData.characters)
        keys[0].push_back(e.first);
    for (const auto& e : gd->shareData.masteries)
        keys[1].push_back(e.first);
    for (const auto& e : gd->shareData.weapons)
        keys[2].push_back(e.first);
    for (const auto& e : gd->shareData.worldStages)
        keys[3].push_back(e.first);
    for (const auto& e : gd->shareData.statues)
        keys[4].push_back(e.first);
    for (size_t i = 0; i < 5; ++i) {
        rapidjson::Document doc = ParseFile(data + explanations[i].file);
        for (int key : keys[i]) {
            // World stages use their packed key here, so area 2 stage 1 is looked up as "exp21".
            const std::string member = "exp" + std::to_string(key);
            EXPECT_TRUE(doc.HasMember(member.c_str()) && doc[member.c_str()].IsString())
                << explanations[i].file << " " << member;
        }
    }
    rapidjson::Document click = ParseFile(data + "data_click_exp_taiwan.json");
    EXPECT_TRUE(click.HasMember("text") && click["text"].IsString());

    rapidjson::Document dialog =
        ParseFile(std::string(BW_SOURCE_DIR) + "/assets/data/data_dialog_taiwan.json");
    std::vector<std::string> needed = {"SpPassive", "WorldbossName1", "AchievReward0",
                                       "AchievReward1"};
    // Appends the number to the key, so Weak_Point with 2 becomes "Weak_Point2". Records that
    // share a number add the same key again, which merely repeats a check.
    auto add = [&needed](const char* key, int index) {
        needed.push_back(key + std::to_string(index));
    };
    for (const auto& e : gd->shareData.activeSkills)
        add("ActiveSkillExp", e.first);
    for (const auto& e : gd->shareData.passives)
        add("PassiveSkillExp", e.first);
    // Skills, passives and daily quests have one text per index, but clears, achievements,
    // masteries, statues and monsters share texts by kind, so those pass a field of the record
    // rather than its key.
    for (const auto& e : gd->shareData.worldStageClears)
        add("WorldClearType", e.second->type);
    for (const auto& e : gd->shareData.achievements)
        add("AchievExp", e.second->type);
    for (const auto& e : gd->shareData.worldbossAchievements)
        add("AchievExp", e.second->type);
    for (const auto& e : gd->shareData.dailyQuests)
        add("DailyQuestExp", e.first);
    for (const auto& e : gd->shareData.masteries)
        add("MasteryTypeExp", e.second->type);
    for (const auto& e : gd->shareData.statues)
        add("StatueAbilityType", e.second->abil_type);
    for (const auto& e : gd->shareData.monsters)
        add("Weak_Point", e.second->weak_point);
    // Classes and attack types are listed in full instead of being gathered from the heroes, so
    // each text is required even when no hero uses the value.
    for (int i = 0; i <= 3; ++i)
        add("CharacterClass", i);
    for (int i = 0; i <= 1; ++i)
        add("CharacterAtkType", i);
    for (const std::string& key : needed) {
        EXPECT_TRUE(dialog.HasMember(key.c_str()) && dialog[key.c_str()].IsString()) << key;
    }
}

// The descriptions built from the design's forms and the dialog texts it
// names: every form fits its value and every marker is filled.
TEST_F(SampleDataTest, DescriptionsFillEveryMarker) {
    // A rapidjson document cannot be copied. Holding it through a shared pointer lets the lambda
    // be copied and keeps the texts alive for as long as the lambda is installed.
    auto dialog = std::make_shared<rapidjson::Document>(
        ParseFile(std::string(BW_SOURCE_DIR) + "/assets/data/data_dialog_taiwan.json"));
    SetDialogTextSource([dialog](const std::string& key, int index) {
        // A negative index asks for the bare key: "SpPassive" with -1 stays as it is, while 0 is a
        // real number and gives "SpPassive0". A missing key is reported and returns an empty text,
        // so it shows up among the captured reports at the end.
        const std::string full = index >= 0 ? key + std::to_string(index) : key;
        auto it = dialog->FindMember(full.c_str());
        if (it == dialog->MemberEnd() || !it->value.IsString()) {
            ReportError("Dialog - Key : %s - Not Found", full.c_str());
            return std::string();
        }
        return std::string(it->value.GetString());
    });
    ReportCapture reports;
    eng::LogCapture log;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& e : gd->shareData.activeSkills) {
        Resource::ActiveSkill skill;
        skill.share = e.second.get();
        // Kind 2 is the entry whose value applies without a hero, so the text can be built from
        // the design value data1 with no owner linked.
        skill.entryKind = 2;
        skill.value = e.second->data1;
        texts.emplace_back("skill " + std::to_string(e.first), skill.getExpString());
    }
    for (const auto& e : gd->shareData.weapons) {
        texts.emplace_back("weapon " + std::to_string(e.first),
                           gd->getPassiveExpString(e.second.get()));
        texts.emplace_back("special " + std::to_string(e.first),
                           gd->getSpPassiveExpSting(e.second.get()));
    }
    for (const auto& e : gd->shareData.worldStageClears) {
        texts.emplace_back("clear " + std::to_string(e.first),
                           gd->getWorldStageClearExpString(e.second.get()));
    }
    // Removed as soon as the texts are built, so later tests do not run with this source. The
    // checks below work on finished strings and no longer need it.
    SetDialogTextSource(nullptr);
    for (const auto& text : texts) {
        EXPECT_FALSE(text.second.empty()) << text.first;
        // Looks for the marker sign anywhere in the text, so a single one left unfilled is enough
        // to fail, and the whole text is printed with it.
        EXPECT_EQ(text.second.find("##"), std::string::npos) << text.first << ": " << text.second;
        // A form left unformatted would show its conversion.
        EXPECT_FALSE(HasConversion(text.second)) << text.first << ": " << text.second;
    }
    for (const std::string& message : reports.messages()) {
        ADD_FAILURE() << message;
    }
    EXPECT_FALSE(log.Contains("FormatChecked")) << "a form does not fit its value";
}

}  // namespace
