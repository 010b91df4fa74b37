#pragma once
// Additions to the design fixture for the world-boss raid: raid bosses of a
// chosen weak point, tap immunity and tap limit on the packaged boss
// armature, and more heroes (each with its own active skill) for full
// parties and for the heroes barred from the raid's skills.
#include "core/game_data.h"

namespace fixture {

constexpr const char* kRaidBossFile = "Animation/WorldBoss/WorldBoss_Mechanic.ExportJson";
constexpr const char* kRaidHeroFile = "Animation/Hero/Hero_Ansel.ExportJson";

// A raid boss (or replaces one) on the packaged armature with the "Core"
// skin, background 4.
Share::WorldBossBoss& AddRaidBoss(GameData& gd, int index, int weakpoint, int immune = 0,
                                  int touchlimit = 0);

// A design hero on the packaged hero armature with its own active skill
// (design index = hero index + 100) of that type and value; also an owned
// hero record (server id 5000 + index), linked when InitData runs.
Share::Character& AddRaidHero(GameData& gd, int index, int heroClass, int atkType, int type,
                              int skillType, float skillValue);

}  // namespace fixture
