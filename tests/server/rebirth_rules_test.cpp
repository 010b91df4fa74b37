// The stand-in server pays a rebirth with the game's own preview: these are
// the figures the rebirth popup shows for the same run.
#include <gtest/gtest.h>

#include <map>

#include "server/design_rules.h"
#include "server/json_fields.h"

namespace {

using bwserver::DesignRules;

TEST(RebirthRulesTest, StonesFollowTheTapStageHeroAndArtifactParts) {
    struct Case {
        int click_lv, stage_lv, heroes, grade_sum, percent;
        Number stones;
    } cases[] = {
        {500, 100, 1, 1, 0, Number(2)},
        {1000, 301, 10, 30, 50, Number(130)},
        {2000, 1101, 20, 90, 0, Number(12760)},
        {1000, 300, 4, 4, 0, Number(72)},  // the play-through's veteran
        {1, 20, 0, 0, 0, Number(-7)},      // below the formula's tap level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DesignRules::RebirthStones(c.click_lv, c.stage_lv, c.heroes, c.grade_sum, c.percent),
            c.stones)
            << c.click_lv << " " << c.stage_lv << " " << c.heroes << " " << c.grade_sum;
    }
}

TEST(RebirthRulesTest, OnlyRebirthStoneStatuesAddTheirLevelledValue) {
    bwserver::JsonDocument share;
    ASSERT_TRUE(bwserver::ParseJson(
        R"({"statue": [
             {"index": 1, "abil_type": 16, "abil_data": 10.0, "abil_data_ratio": 2.5},
             {"index": 2, "abil_type": 16, "abil_data": 5.0, "abil_data_ratio": 0.5},
             {"index": 3, "abil_type": 2, "abil_data": 40.0, "abil_data_ratio": 1.0}],
            "super_rebirth_ratio": 2.7})",
        share));
    DesignRules rules;
    rules.Load(&share, nullptr);
    // 10 + 2 x 2.5 = 15, then 5 + 0.5 = 5.5 truncated onto it: 20; kind 2 and
    // a statue with no design add nothing
    EXPECT_EQ(rules.RebirthStonePercent({{1, 3}, {2, 2}, {3, 5}, {9, 4}}), 20);
    EXPECT_EQ(rules.RebirthStonePercent({}), 0);
    EXPECT_EQ(rules.SuperRebirthRatio(), 2) << "the popups show the ratio as a whole number";
    EXPECT_EQ(DesignRules().SuperRebirthRatio(), 1);
}

}  // namespace
