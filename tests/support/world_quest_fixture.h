#pragma once
// Extra design data for the world-stage, raid, quest, achievement and
// description-text rules, on top of tests/support/design_fixture.h.
#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"

namespace fixture {

// A design achievement in the given table (normal or world-boss), replacing
// an earlier one of the same index.
Share::Achievement& AddDesignAchievement(RecordMap<Share::Achievement>& table, int index, int type,
                                         Number target, int rewardType = 0, int rewardData = 0);

// A design world stage linked to nothing yet; the area must exist for the
// linking step.
Share::WorldStage& AddDesignWorldStage(GameData& gd, int area, int stage, int unlockLv,
                                       int dropType, int dropData);

// Description forms on the fixture's skills and passives: ExpForm1 "%.1f",
// ExpForm2 "%.0f".
void AddDescriptionForms(GameData& gd);

// Dialog texts for them: "ActiveSkillExp<i>" = "Skill<i>: ##1## for ##2##s",
// "PassiveSkillExp<i>" = "Passive<i>: ##1##/##2##", "SpPassive" =
// "%s holds it: %s", "WorldClearType<t>" for t 0 to 10, "CharacterClass0..3",
// "CharacterAtkType0..1".
void AddDescriptionTexts(FakeTexts& texts);

}  // namespace fixture
