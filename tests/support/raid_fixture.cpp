/*
 * Builds raid bosses and heroes straight into the share tables, filling what the caller does not
 * choose with fixed values. Adding an index again replaces the record and destroys the old one, so
 * references returned earlier for that index become invalid.
 */
#include "tests/support/raid_fixture.h"

#include <memory>
#include <string>

#include "tests/support/design_fixture.h"

namespace fixture {

Share::WorldBossBoss& AddRaidBoss(GameData& gd, int index, int weakpoint, int immune,
                                  int touchlimit) {
    auto record = std::make_unique<Share::WorldBossBoss>();
    // Moving the unique_ptr into the table leaves the object where it is, so this reference stays
    // valid for the return.
    Share::WorldBossBoss& boss = *record;
    boss.index = index;
    boss.weakpoint = weakpoint;
    boss.immune = immune;
    boss.touchlimit = touchlimit;
    boss.bossindex = index;
    boss.monsterIndex = index;
    boss.BackgroundIndex = 4;
    // Looked up now, so the design data must be built before a boss is added.
    boss.backgroundData = gd.getBackgroundData(4);
    boss.FileName = kRaidBossFile;
    boss.Bone.push_back(Share::Bone{"WorldBoss/Core_1.png", "Core"});
    boss.AnchorPoint = Share::Point{0.5f, 0.1f};
    boss.Scale = 1.0f;
    gd.shareData.worldbossBosses[index] = std::move(record);
    return boss;
}

Share::Character& AddRaidHero(GameData& gd, int index, int heroClass, int atkType, int type,
                              int skillType, float skillValue) {
    auto skill = std::make_unique<Share::ActiveSkill>();
    // The offset keeps these skills apart from design skills 1 and 2: hero 7 gets skill 107 and
    // owned id 5007.
    skill->index = index + 100;
    skill->name = "Skill" + std::to_string(index + 100);
    skill->type = skillType;
    skill->data1 = skillValue;
    skill->data2 = 20.0f;
    skill->cool_time = 60.0f;
    gd.shareData.activeSkills[index + 100] = std::move(skill);

    auto record = std::make_unique<Share::Character>();
    Share::Character& c = *record;
    c.index = index;
    c.type = type;
    c.name = "Hero" + std::to_string(index);
    c.class_ = heroClass;
    c.dps = Number(10);
    c.dps_grow = 1.0f;
    c.atk_type = atkType;
    c.share_active_index = index + 100;
    c.grade = 1;
    c.AttackEffect = 1;
    c.ActiveEffect = 0;
    c.FileName = kRaidHeroFile;
    c.AnchorPoint = {0.5f, 0.5f};
    gd.shareData.characters[index] = std::move(record);
    AddHero(gd, index, 5000 + index, 1);
    return c;
}

}  // namespace fixture
