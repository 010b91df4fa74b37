// The shared widgets as a player meets them: the skill bar's icons and their
// effects frame by frame, the skill popup's rows, the monster bar, the hero
// line-up picker (taps, the press-and-hold detail, the places, the slider),
// the radio group of check boxes and the animated hero icon.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "engine/widget_test_aids.h"
#include "play/animation_object.h"
#include "support/battle_layer_double.h"
#include "ui/common_widgets.h"
#include "widget_fixture.h"

namespace {

using uitest::WidgetPartTest;

// The image a holder shows ("" for none).
std::string HolderImage(eng::Widget* holder) {
    // Exactly one child is required. A holder with two children, such as an old image left under a
    // new one, also reads as "", so a test that expects a path fails on the leftover instead of
    // passing on whichever child comes first.
    if (holder == nullptr || holder->getChildrenCount() != 1) {
        return "";
    }
    auto* image = dynamic_cast<eng::ImageView*>(holder->getChildren().front());
    return image != nullptr ? image->getImageName() : "";
}

// A path that leads nowhere, or to a widget that is not a BitmapText, gives "<missing>". An empty
// label gives "", so the two cases stay apart in a failure message.
std::string LabelText(eng::Widget* parent, const std::string& path) {
    auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(parent, path));
    return label != nullptr ? label->getString() : "<missing>";
}

// The index of the effect a holder shows (0 for none).
int EffectIndex(eng::Widget* holder) {
    // Zero stands for no child and also for more than one.
    if (holder == nullptr || holder->getChildrenCount() != 1) {
        return 0;
    }
    auto* effect = dynamic_cast<AnimationObject*>(holder->getChildren().front());
    // An only child that is no AnimationObject, or that has no data yet, gives -1. A test that
    // expects 0 for "no effect" therefore fails if anything at all is left in the holder.
    return effect != nullptr && effect->getData() != nullptr ? effect->getData()->index : -1;
}

// ---------------------------------------------------------------------------
// Skill bar

class SkillBarTest : public WidgetPartTest {
protected:
    // The order matters: bar->Init fills skillPanels, and each icon is then bound to the panel of
    // its own slot. The icons belong to the test, not to the bar, so a test can update one slot
    // without touching the others.
    void SetUp() override {
        WidgetPartTest::SetUp();
        bar = new CommonSkill();
        bar->Init(layer);
        layer->addChild(bar);
        for (int i = 0; i < CommonSkill::kSlotCount; ++i) {
            icons.push_back(std::make_unique<CommonSkill::SkillIcon>());
            icons.back()->Init(bar->skillPanels[i], i);
        }
    }
    // The icons go first, while the widgets they point into still exist. A test that clears the
    // bar itself sets the pointer to null, so that Clear does not run a second time here.
    void TearDown() override {
        icons.clear();
        if (bar != nullptr) {
            bar->Clear();
        }
        WidgetPartTest::TearDown();
    }

    CommonSkill* bar = nullptr;
    std::vector<std::unique_ptr<CommonSkill::SkillIcon>> icons;
};

TEST_F(SkillBarTest, BarFindsItsSlotsAndLabelsTheInfoButton) {
    // A child the layout lacks is reported through a toast, so an empty list means that every
    // lookup made while the bar and the icons were set up has succeeded.
    EXPECT_TRUE(MissingChildToasts().empty());
    EXPECT_EQ(LabelText(bar->widget, "Btn_Skill_Info/Txt_HeroSkill"), "Hero skills");
    for (int i = 0; i < CommonSkill::kSlotCount; ++i) {
        ASSERT_NE(bar->skillPanels[i], nullptr);
        EXPECT_EQ(bar->skillPanels[i]->getName(), "Panel_Skill_" + std::to_string(i + 1));
        EXPECT_NE(icons[i]->effectPos, nullptr);
        EXPECT_NE(icons[i]->time, nullptr);
    }
}

TEST_F(SkillBarTest, RunningSkillShowsItsActivationEffectThenTheRunningLoop) {
    Resource::Character* hero = Hero(1);
    // The running flag sits on the hero, while cooling is passed in as the last argument of
    // Update. The first argument is the number of unlocked slots; 5 leaves slot 0 open.
    hero->isSkillRunning = true;
    CommonSkill::SkillIcon& icon = *icons[0];
    icon.Update(5, hero, false);
    EXPECT_EQ(icon.state, CommonSkill::SkillIcon::Running);
    EXPECT_EQ(icon.effectStage, CommonSkill::SkillIcon::Activation);
    EXPECT_EQ(EffectIndex(icon.effectPos), 104);
    EXPECT_EQ(HolderImage(icon.imagePos), "Icon/Skill_Tidebreaker.png");
    // A skill that is already running cannot be used again; of the states tested here, only Ready
    // answers true.
    EXPECT_FALSE(icon.IsSkillUse());

    // 104 plays for 15 frames after its start frame; 105 takes over in the
    // frame it completes, and only then the effect stage is 1.
    Frames(15);
    EXPECT_EQ(EffectIndex(icon.effectPos), 104);
    EXPECT_EQ(icon.effectStage, CommonSkill::SkillIcon::Activation);
    // Frame 16 is the start frame plus the 15 played ones. Checking on both sides of it pins the
    // hand-over to a single frame.
    Frames(1);
    EXPECT_EQ(EffectIndex(icon.effectPos), 105);
    EXPECT_EQ(icon.effectStage, CommonSkill::SkillIcon::RunningEffect);
    Frames(120);
    EXPECT_EQ(EffectIndex(icon.effectPos), 105) << "the running effect loops";
}

TEST_F(SkillBarTest, ReadySkillPlaysItsReadyEffectThenLoops) {
    CommonSkill::SkillIcon& icon = *icons[1];
    icon.Update(5, Hero(2), false);
    EXPECT_EQ(icon.state, CommonSkill::SkillIcon::Ready);
    EXPECT_TRUE(icon.IsSkillUse());
    EXPECT_EQ(EffectIndex(icon.effectPos), 102);
    // The same 16 frames as for the activation effect: one start frame and 15 played ones, after
    // which 103 replaces 102 in the holder.
    Frames(16);
    EXPECT_EQ(EffectIndex(icon.effectPos), 103);
    Frames(90);
    EXPECT_EQ(EffectIndex(icon.effectPos), 103);
}

TEST_F(SkillBarTest, CoolingSkillIsTintedWithoutEffectAndAnEmptySlotHidesItsPanel) {
    CommonSkill::SkillIcon& cooling = *icons[0];
    // The last argument says that the skill is cooling. The icon keeps its image and drops only
    // the effect, hence one child in imagePos and none in effectPos.
    cooling.Update(5, Hero(3), true);
    EXPECT_EQ(cooling.state, CommonSkill::SkillIcon::Cooling);
    EXPECT_EQ(EffectIndex(cooling.effectPos), 0);
    ASSERT_EQ(cooling.imagePos->getChildrenCount(), 1u);
    // The tint is read from the image inside the holder, not from the holder. Being a reference
    // into that image, it must be used before anything redraws the icon.
    const eng::Color3B& tint = cooling.imagePos->getChildren().front()->getColor();
    EXPECT_EQ(tint.r, 50);
    EXPECT_EQ(tint.g, 50);
    EXPECT_EQ(tint.b, 50);
    EXPECT_TRUE(cooling.activePanel->isEnabled());

    CommonSkill::SkillIcon& empty = *icons[1];
    // With 5 slots unlocked the lock plays no part, so it is the null hero alone that disables the
    // panel and empties the image holder.
    empty.Update(5, nullptr, false);
    EXPECT_EQ(empty.state, CommonSkill::SkillIcon::NoHero);
    EXPECT_FALSE(empty.activePanel->isEnabled());
    EXPECT_EQ(empty.imagePos->getChildrenCount(), 0u);
    EXPECT_FALSE(empty.IsSkillUse());
}

TEST_F(SkillBarTest, LockShowsOnSlotsPastTheUnlockedCount) {
    // The count is compared with the zero-based slot: with 3 unlocked, slots 0 to 2 are open and
    // slots 3 and up show the lock.
    for (auto& icon : icons) {
        icon->Update(3, nullptr, false);
    }
    for (int i = 0; i < CommonSkill::kSlotCount; ++i) {
        EXPECT_EQ(icons[i]->lock->isVisible(), i >= 3) << "slot " << i;
    }
    // The hero is null both times, so nothing about the slot's content has changed. The lock must
    // follow the new count even when the icon has no reason to redraw.
    for (auto& icon : icons) {
        icon->Update(4, nullptr, false);
    }
    EXPECT_TRUE(icons[4]->lock->isVisible());
    EXPECT_FALSE(icons[3]->lock->isVisible());
}

TEST_F(SkillBarTest, SameHeroIsNotRedrawnUntilTheStateAsksForIt) {
    CommonSkill::SkillIcon& icon = *icons[0];
    icon.Update(5, Hero(1), false);
    // The pointer serves as the proof: a redraw would put another effect object, or none, in its
    // place, so an equal pointer means that the icon was left alone.
    AnimationObject* first = icon.effect;
    ASSERT_NE(first, nullptr);
    icon.Update(5, Hero(1), true);  // cooling now, but nobody asked for a redraw
    EXPECT_EQ(icon.effect, first);
    EXPECT_EQ(icon.state, CommonSkill::SkillIcon::Ready);

    // Setting the state to Redraw is how a caller makes an icon look again at a hero it already
    // shows. The same arguments that had no effect above now lead to Cooling.
    icon.state = CommonSkill::SkillIcon::Redraw;
    icon.Update(5, Hero(1), true);
    EXPECT_EQ(icon.state, CommonSkill::SkillIcon::Cooling);
    EXPECT_EQ(icon.effect, nullptr);
    EXPECT_EQ(EffectIndex(icon.effectPos), 0);

    icon.Update(5, Hero(2), false);  // another hero redraws at once
    EXPECT_EQ(icon.state, CommonSkill::SkillIcon::Ready);
}

TEST_F(SkillBarTest, BarClearedWhileAnEffectRunsEndsQuietly) {
    CommonSkill::SkillIcon& icon = *icons[0];
    icon.Update(5, Hero(1), false);
    // Five frames leave 102 in mid-play, well short of the hand-over in frame 16, so its
    // completion is still pending when the bar goes.
    Frames(5);
    bar->Clear();
    bar = nullptr;
    // 102 would have ended and handed over to 103 by now; its clock stopped
    // with the bar's widgets, so the icon was never called back.
    Frames(40);
    // The effect has to outlive the bar's widgets, since the icon still points to it. A null
    // parent shows that it has left the widget tree, and index 102 that no hand-over took place.
    ASSERT_NE(icon.effect, nullptr);
    EXPECT_EQ(icon.effect->getData()->index, 102);
    EXPECT_EQ(icon.effect->getParent(), nullptr);
}

// ---------------------------------------------------------------------------
// Skill popup

class SkillPopupTest : public WidgetPartTest {
protected:
    void SetUp() override {
        WidgetPartTest::SetUp();
        // The party is filled before Init because the popup gets its address, not a copy. Tests
        // later change this map and only call Update, and the rows follow. Places 3 and 5 are left
        // out on purpose, to have rows without a hero.
        party = {{1, Hero(1)}, {2, Hero(2)}, {4, Hero(4)}};
        popup = new CommonPopupSkill();
        popup->Init(layer, &party);
        layer->addChild(popup, 5);
    }
    void TearDown() override {
        // Null after the exit test, where the popup tears itself down when its closing ends;
        // clearing it again would touch a dead object.
        if (popup != nullptr) {
            popup->Clear();
        }
        WidgetPartTest::TearDown();
    }

    // Places count from 1 and rows from 0, so place 4 is rows[3].
    CommonPopupSkill::SkillList& Row(int place) { return *popup->rows[place - 1]; }

    std::map<int, Resource::Character*> party;
    CommonPopupSkill* popup = nullptr;
};

TEST_F(SkillPopupTest, OpensWithABounceAndFiveRows) {
    EXPECT_TRUE(MissingChildToasts().empty());
    EXPECT_EQ(Sounds(), std::vector<int>{15});
    EXPECT_EQ(LabelText(popup->panel, "Txt_Hero_Skill"), "Hero skills");
    auto* list = dynamic_cast<eng::ListView*>(eng::FindWidgetByPath(popup->panel, "ListView"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 5u);
    // Rows and list items run in parallel: each row knows its own place and works on the list item
    // at the same position.
    for (int place = 1; place <= 5; ++place) {
        EXPECT_EQ(Row(place).place, place);
        EXPECT_EQ(Row(place).widget, list->getItem(place - 1));
    }
    EXPECT_FLOAT_EQ(popup->panel->getScale(), 0.9f);
    // The bounce takes nine frames, from scale 0.9 to 1.0. After eight the popup still counts as
    // opening, and the ninth sets both the final scale and the Open state.
    Frames(8);
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Opening);
    Frames(1);
    EXPECT_FLOAT_EQ(popup->panel->getScale(), 1.0f);
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Open);
}

TEST_F(SkillPopupTest, RowsShowTheSkillTheEmptyPlaceOrTheLock) {
    // The argument is the number of open places. Each row picks one panel from it: place 1 is open
    // and has a hero, place 3 is open without one, and places 4 and 5 lie past the count.
    popup->Update(3);

    CommonPopupSkill::SkillList& first = Row(1);
    EXPECT_EQ(first.shownPanel, CommonPopupSkill::SkillList::ShowSkill);
    EXPECT_TRUE(first.skillPanel->isEnabled());
    EXPECT_FALSE(first.emptyPanel->isEnabled());
    EXPECT_EQ(first.skillName->getString(), "Tidebreaker");
    // The cool-down is kept in seconds and shown in minutes: 180 / 60 = 3, and 300 / 60 = 5 for
    // the second row. The unit label below has to say "min" to match.
    EXPECT_EQ(first.coolTimeNumber->getString(), "3");  // 180 s
    EXPECT_EQ(first.skillContent->getString(), Hero(1)->activeSkill->getExpString());
    EXPECT_FALSE(first.skillContent->getString().empty());
    EXPECT_EQ(HolderImage(first.heroImage), "Icon/Hero_Tull.png");
    EXPECT_EQ(HolderImage(first.skillImage), "Icon/Skill_Tidebreaker.png");
    EXPECT_EQ(LabelText(first.widget, "Skill/Txt_CoolTime"), "Cool-down");
    EXPECT_EQ(LabelText(first.widget, "Skill/Txt_CoolTime_Sec"), "min");
    EXPECT_EQ(Row(2).coolTimeNumber->getString(), "5");  // 300 s

    CommonPopupSkill::SkillList& third = Row(3);
    EXPECT_EQ(third.shownPanel, CommonPopupSkill::SkillList::ShowEmpty);
    EXPECT_TRUE(third.emptyPanel->isEnabled());
    EXPECT_FALSE(third.skillPanel->isEnabled());
    EXPECT_EQ(LabelText(third.widget, "Empty/Txt_Empty"), "Empty place");
    EXPECT_EQ(LabelText(third.widget, "Empty/Txt_Skill_Content"),
              "Place a hero here to use its skill");

    // Place 4 has a hero but only three places are open.
    CommonPopupSkill::SkillList& fourth = Row(4);
    EXPECT_EQ(fourth.shownPanel, CommonPopupSkill::SkillList::ShowLocked);
    EXPECT_TRUE(fourth.lockedPanel->isEnabled());
    EXPECT_FALSE(fourth.skillPanel->isEnabled());
    EXPECT_EQ(LabelText(fourth.widget, "Locked/Txt_Locked"), "Locked place");
    EXPECT_EQ(Row(5).shownPanel, CommonPopupSkill::SkillList::ShowLocked);

    // Raising the count to 4 opens the fourth place. Its hero was in the party all along, so the
    // row goes straight from locked to skill, and the locked panel must be switched off again.
    popup->Update(4);
    EXPECT_EQ(fourth.shownPanel, CommonPopupSkill::SkillList::ShowSkill);
    EXPECT_TRUE(fourth.skillPanel->isEnabled());
    EXPECT_FALSE(fourth.lockedPanel->isEnabled());
}

TEST_F(SkillPopupTest, AnotherHeroOfTheSameGradeGetsItsOwnSkillText) {
    popup->Update(5);
    // A precondition of the test: with equal grades, a row that looked only at the grade to decide
    // on a rewrite would keep the first hero's text.
    ASSERT_EQ(Hero(1)->grade, Hero(3)->grade);
    party[1] = Hero(3);
    popup->Update(5);
    EXPECT_EQ(Row(1).skillName->getString(), "Snare Line");
    EXPECT_EQ(Row(1).skillContent->getString(), Hero(3)->activeSkill->getExpString());

    // This time the hero stays and only the grade changes; lastGrade holds the grade the row was
    // last written for.
    Hero(3)->grade = 2;
    popup->Update(5);
    EXPECT_EQ(Row(1).lastGrade, 2);
}

TEST_F(SkillPopupTest, ExitClosesWithTheFadeAndSwallowsASecondTap) {
    // Nine frames let the opening finish, so the tap meets a popup in its Open state.
    Frames(9);
    eng::Widget* root = layer->getRootWidget();
    eng::Widget* exit = eng::FindWidgetByPath(popup->panel, "Btn_Exit");
    ASSERT_TRUE(eng::TapWidget(exit));
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    Frames(4);
    // The result of this tap is not checked, because the button no longer receives it. What counts
    // is that the state stays Closing and the fade is not started over.
    eng::TapWidget(exit);  // lands on the blocker
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    // Together with the four frames before the second tap this makes nine, the whole length of the
    // fade. The pointer is dropped right after, since the popup no longer exists for TearDown to
    // clear.
    Frames(5);  // 0.3 s: the popup and its rows are torn down
    popup = nullptr;
    Frames(1);
    // The root must be empty: the blocker that caught the second tap has to go along with the
    // popup, or it would go on swallowing touches.
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

// ---------------------------------------------------------------------------
// Monster bar

class MonsterBarTest : public WidgetPartTest {
protected:
    void SetUp() override {
        WidgetPartTest::SetUp();
        bar = new CommonMonster();
        bar->Init(layer);
        layer->addChild(bar);
    }
    void TearDown() override {
        bar->Clear();
        WidgetPartTest::TearDown();
    }
    CommonMonster* bar = nullptr;
};

TEST_F(MonsterBarTest, NewMonsterWritesEverythingTheSameMonsterOnlyItsHitPoints) {
    EXPECT_TRUE(MissingChildToasts().empty());
    EXPECT_EQ(bar->stageType, CommonMonster::StageGoal);
    const Share::Monster* monster = gd().getMonsterData(1);
    ASSERT_NE(monster, nullptr);
    // The arguments are the monster's design, its hit points, the gauge's percentage and the
    // finished name text. The bar does not work out the percentage from the hit points.
    bar->Update(monster, Number(12345), 40, "Bogling LV.3");
    EXPECT_EQ(bar->nameLabel->getString(), "Bogling LV.3");
    EXPECT_EQ(bar->weakLabel->getString(),
              doc().getDataDialogString("Weak_Point", monster->weak_point));
    EXPECT_EQ(bar->hpLabel->getString(), Number(12345).getString());
    EXPECT_FLOAT_EQ(bar->hpGauge->getPercent(), 40.0f);

    // Marker texts that no Update would write: if one is still there after the call, the label was
    // not written at all, which comparing equal values could not show.
    bar->nameLabel->setString("untouched");
    bar->weakLabel->setString("untouched");
    bar->Update(monster, Number(999), 10, "Bogling LV.3");
    EXPECT_EQ(bar->nameLabel->getString(), "untouched");
    EXPECT_EQ(bar->weakLabel->getString(), "untouched");
    EXPECT_EQ(bar->hpLabel->getString(), "999");
    EXPECT_FLOAT_EQ(bar->hpGauge->getPercent(), 10.0f);

    // The same design on the next stage: the level in the name follows.
    bar->Update(monster, Number(2000), 100, "Bogling LV.4");
    EXPECT_EQ(bar->nameLabel->getString(), "Bogling LV.4");
    EXPECT_EQ(bar->weakLabel->getString(), "untouched");

    // A null monster leaves the bar as it was: the gauge stays at 100 from the call before instead
    // of dropping to 1.
    bar->Update(nullptr, Number(1), 1, "nobody");
    EXPECT_EQ(bar->nameLabel->getString(), "Bogling LV.4");
    EXPECT_FLOAT_EQ(bar->hpGauge->getPercent(), 100.0f);
}

TEST_F(MonsterBarTest, StageTypeSwitchesThePanelsAndTheGoalLabelReads) {
    struct Case {
        int type;
        bool time;
        bool goal;
    };
    // Type 0 shows the time panel, type 1 the goal panel and type 2 neither. The two are never on
    // together, so each change must also switch off the panel of the type before.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        bar->ChangeStageType(c.type);
        EXPECT_EQ(bar->stageType, c.type);
        EXPECT_EQ(bar->timePanel->isEnabled(), c.time) << "type " << c.type;
        EXPECT_EQ(bar->goalPanel->isEnabled(), c.goal) << "type " << c.type;
    }
    // The loop ended on type 2, so the goal panel is disabled here. The label is written all the
    // same; progress and boss share it, and the later call wins.
    bar->ChangeStageProgress(3, 10);
    EXPECT_EQ(bar->goalLabel->getString(), "3/10");
    bar->ChangeStageBoss();
    EXPECT_EQ(bar->goalLabel->getString(), "Boss");
}

// ---------------------------------------------------------------------------
// Hero line-up picker

class HeroSelectTest : public WidgetPartTest {
protected:
    void SetUp() override {
        WidgetPartTest::SetUp();
        // The picker measures a press by the document's clock. Tests move it by adding to now, so
        // a hold of two seconds needs no real waiting.
        doc().SetClock([this] { return now; });
        // The hero detail opens on the battle screen's layer.
        battle = eng::CreateNode<testsupport::BattleLayerDouble>();
        scene->addChild(battle);
        doc().SetScene(scene, SceneType::Battle);
        host = LoadFixture("Hero_Select_Host");
        ASSERT_NE(host, nullptr);
        layer->getRootWidget()->addChild(host);
        // Seven heroes are two more than the five places and fill two rows of three plus one frame
        // of a third, which covers a full line-up, a partly used row and a list that scrolls.
        owned = {Hero(1), Hero(2), Hero(3), Hero(4), Hero(5), Hero(6), Hero(21)};
    }
    void TearDown() override {
        if (picker != nullptr) {
            picker->Clear();
        }
        WidgetPartTest::TearDown();
    }

    // A null party opens the picker with an empty line-up. The owned list and the host must be
    // final before this call, as Init builds the list and binds the buttons from them.
    void Open(CommonHeroSelect::Party* placed) {
        picker = new CommonHeroSelect();
        picker->Init(
            host, owned, placed, [this](eng::Widget*, eng::TouchEventType) { ++starts; },
            [this](eng::Widget*, eng::TouchEventType) { ++cancels; });
    }

    // The frame of list entry i (three a row).
    eng::Widget* Frame(int i) {
        // Entry 6, for example, is in row 6 / 3 = 2, in the frame named Frame_Hero_1, since 6 % 3
        // + 1 = 1.
        eng::Widget* row = picker->heroList->getItem(i / 3);
        return eng::FindWidgetByPath(row, "Frame_Hero_" + std::to_string(i % 3 + 1));
    }
    eng::Widget* PlaceHolder(int place) { return picker->placeHolders[place - 1]; }
    bool Shaded(int i) { return eng::FindWidgetByPath(Frame(i), "Selected_Dark")->isVisible(); }
    std::string Damage() { return picker->totalDamage->getString(); }
    // The expected damage comes from the game's own stat calculation for the same party, so these
    // tests check that the picker shows the right line-up's total, not the numbers themselves.
    std::string DamageOf(const CommonHeroSelect::Party& party) {
        return gd().CalStat(party, false).totalDps.getString();
    }

    std::time_t now = 1800000000;
    testsupport::BattleLayerDouble* battle = nullptr;
    eng::Widget* host = nullptr;
    std::vector<Resource::Character*> owned;
    CommonHeroSelect* picker = nullptr;
    int starts = 0;
    int cancels = 0;
};

TEST_F(HeroSelectTest, ListsThePlacedHeroesFirstThreeARowAndPlacesThem) {
    CommonHeroSelect::Party placed = {{2, Hero(3)}};
    Open(&placed);
    EXPECT_TRUE(MissingChildToasts().empty());

    // Hero(3) moves to the front because it is placed; the others keep the order of the owned
    // list. List positions therefore differ from hero numbers once a party is passed in.
    std::vector<Resource::Character*> expected = {Hero(3), Hero(1), Hero(2), Hero(4),
                                                  Hero(5), Hero(6), Hero(21)};
    EXPECT_EQ(picker->listed, expected);
    EXPECT_EQ(picker->heroList->getItems().size(), 3u);
    EXPECT_EQ(picker->heroButtons.size(), 7u);
    // Three rows hold nine frames for seven heroes; the two spare ones in the last row stay in the
    // layout but are hidden.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Frame(i)->isVisible(), i < 7) << "frame " << i;
    }
    EXPECT_EQ(HolderImage(eng::FindWidgetByPath(Frame(1), "Pos_Img")), "Icon/Hero_Tull.png");
    EXPECT_EQ(eng::FindWidgetByPath(Frame(1), "Star_Panel")->getChildrenCount() > 0, true);

    EXPECT_TRUE(picker->heroButtons[0]->selected);
    EXPECT_TRUE(Shaded(0));
    EXPECT_FALSE(Shaded(1));
    EXPECT_EQ(HolderImage(PlaceHolder(2)), "Icon/Hero_Oskar.png");
    EXPECT_EQ(HolderImage(PlaceHolder(1)), "");
    EXPECT_EQ(Damage(), DamageOf(placed));
    // Without this the line above could pass for the wrong reason, namely if the placed hero added
    // nothing to the total of an empty party.
    EXPECT_NE(Damage(), DamageOf({}));

    EXPECT_EQ(LabelText(host, "Txt_Hero_Damage"), "Party damage");
    EXPECT_EQ(LabelText(host, "Btn_GotoStage/Txt_Start"), "Start");
    EXPECT_FALSE(picker->noHero->isVisible());
}

TEST_F(HeroSelectTest, TapsFillTheFirstFreePlacesIgnoreASixthAndTakeAPlacedHeroOut) {
    Open(nullptr);
    Frames(1);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(eng::TapWidget(Frame(i)));
    }
    // With nobody placed, list order is owned order, and each tap takes the lowest free place:
    // entry 0 goes to place 1, entry 4 to place 5.
    for (int place = 1; place <= 5; ++place) {
        EXPECT_EQ(picker->placed.at(place), owned[place - 1]);
        EXPECT_EQ(HolderImage(PlaceHolder(place)), owned[place - 1]->share->Icon);
    }
    EXPECT_EQ(Damage(), DamageOf(picker->placed));

    // A true result from TapWidget says only that the touch landed. The refusal shows in the
    // party, the selected flag and the shade, which must all stay as they were.
    ASSERT_TRUE(eng::TapWidget(Frame(5)));  // a sixth hero: no place left
    EXPECT_EQ(picker->placed.size(), 5u);
    EXPECT_FALSE(picker->heroButtons[5]->selected);
    EXPECT_FALSE(Shaded(5));

    // Entry 2 is the hero at place 3. Taking it out leaves a gap in the middle, and the others
    // keep their places instead of moving up.
    ASSERT_TRUE(eng::TapWidget(Frame(2)));  // a placed hero's list button
    EXPECT_EQ(picker->placed.count(3), 0u);
    EXPECT_EQ(HolderImage(PlaceHolder(3)), "");
    EXPECT_FALSE(Shaded(2));
    ASSERT_TRUE(eng::TapWidget(Frame(5)));  // now it takes the free place 3
    EXPECT_EQ(picker->placed.at(3), owned[5]);
}

TEST_F(HeroSelectTest, TappingAPlaceTakesItsHeroOut) {
    CommonHeroSelect::Party placed = {{1, Hero(1)}, {4, Hero(4)}};
    Open(&placed);
    // Drops what was played while the picker opened, so that the list below holds the sounds of
    // this one tap.
    ClearSounds();
    ASSERT_TRUE(eng::TapWidget(host, "Touch_Pos_4"));
    EXPECT_EQ(picker->placed.count(4), 0u);
    EXPECT_EQ(HolderImage(PlaceHolder(4)), "");
    EXPECT_FALSE(Shaded(1));                          // Hero(4) is listed second
    EXPECT_EQ(Effects(), (std::vector<int>{2, 33}));  // the button's shade goes, the hero leaves
    EXPECT_EQ(Damage(), DamageOf({{1, Hero(1)}}));

    ClearSounds();
    // With no hero at the place, no list button changes its shade, so effect 2 is missing while 33
    // is still heard. The line-up stays at one hero.
    ASSERT_TRUE(eng::TapWidget(host, "Touch_Pos_4"));  // a free place
    EXPECT_EQ(picker->placed.size(), 1u);
    EXPECT_EQ(Effects(), std::vector<int>{33});
}

TEST_F(HeroSelectTest, HoldingAListHeroOpensItsDetailAndTheReleaseDoesNotPickIt) {
    Open(nullptr);
    Frames(1);
    // The press only notes the time and sets the state. It is Update that compares the clock, so a
    // hold has no effect until Update runs.
    Press(Frame(3));
    EXPECT_EQ(picker->holdState, CommonHeroSelect::Pressing);
    now += 1;
    picker->Update();
    EXPECT_TRUE(battle->calls.empty()) << "one whole second is not enough";
    // The second added second brings the hold to 2, which is past the limit. The clock counts
    // whole seconds, so 1 is the largest value that still counts as short.
    now += 1;
    picker->Update();
    EXPECT_EQ(picker->holdState, CommonHeroSelect::DetailOpened);
    EXPECT_EQ(battle->calls, std::vector<std::string>{"CreatePopupCharacter(4,0,0,0)"});
    // The hold goes on, but the state is DetailOpened now and no longer Pressing, which keeps
    // further updates from opening the detail again.
    picker->Update();
    EXPECT_EQ(battle->calls.size(), 1u);

    // The release after a detail only puts the state back to AtRest. If it also picked the hero,
    // looking at a hero would change the line-up.
    Release(Frame(3));
    EXPECT_TRUE(picker->placed.empty());
    EXPECT_EQ(picker->holdState, CommonHeroSelect::AtRest);

    // A short press picks as a tap does.
    Press(Frame(3));
    now += 1;
    picker->Update();
    Release(Frame(3));
    EXPECT_EQ(picker->placed.at(1), Hero(4));
    EXPECT_EQ(battle->calls.size(), 1u);
}

TEST_F(HeroSelectTest, StartAndCancelButtonsRunTheirHandlers) {
    Open(nullptr);
    ASSERT_TRUE(eng::TapWidget(host, "Btn_GotoStage"));
    ASSERT_TRUE(eng::TapWidget(host, "Btn_Cancel"));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(cancels, 1);
    // A dimmed button still takes the touch, so the tap itself succeeds; it is the handler that is
    // held back, and the count stays at 1.
    eng::FindWidgetByPath(host, "Btn_GotoStage")->setBright(false);
    ASSERT_TRUE(eng::TapWidget(host, "Btn_GotoStage"));
    EXPECT_EQ(starts, 1) << "a dimmed start refuses";
}

TEST_F(HeroSelectTest, HostWithoutCancelButtonIsFine) {
    // The host is swapped before Open, since the picker binds to the widgets of the host it is
    // given.
    host->removeFromParent();
    host = LoadFixture("Hero_Select_Host_NoCancel");
    layer->getRootWidget()->addChild(host);
    Open(nullptr);
    EXPECT_EQ(picker->cancelButton, nullptr);
    // The cancel button is optional: its absence leaves a null pointer and, unlike other missing
    // children, brings no toast.
    EXPECT_TRUE(MissingChildToasts().empty());
}

TEST_F(HeroSelectTest, SliderShowsOnlyWhenTheListScrolls) {
    auto* slider = dynamic_cast<eng::Slider*>(eng::FindWidgetByPath(host, "Slider"));
    Open(nullptr);  // seven heroes: three rows of 130 in a list of 270
    EXPECT_EQ(picker->heroList->getUserObject(), slider);
    // The slider is not settled inside Init but by a check that runs in a later frame, so the test
    // has to let frames pass first.
    Frames(2);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_FLOAT_EQ(slider->getPercent(), 0.0f);
    // Three rows make 390 of content in a view of 270, so the inner container runs from y = 270 -
    // 390 = -120 at the top of the list to 0 at its end. The slider maps that way onto 0 to 100
    // percent.
    picker->heroList->setInnerContainerPosition(eng::Vec2(0, 0));  // the bottom
    EXPECT_FLOAT_EQ(slider->getPercent(), 100.0f);
    ASSERT_TRUE(eng::TapWidget(Frame(6)));  // the last row is in view now
    EXPECT_EQ(picker->placed.at(1), Hero(21));

    // The first picker is cleared before its host is removed, while the widgets it is bound to are
    // still there. Open then puts a new one in the same pointer.
    picker->Clear();
    host->removeFromParent();
    host = LoadFixture("Hero_Select_Host");
    layer->getRootWidget()->addChild(host);
    slider = dynamic_cast<eng::Slider*>(eng::FindWidgetByPath(host, "Slider"));
    // Two heroes make one row of 130, which fits into 270, so there is nothing to scroll.
    owned = {Hero(1), Hero(2)};
    Open(nullptr);
    Frames(2);
    EXPECT_FALSE(slider->isEnabled());

    picker->setEnabled(false);
    // The slider is put into the wrong state by hand. Otherwise it would still be disabled from
    // the first check, and the last expectation would hold even if enabling checked nothing.
    slider->setEnabled(true);
    picker->setEnabled(true);
    Frames(1);
    EXPECT_FALSE(slider->isEnabled()) << "enabling checks the slider again";
}

TEST_F(HeroSelectTest, NoHeroShowsOneEmptyRowAndTheNoHeroLabel) {
    owned.clear();
    Open(nullptr);
    // The list keeps one row even with nobody to show, with its three frames hidden. Buttons are
    // made per hero and not per frame, so heroButtons stays empty.
    EXPECT_EQ(picker->heroList->getItems().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Frame(i)->isVisible());
    }
    EXPECT_TRUE(picker->heroButtons.empty());
    EXPECT_TRUE(picker->noHero->isVisible());
    EXPECT_EQ(picker->noHero->getString(), "No hero to place");
    EXPECT_EQ(Damage(), DamageOf({}));
}

TEST_F(HeroSelectTest, PanelWithoutItsChildrenIsReportedAndSurvived) {
    host->removeFromParent();
    host = eng::Layout::create();
    host->setName("Pnl_Bare");
    layer->getRootWidget()->addChild(host);
    Open(nullptr);
    std::vector<std::string> toasts = MissingChildToasts();
    ASSERT_FALSE(toasts.empty());
    // The toast names the parent and the child it looked for, and the first lookup in the panel is
    // that of the first place's image.
    EXPECT_EQ(toasts.front(), "UI -- Child Not Found( Pnl_Bare-Img_Pos_1 )\n");
    // None of these calls has an expectation: with the widgets missing, it is enough that each
    // returns. The frames at the end also give the delayed slider check a chance to run.
    picker->HeroSelect(0);
    picker->HeroNotSelect(1);
    picker->setEnabled(true);
    picker->Update();
    Frames(2);
}

TEST_F(HeroSelectTest, ClearedBeforeItsSliderCheckRunsNothingLater) {
    Open(nullptr);
    // Clear comes in the same frame as Open, while the slider check is still waiting. The three
    // frames go past its time, and the test passes if nothing reaches the cleared picker.
    picker->Clear();
    picker = nullptr;
    Frames(3);
}

// Checked at compile time, outside any test. Construction and assignment are ruled out separately,
// because either one would leave two pickers with the same buttons.
static_assert(!std::is_copy_constructible<CommonHeroSelect>::value,
              "the picker owns its hero buttons");
static_assert(!std::is_copy_assignable<CommonHeroSelect>::value,
              "the picker owns its hero buttons");

// ---------------------------------------------------------------------------
// Check-box group

class CheckBoxGroupTest : public WidgetPartTest {
protected:
    void SetUp() override {
        WidgetPartTest::SetUp();
        // The keys come out of order, so the smallest is not the one added first. The boxes sit at
        // x = 900, 200 and 500 and are 80 wide, so they do not overlap and a tap reaches just one.
        for (int key : {9, 2, 5}) {
            eng::CheckBox* box = eng::CheckBox::create();
            box->setName("Box_" + std::to_string(key));
            box->setContentSize(eng::Size(80, 80));
            box->setPosition(eng::Vec2(100.0f * key, 300.0f));
            layer->getRootWidget()->addChild(box);
            boxes[key] = box;
            group.AddCheckBox(key, box);
        }
        // Init comes after the boxes are added, because it chooses the starting key from those the
        // group already has.
        group.Init([this](int key) { picked.push_back(key); });
    }
    // Reads the ticks from the boxes themselves and not from the group's own record, so a box left
    // ticked by mistake shows up. The map yields the keys in ascending order.
    std::vector<int> Ticked() const {
        std::vector<int> out;
        for (const auto& entry : boxes) {
            if (entry.second->isSelected()) {
                out.push_back(entry.first);
            }
        }
        return out;
    }

    std::map<int, eng::CheckBox*> boxes;
    CheckBoxGroup group;
    std::vector<int> picked;
};

TEST_F(CheckBoxGroupTest, StartsOnTheSmallestKeyAndActsAsOneChoice) {
    EXPECT_EQ(group.selected, 2);
    EXPECT_EQ(Ticked(), std::vector<int>{2});
    EXPECT_TRUE(picked.empty());

    // A check box on its own would lose its tick on a second tap. The group keeps it, so one
    // choice stays made, and it does not call back because nothing has changed.
    ASSERT_TRUE(eng::TapWidget(boxes[2]));  // the selected one again
    EXPECT_EQ(Ticked(), std::vector<int>{2});
    EXPECT_TRUE(picked.empty());

    ASSERT_TRUE(eng::TapWidget(boxes[9]));
    EXPECT_EQ(Ticked(), std::vector<int>{9});
    EXPECT_EQ(picked, std::vector<int>{9});

    group.Check(5);  // by code: no callback
    EXPECT_EQ(Ticked(), std::vector<int>{5});
    EXPECT_EQ(picked, std::vector<int>{9});
}

TEST_F(CheckBoxGroupTest, DimmedBoxRefusesAndKeepsTheChoice) {
    boxes[5]->setBright(false);
    // The touch lands, but neither the tick nor the selected key moves, and the callback is not
    // run.
    ASSERT_TRUE(eng::TapWidget(boxes[5]));
    EXPECT_EQ(Ticked(), std::vector<int>{2});
    EXPECT_EQ(group.selected, 2);
    EXPECT_TRUE(picked.empty());
}

TEST_F(CheckBoxGroupTest, EmptyGroupStartsWithNothingSelected) {
    CheckBoxGroup empty;
    // With no boxes there is no smallest key, so selected stays at -1. A null callback is accepted
    // as well.
    empty.Init(nullptr);
    EXPECT_EQ(empty.selected, -1);
}

// ---------------------------------------------------------------------------
// Hero icon

class CharacterIconTest : public WidgetPartTest {};

TEST_F(CharacterIconTest, IdlesInItsSkinsAttacksBackToIdleAndWins) {
    const Share::Character* design = gd().getCharacterData(1);
    const Share::Weapon* weapon = gd().getWeaponData(1);
    ASSERT_NE(design, nullptr);
    ASSERT_NE(weapon, nullptr);
    CharacterIcon* icon = CharacterIcon::create(design, weapon);
    ASSERT_NE(icon, nullptr);
    layer->getRootWidget()->addChild(icon);

    EXPECT_EQ(icon->getArmatureName(), "Hero_Tull");
    EXPECT_EQ(icon->getCurrentMovementName(), "Idle");
    EXPECT_EQ(icon->getBone("Body")->getDisplayName(), "Hero/Hero_Tull_Body.png");
    EXPECT_EQ(icon->getBone("Weapon")->getDisplayName(), "Weapon/Weapon_01.png");
    // The anchor is the middle of the lower edge, so the position says where the figure stands and
    // not where its centre is.
    EXPECT_FLOAT_EQ(icon->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(icon->getAnchorPoint().y, 0.0f);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 25.0f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 0.0f);
    // Sixty frames without a change of movement show that Idle loops rather than ending.
    Frames(60);
    EXPECT_EQ(icon->getCurrentMovementName(), "Idle");
    EXPECT_TRUE(icon->isMovementPlaying());

    icon->Attack();
    // Eleven frames are one short of the attack's length, so the movement must still be Attack;
    // the next frame ends it and returns to Idle without a further call.
    Frames(11);
    EXPECT_EQ(icon->getCurrentMovementName(), "Attack");
    Frames(1);  // its twelfth frame completes it
    EXPECT_EQ(icon->getCurrentMovementName(), "Idle");

    icon->Win();
    // Win does not fall back to Idle as Attack does: after 90 frames it is still the current
    // movement and still playing.
    Frames(90);
    EXPECT_EQ(icon->getCurrentMovementName(), "Win");
    EXPECT_TRUE(icon->isMovementPlaying());
}

TEST_F(CharacterIconTest, WithoutWeaponTheWeaponBoneShowsNothingAndNoHeroGivesAnEmptyIcon) {
    CharacterIcon* icon = CharacterIcon::create(gd().getCharacterData(2), nullptr);
    EXPECT_EQ(icon->getBone("Weapon")->getDisplayIndex(), -1);
    EXPECT_EQ(icon->weaponData, nullptr);

    // A null hero still gives an icon object, one without data, so callers get no null pointer to
    // test for. Attack and Win must simply return on it.
    CharacterIcon* none = CharacterIcon::create(nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->hasData());
    none->Attack();
    none->Win();
}

}  // namespace
