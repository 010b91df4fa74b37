/*
 * Builds design records for tests and fills in the format strings and dialog texts that
 * description rules read. The two record builders set their fields on a heap record, hand it to
 * the design table and return a reference into it, so a test can adjust the entry afterwards. The
 * two description helpers belong together: one puts number formats on the skills and passives
 * already in the tables, the other supplies the sentences for those numbers. Entries added later
 * get no formats, so add them first.
 */
#include "tests/support/world_quest_fixture.h"

#include <memory>
#include <string>

namespace fixture {

Share::Achievement& AddDesignAchievement(RecordMap<Share::Achievement>& table, int index, int type,
                                         Number target, int rewardType, int rewardData) {
    // The table takes over the record while the returned reference keeps pointing at it. Adding
    // the same index again replaces the record, and a reference from the earlier call must then no
    // longer be used.
    auto record = std::make_unique<Share::Achievement>();
    Share::Achievement& a = *record;
    a.index = index;
    a.type = type;
    a.name = "Achievement" + std::to_string(index);
    a.complete_data = target;
    a.reward_type = rewardType;
    a.reward_data = rewardData;
    table[index] = std::move(record);
    return a;
}

Share::WorldStage& AddDesignWorldStage(GameData& gd, int area, int stage, int unlockLv,
                                       int dropType, int dropData) {
    // Area 1, stage 2 gives key 12, and with it monster hit points of 1200 and boss hit points of
    // 12000. Stages have to stay within 0 to 9: area 1, stage 10 would land on 20, the key of area
    // 2, stage 0.
    const int key = area * 10 + stage;
    auto record = std::make_unique<Share::WorldStage>();
    Share::WorldStage& w = *record;
    w.area = area;
    w.stage = stage;
    w.stageKey = key;
    w.name = "World" + std::to_string(key);
    w.stamina = 5;
    w.mon_hp = Number(100 * key);
    w.mon_drop_money_min = Number(10);
    w.mon_drop_money_max = Number(20);
    w.boss_hp = Number(1000 * key);
    w.boss_share_monster_index = 4;
    w.boss_drop_money = Number(100);
    w.stage_clear = {1, 2, 3};
    w.clear_time = 60;
    w.drop_type = dropType;
    w.drop_data = dropData;
    w.unlock_lv = unlockLv;
    w.BackgroundIndex = 3;
    gd.shareData.worldStages[key] = std::move(record);
    return w;
}

void AddDescriptionForms(GameData& gd) {
    for (auto& entry : gd.shareData.activeSkills) {
        entry.second->ExpForm1 = "%.1f";
        entry.second->ExpForm2 = "%.0f";
    }
    for (auto& entry : gd.shareData.passives) {
        entry.second->ExpForm1 = "%.1f";
        entry.second->ExpForm2 = "%.0f";
    }
}

void AddDescriptionTexts(FakeTexts& texts) {
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        texts.dialog["ActiveSkillExp" + n] = "Skill" + n + ": ##1## for ##2##s";
        texts.dialog["PassiveSkillExp" + n] = "Passive" + n + ": ##1##/##2##";
    }
    texts.dialog["SpPassive"] = "%s holds it: %s";
    for (int type = 0; type <= 10; ++type) {
        texts.dialog["WorldClearType" + std::to_string(type)] =
            "Goal" + std::to_string(type) + " [%s]";
    }
    // Has to follow the loop, which has just given type 8 a text with %s. This goal takes no
    // argument, and the doubled sign becomes one percent sign once formatted.
    texts.dialog["WorldClearType8"] = "Goal8 100%% alive";
    const char* classes[] = {"Warrior", "Ranger", "Mage", "Healer"};
    for (int i = 0; i < 4; ++i) {
        texts.dialog["CharacterClass" + std::to_string(i)] = classes[i];
    }
    texts.dialog["CharacterAtkType0"] = "Melee";
    texts.dialog["CharacterAtkType1"] = "Ranged";
}

}  // namespace fixture
