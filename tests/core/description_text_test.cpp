// Description texts of skills, passives and world-stage clear conditions.
#include <gtest/gtest.h>

#include <string>

#include "core/game_data.h"
#include "core/text_source.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/world_quest_fixture.h"

namespace {

using fixture::kArcher;
using fixture::kBow;
using fixture::kClub;
using fixture::kKnight;
using fixture::kSword;

// Fixture passives: 1 (data1 10, data2 0), 2 (25, 0), 3 (2.5, 0); skills 1
// (data1 10, data2 30) and 2 (50, 20). Forms "%.1f" and "%.0f".
class DescriptionTextTest : public ::testing::Test {
protected:
    // InitData comes last because it links the player records added above to the design data; the
    // skill and passive entries that the tests read exist only after it.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        fixture::AddDescriptionForms(gd);
        fixture::AddDescriptionTexts(texts);
        fixture::MakeAccount(gd);
        fixture::AddHero(gd, kKnight, 5001, 2);
        fixture::AddWeapon(gd, kSword, 7001, 3, kKnight);
        gd.InitData();
    }

    // The index must name an existing passive, since the entry is dereferenced at once. A change
    // made through the reference shows in each text built later.
    Share::Passive& DesignPassive(int index) { return *gd.shareData.passives[index]; }

    FakeTexts texts;
    GameData gd;
};

// FakeTexts is the installed source for as long as it lives, so the lookups before and after the
// inner block run without one and give empty texts.
TEST(TextSource, LookupsAreEmptyUntilInstalledAndMarkersReplaceTheFirstOnly) {
    EXPECT_EQ(GetDialogText("Anything", 3), "");
    EXPECT_EQ(GetUiText("Anything"), "");
    {
        FakeTexts texts;
        texts.dialog["Key3"] = "dialog";
        texts.ui["Key"] = "ui";
        // The number is appended to the key: "Key" with 3 reads "Key3". With -1 nothing is
        // appended, while 0 reads "Key0", which is absent and is therefore recorded as missing.
        EXPECT_EQ(GetDialogText("Key", 3), "dialog");
        EXPECT_EQ(GetUiText("Key", -1), "ui");
        EXPECT_EQ(GetUiText("Key", 0), "");
        EXPECT_EQ(texts.missing(), std::vector<std::string>{"Key0"});
    }
    EXPECT_EQ(GetDialogText("Key", 3), "");

    struct Case {
        int n;
        const char* text;
        const char* out;
    };
    // The whole marker has to match: for 12 in "##1####12##" the leading ##1## stays and only
    // ##12## becomes X.
    const Case cases[] = {
        {1, "a ##1## b ##1##", "a X b ##1##"},
        {2, "##1## and ##2##", "##1## and X"},
        {3, "no marker", "no marker"},
        {12, "##1####12##", "##1##X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceTextMarker(c.n, c.text, "X"), c.out) << c.text;
    }
}

TEST_F(DescriptionTextTest, ActiveSkillShowsItsAppliedValueAndDuration) {
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    Resource::ActiveSkill& skill = *knight->activeSkill;
    skill.value = 12.5f;
    knight->skillPercent = 20;  // applied value 12.5 x 1.2 = 15
    EXPECT_EQ(skill.getExpString(), "Skill1: 15.0 for 30s");

    // The multiplier and the percentage add up, 2.0 + 0.2 = 2.2. Multiplying them would give 2.4
    // and show 30.0.
    knight->skillValueMulti = 2.0f;  // 12.5 x 2.2 = 27.5
    EXPECT_EQ(skill.getExpString(), "Skill1: 27.5 for 30s");
}

TEST_F(DescriptionTextTest, TextWithoutMarkerTwoKeepsOnlyTheFirstValue) {
    // The replacement text has no place for the second value, so the 30 seconds of skill 1 do not
    // appear.
    texts.dialog["ActiveSkillExp1"] = "Focus ##1##";
    Resource::ActiveSkill& skill = *gd.getRCharacterData(kKnight)->activeSkill;
    skill.value = 10.0f;
    EXPECT_EQ(skill.getExpString(), "Focus 10.0");
}

TEST_F(DescriptionTextTest, FormsThatDoNotFitAFloatAreShownRaw) {
    Share::ActiveSkill& design = *gd.shareData.activeSkills[1];
    Resource::ActiveSkill& skill = *gd.getRCharacterData(kKnight)->activeSkill;
    skill.value = 10.0f;
    struct Case {
        const char* form;
        const char* out;
    };
    // A form must take exactly one float. One that does not is put into the text as written, with
    // "%%" left doubled, while the duration is still formatted; "%.1f%%" fits and prints a single
    // percent sign.
    const Case cases[] = {
        {"%s", "Skill1: %s for 30s"},
        {"%d%%", "Skill1: %d%% for 30s"},
        {"%.1f%%", "Skill1: 10.0% for 30s"},
        {"%n", "Skill1: %n for 30s"},
        {"%.1f and %.1f", "Skill1: %.1f and %.1f for 30s"},
    };
    for (const Case& c : cases) {
        design.ExpForm1 = c.form;
        EXPECT_EQ(skill.getExpString(), c.out) << c.form;
    }
}

TEST_F(DescriptionTextTest, PassiveShowsItsValue) {
    Resource::Passive passive;
    passive.share = &DesignPassive(3);
    passive.value = 4.5f;
    // The first number comes from the passive entry (4.5, not the design's 2.5) and the second
    // from the design record, where "%.0f" prints 2.0 as 2.
    DesignPassive(3).data2 = 2.0f;
    EXPECT_EQ(passive.getExpString(), "Passive3: 4.5/2");

    // Without a design link there is no text to build, and the result is empty.
    Resource::Passive unlinked;
    EXPECT_EQ(unlinked.getExpString(), "");
    Resource::ActiveSkill unlinkedSkill;
    EXPECT_EQ(unlinkedSkill.getExpString(), "");
}

TEST_F(DescriptionTextTest, WeaponPassiveTextIsTheGradeOneValue) {
    // The Sword is held at grade 3, but the description shows data1.
    EXPECT_EQ(gd.getPassiveExpString(gd.getWeaponData(kSword)), "Passive1: 10.0/0");
    EXPECT_EQ(gd.getPassiveExpString(gd.getWeaponData(kBow)), "Passive3: 2.5/0");
    EXPECT_EQ(gd.getPassiveExpString(gd.getWeaponData(kClub)), "");
    EXPECT_EQ(gd.getPassiveExpString(nullptr), "");
}

TEST_F(DescriptionTextTest, SpecialPassiveNamesItsHero) {
    // The Sword's special passive is number 2, so its data1 of 25 is shown after the hero's name.
    EXPECT_EQ(gd.getSpPassiveExpSting(gd.getWeaponData(kSword)),
              "Knight holds it: Passive2: 25.0/0");
    // The Bow names the Archer but has no special passive.
    EXPECT_EQ(gd.getSpPassiveExpSting(gd.getWeaponData(kBow)), "");
    EXPECT_EQ(gd.getSpPassiveExpSting(gd.getWeaponData(kClub)), "");
    EXPECT_EQ(gd.getSpPassiveExpSting(nullptr), "");

    // A %d cannot take the passive's text, so the form comes back unfilled.
    texts.dialog["SpPassive"] = "%s has %d";
    EXPECT_EQ(gd.getSpPassiveExpSting(gd.getWeaponData(kSword)), "%s has %d");
}

TEST_F(DescriptionTextTest, WorldClearConditionsByType) {
    struct Case {
        int type;
        Number data;
        const char* out;
    };
    // Types 1, 10 and 2 turn the number into a name, and 0 and 3 print it, 12345 with unit 1 as
    // "12,345a". Type 8 shows no value, so 99 is ignored and "%%" stays as written.
    const Case cases[] = {
        {1, Number(2), "Goal1 [Mage]"},   {10, Number(0), "Goal10 [Warrior]"},
        {2, Number(1), "Goal2 [Ranged]"}, {8, Number(99), "Goal8 100%% alive"},
        {0, Number(30), "Goal0 [30]"},    {3, Number(12345, 1), "Goal3 [12,345a]"},
        {1, Number(7), "Goal1 []"},  // no class 7 text
    };
    for (const Case& c : cases) {
        Share::WorldStageClear clear;
        clear.type = c.type;
        clear.data = c.data;
        EXPECT_EQ(gd.getWorldStageClearExpString(&clear), c.out) << c.type;
    }
    EXPECT_EQ(gd.getWorldStageClearExpString(nullptr), "");

    texts.dialog["WorldClearType4"] = "Kill %d in time";
    Share::WorldStageClear clear;
    clear.type = 4;
    clear.data = Number(5);
    EXPECT_EQ(gd.getWorldStageClearExpString(&clear), "Kill %d in time");
}

TEST_F(DescriptionTextTest, DescriptionsOfTheLinkedRecords) {
    // The skill and passive entries that loading makes for the hero and
    // weapon records, as the screens read them.
    fixture::AddHero(gd, kArcher, 5002, 1);
    // SetUp has already linked once; the Archer added since then needs a second run before his
    // record has a skill entry.
    gd.InitData();
    Resource::ActiveSkill& skill = *gd.getRCharacterData(kArcher)->activeSkill;
    skill.value = 50.0f;
    EXPECT_EQ(skill.getExpString(), "Skill2: 50.0 for 20s");
    Resource::Weapon* sword = gd.getRWeaponData(kSword);
    ASSERT_NE(sword->passive, nullptr);
    // This text follows the entry's current value, 20.0, unlike getPassiveExpString, which shows
    // the design's 10.0 for the same weapon.
    sword->passive->value = 20.0f;
    EXPECT_EQ(sword->passive->getExpString(), "Passive1: 20.0/0");
}

}  // namespace
