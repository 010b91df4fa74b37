// The monster bar and the skill bar as a player sees them: the stage
// milestone effects, the combo animations, the buff icons with the fairy
// banner and the daily tooltip, and the skill icons' timer and taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hud_fixture.h"

namespace {

using Monster = BattleUILayer::MainMonster;
using Skill = BattleUILayer::MainSkill;

// Feeds stage levels, combo values, buffs and skill end times to the monster and skill bars and
// checks the effects, animations, rows and server actions that come out. Effects land in two
// places: some on the battle scene, which SceneEffects reads, and others on the bar's own
// effectPos, which EffectsOn reads. The bars compare the data with what they saw in an earlier
// frame, so the stage tests run one Frame as a baseline before they change a value. Actions sent
// by the skill bar are recorded by the scene and get no answer.
class MonsterHudTest : public hudtest::HudTest {
protected:
    // The effects on the battle scene at z 53.
    std::vector<int> SceneEffects() {
        std::vector<int> out;
        for (eng::Node* child : battle->getChildren()) {
            auto* effect = dynamic_cast<AnimationObject*>(child);
            if (effect != nullptr && child->getLocalZOrder() == 53 && effect->getData()) {
                out.push_back(effect->getData()->index);
            }
        }
        return out;
    }
};

TEST_F(MonsterHudTest, NewStageLevelsPlayTheirMilestoneEffectsButNotOnTheFirstFrame) {
    // The bar meets level 20 in its first frame and only takes note of it; the later steps to 21
    // and 22 are the changes it reacts to, first on the scene and then on the bar.
    account->stage_lv = 20;
    auto* bar = Part<Monster>();
    Frame();
    EXPECT_TRUE(SceneEffects().empty());
    EXPECT_TRUE(EffectsOn(bar->effectPos).empty());
    account->stage_lv = 21;
    Frame();
    EXPECT_EQ(SceneEffects(), std::vector<int>{998});
    EXPECT_TRUE(EffectsOn(bar->effectPos).empty());
    account->stage_lv = 22;
    Frame();
    EXPECT_EQ(EffectsOn(bar->effectPos), std::vector<int>{100});
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(MonsterHudTest, NewBestStagesPastAHundredPlayTheirEffects) {
    struct Case {
        int best;
        std::vector<int> effects;
    };
    for (const Case& c : {Case{106, {980}}, Case{111, {979}}, Case{95, {}}}) {
        SCOPED_TRACE(c.best);
        account->stage_lv = c.best;
        // The best stage starts one below the case's value, so that raising it later is the single
        // change between the two frames.
        account->max_stage_lv = c.best - 1;
        auto* bar = Part<Monster>();
        Frame();
        // Effects left by the first frame or an earlier case would be counted as well, so they go
        // first. The loop runs over a copy because removeFromParent changes the child list it
        // would otherwise be walking.
        for (eng::Node* child : std::vector<eng::Node*>(battle->getChildren())) {
            if (dynamic_cast<AnimationObject*>(child) != nullptr) {
                child->removeFromParent();
            }
        }
        account->max_stage_lv = c.best;
        Frame();
        EXPECT_EQ(SceneEffects(), c.effects);
        bar->Clear();
    }
}

TEST_F(MonsterHudTest, TheComboAnimatesItsCountItsExpiryAndItsEnd) {
    auto* bar = Part<Monster>();
    Frame();
    battle->comboCount = 3;
    battle->comboTime = 1.0f;
    Frame();
    EXPECT_TRUE(Playing(bar->widget, "Combo_Ani"));
    EXPECT_EQ(Text(bar->widget, "Txt_Combo_Value"), "3");
    EXPECT_EQ(bar->comboState, Monster::ComboRunning);
    // About 6.67, against 1.0 before: a larger comboTime is nearer to the end of the combo, and
    // this value is already in the expiring stretch.
    battle->comboTime = 20.0f / 3.0f;
    Frame();
    EXPECT_EQ(bar->comboState, Monster::ComboExpiring);
    EXPECT_TRUE(Playing(bar->widget, "Combo_Expired"));
    battle->comboCount = 0;
    Frame();
    EXPECT_FALSE(Playing(bar->widget, "Combo_Expired"));
    EXPECT_TRUE(Playing(bar->widget, "Combo_End"));
}

TEST_F(MonsterHudTest, TheDailyBuffComesFirstAndEachNewFairySkillRaisesItsBanner) {
    auto* bar = Part<Monster>();
    gd().dailyGoldPercent = 10;
    int skill = gd().shareData.activeSkills.begin()->first;
    gd().AddActiveSkill(skill, 2);
    Frame();
    ASSERT_EQ(bar->buffRows.size(), 2u);
    EXPECT_EQ(bar->buffRows[0]->type, Monster::BuffIconList::DailyGold);
    EXPECT_EQ(bar->buffRows[1]->type, Monster::BuffIconList::FairySkill);
    EXPECT_EQ(bar->buffRows[0]->name->getString(), "Daily gold bonus");
    EXPECT_EQ(Banners(2), 1);
    Frame();
    // A second frame with the same skill running must not raise another banner.
    EXPECT_EQ(Banners(2), 1);
    // RemoveActiveSkill is given a position in runningSkills, here the last one, and not the
    // skill's key. The frame that follows lets the bar see the skill gone, so adding the same one
    // again counts as new.
    gd().RemoveActiveSkill(static_cast<int>(gd().runningSkills.size()) - 1);
    Frame();
    EXPECT_EQ(bar->buffRows.size(), 1u);
    gd().AddActiveSkill(skill, 2);
    Frame();
    EXPECT_EQ(Banners(2), 2);
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(MonsterHudTest, TheDailyTooltipCountsDownToTheReset) {
    auto* bar = Part<Monster>();
    gd().dailyGoldPercent = 10;
    std::time_t base = 1700000000;
    // The clock reads base by reference, so moving base below also moves the time the game sees.
    doc().SetClock([&base] { return base; });
    int left = doc().getDailyQuestResetTime() - doc().getCurrentClientTime();
    // Leaves exactly 3725 s to the reset, which is 3600 + 120 + 5, or 1H 2M 5S. If left were
    // 10000, base would advance by 6275. Frames do not move this clock, so the text can be
    // compared exactly.
    base += left - 3725;
    Frame();
    ASSERT_EQ(bar->buffRows.size(), 1u);
    Monster::BuffIconList* row = bar->buffRows[0];
    row->tooltip->setEnabled(true);
    Frame();
    EXPECT_EQ(row->time->getString(), "1H 2M 5S");
    EXPECT_EQ(row->content->getString(), "Gold from monsters +10%");
    // With no full hour the hour part is dropped but the space before the minutes stays.
    EXPECT_EQ(Monster::BuffIconList::RemainText(65), " 1M 5S");
    doc().SetClock(nullptr);
}

// ---- the skill bar ----

class SkillHudTest : public hudtest::HudTest {
protected:
    // The hero at battle position 1 is the one shown by icon 0, so the tests change this hero and
    // read icons[0].
    void SetUp() override {
        HudTest::SetUp();
        hero = Hero(1);
        hero->place = 1;
        hero->pos = 1;
        gd().battleParty[1] = hero;
        account->battleSlotNum = 5;
    }
    Resource::Character* hero = nullptr;
};

TEST_F(SkillHudTest, ACoolingSkillShowsItsTimeAndATapOnlyPlaysTheSound) {
    auto* bar = Part<Skill>();
    hero->skill_end_time = doc().getCurrentClientTime() + 65;
    Frame();
    EXPECT_EQ(bar->icons[0].state, Skill::SkillIcon::Cooling);
    // 65 s is one minute and five seconds; the seconds are not padded to two digits.
    EXPECT_EQ(bar->icons[0].time->getString(), "1:5");
    ClearSounds();
    bar->ButtonCallback(bar->skillPanels[0], eng::TouchEventType::kEnded, Skill::Icon, 0);
    EXPECT_EQ(Effects(), std::vector<int>{21});
    EXPECT_TRUE(battle->sent.empty());
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(SkillHudTest, AReadySkillFiresOnTap) {
    auto* bar = Part<Skill>();
    hero->skill_end_time = 0;
    Frame();
    ASSERT_TRUE(bar->icons[0].IsSkillUse());
    ClearSounds();
    EXPECT_TRUE(Tap(bar->skillPanels[0]));
    EXPECT_EQ(battle->sent, std::vector<int>{16});
    EXPECT_EQ(Effects(), std::vector<int>{21});
    // No server answer arrives here, so the icon leaves Ready because of the tap itself.
    EXPECT_NE(bar->icons[0].state, Skill::SkillIcon::Ready);
}

TEST_F(SkillHudTest, TheInfoButtonOpensTheSkillPopupWhoseExitClearsItsFlag) {
    auto* bar = Part<Skill>();
    Frame();
    EXPECT_TRUE(Tap(bar->infoButton));
    auto* popup = hud->getRegistryPopup(PopupType::Skill);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hud->GetPopupChecker(3));
    Frame();
    // Lets the opening run before the exit is pressed; the wait after it lets the closing finish,
    // when the popup has left the registry.
    Seconds(0.4f);
    auto* skill = dynamic_cast<BattleUILayer::PopupSkill*>(popup);
    skill->ButtonCallback(At(skill->widget, "Main/Btn_Exit"), eng::TouchEventType::kEnded, 0);
    Seconds(0.5f);
    EXPECT_EQ(hud->getRegistryPopup(PopupType::Skill), nullptr);
    EXPECT_FALSE(hud->GetPopupChecker(3));
}

}  // namespace
