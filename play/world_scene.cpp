// The world stage: set-up, the frame loop, taps, combo, skills, goals, the
// server report and the way back. The stage's monster is in
// world_monster.cpp.
#include "play/world_scene.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "app/network.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/input.h"
#include "play/animation_object.h"
#include "play/battle_character.h"
#include "play/battle_coin.h"
#include "play/world_ui_layer.h"

namespace {

GameData& Gd() {
    return *GameData::getInstance();
}

Document& Doc() {
    return *Document::getInstance();
}

// One key both starts and stops the schedule, so it has to be the same string in Skill and
// SkillEndWithType.
const char* const kAutoTapKey = "WorldAutoClick";

// Z orders of the hero units by slot: slots 1 and 3 in front, then 4, then
// 2 and 5.
int UnitZOrder(int slot) {
    // The monster stands at kMonsterZOrder, 4, so slots 1 and 3 at 5 are drawn over it, and slot 4
    // at 3 and the rest at 2 behind it.
    switch (slot) {
        case 1:
        case 3:
            return 5;
        case 4:
            return 3;
        default:
            return 2;
    }
}

bool TypeIn(int type, std::initializer_list<int> types) {
    for (int t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A failed init gives up the one reference taken by new. A built scene goes to the autorelease
// pool, so the caller has to hand it to an owner and must not delete it.
WorldScene* WorldScene::create(const Party& party, const Share::WorldStage* stage) {
    auto* scene = new WorldScene();
    if (!scene->init(party, stage)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

WorldScene::~WorldScene() = default;

bool WorldScene::init(const Party& heroes, const Share::WorldStage* worldStage) {
    if (!BaseScene::init()) {
        return false;
    }
    if (worldStage == nullptr) {
        Document::ShowMessage("World stage data NULL");
        return false;
    }
    // The party has to be in place before CalStatData, which works the stats out from it.
    party = heroes;
    stage = worldStage;
    CalStatData();

    // SpawnMonster steps the index before it reads the list, so -1 makes entry 0 the first
    // monster.
    monsterIndex = -1;
    for (bool& met : goalResults) {
        met = false;
    }
    monsterCount = static_cast<int>(stage->monsterList.size());

    uiLayer = WorldUILayer::create();
    addChild(uiLayer, kUILayerZOrder);
    AddInputListener();
    initBackground();
    // The first monster is placed while the state is still StateReady. If no list entry gives a
    // monster, this call already moves the state to StateBossWarning.
    SpawnMonster();
    scheduleUpdate();

    // A stage with fewer than three goals counts the missing ones unmet.
    for (int i = 0; i < kGoalCount; ++i) {
        goals[i] =
            i < static_cast<int>(stage->clearDataList.size()) ? stage->clearDataList[i] : nullptr;
    }
    limitTime = static_cast<float>(stage->clear_time);
    Doc().EventTracking(2, "ENTER", std::to_string(stage->stageKey));
    return true;
}

void WorldScene::onEnter() {
    BaseScene::onEnter();
    // The scene can be entered more than once; the heroes are built only while there are none.
    if (characters.empty()) {
        CreateCharacter();
    }
}

void WorldScene::CreateCharacter() {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        Resource::Character* hero = getWorldCharacter(slot);
        // Empty slots and slots that already have a unit are passed over, so a second call fills
        // only the gaps.
        if (hero == nullptr || characters.count(slot) != 0) {
            continue;
        }
        BattleCharacter* unit = BattleCharacter::create(hero, slot);
        if (unit == nullptr) {
            continue;
        }
        characters[slot] = unit;
        addChild(unit, UnitZOrder(slot));
    }
}

void WorldScene::initBackground() {
    if (stage != nullptr && stage->backgroundData != nullptr) {
        BaseScene::initBackground(stage->backgroundData);
    }
}

// ---- the frame ----

void WorldScene::update(float dt) {
    if (uiLayer != nullptr) {
        // The layer runs before the state is read, so a state it sets here counts in this same
        // frame.
        uiLayer->Update(dt);
    }
    switch (state) {
        case StateReady:
            if (playReadySound) {
                playReadySound = false;
                Doc().PlayEffect(kSoundReady);
            }
            break;
        case StatePlay:
        case StateBossFight: {
            // In StatePlay the clock runs whatever the switch says; limitTimeSwitch can hold it
            // only in the boss fight.
            const bool clockRuns = state == StatePlay || limitTimeSwitch;
            if (clockRuns && limitTime >= 0.0f) {
                limitTime -= dt;
            }
            // Only a value below zero ends the stage, so exactly 0 lasts until the next step. With
            // 0.01 left and a dt of 0.016 the clock reaches -0.006, is set back to 0 and the stage
            // is lost; the break skips this frame's damage, skills and combo.
            if (limitTime < 0.0f) {
                limitTime = 0.0f;
                state = StateEnd;
                isClear = false;
                break;
            }
            // There may be no monster between a removal and the next spawn; the clock still runs
            // then.
            if (monster != nullptr) {
                monster->DpsDamage(dt);
            }
            for (auto& entry : characters) {
                entry.second->Update(dt);
            }
            // Skill and combo times advance only from here, so the warning and both paused states
            // hold them still.
            UpdateSkillTime(dt);
            UpdateComboTime(dt);
            break;
        }
        case StateResult:
            // The flag makes this happen once, on the first frame of StateResult. The active
            // skills are kept by GameData and not by the scene.
            if (!resultSkillsCleared) {
                resultSkillsCleared = true;
                Gd().RemoveAllActiveSkill();
            }
            break;
        default:
            break;
    }
}

// ---- monsters ----

const Share::Monster* WorldScene::ListMonster(int index) const {
    // An index outside the list, a null entry and an entry without monster data all give the same
    // null, which SpawnMonster treats as an entry to skip.
    if (stage == nullptr || index < 0 || index >= static_cast<int>(stage->monsterList.size())) {
        return nullptr;
    }
    const Share::WorldMonster* entry = stage->monsterList[index];
    return entry != nullptr ? entry->monsterData : nullptr;
}

void WorldScene::PlaceMonster(const Share::Monster* design) {
    WorldMonster* m = WorldMonster::create(design, this);
    if (m == nullptr) {
        // Callers tell success by looking at this pointer, so a failed build must not leave the
        // previous monster in it.
        monster = nullptr;
        return;
    }
    monster = m;
    addChild(m, kMonsterZOrder);
}

void WorldScene::SpawnMonster() {
    // A respawn that lands after the end changes nothing.
    if (IsEnded()) {
        return;
    }
    // With three entries the index goes from -1 through 0, 1 and 2, one step for each call that
    // places a monster. Entries without data or whose monster can't be built are skipped in the
    // same call, and missing data is reported once per stage.
    while (monsterIndex < monsterCount - 1) {
        monsterIndex += 1;
        const Share::Monster* design = ListMonster(monsterIndex);
        if (design == nullptr) {
            if (!missingReported) {
                missingReported = true;
                Document::ShowMessage("World monster data NULL(stage-%d)",
                                      stage != nullptr ? stage->stageKey : 0);
            }
            continue;
        }
        PlaceMonster(design);
        if (monster != nullptr) {
            return;
        }
    }
    // The list is used up. From play or ready the warning comes next; a pause keeps its own state
    // and leaves the warning with the layer. In the boss states and during the warning the state
    // stays as it is.
    monster = nullptr;
    if (state == StatePausedPlay) {
        // Paused before the warning: resuming shows it.
        if (uiLayer != nullptr) {
            uiLayer->SaveSceneState(StateBossWarning);
        }
    } else if (state == StatePlay || state == StateReady) {
        state = StateBossWarning;
    }
}

void WorldScene::SpawnBossMonster() {
    // After a used-up list of three the index goes from 2 to 3, one past the last entry. The state
    // is not touched here.
    monsterIndex += 1;
    const Share::Monster* boss = stage != nullptr ? stage->bossMonsterData : nullptr;
    if (boss == nullptr) {
        // No boss: the clock runs out.
        Document::ShowMessage("World boss data NULL(stage-%d)",
                              stage != nullptr ? stage->stageKey : 0);
        monster = nullptr;
        return;
    }
    PlaceMonster(boss);
}

void WorldScene::RemoveMonster(BaseMonster* m) {
    if (m == nullptr) {
        return;
    }
    // A monster that leaves late must not clear the pointer to its successor, hence the
    // comparison. The pointer is cleared before the removal, which may destroy the object.
    if (m == monster) {
        monster = nullptr;
    }
    m->removeFromParent();
}

void WorldScene::UpdateBossEndAction() {
    // The first end wins: if the clock ran out during the boss's slow death, the loss stands.
    if (IsEnded()) {
        return;
    }
    // The boss's end can land while the game is paused. The pause popup is closed first, so it
    // doesn't stay open over an ended stage.
    if (state == StatePausedPlay || state == StatePausedBoss) {
        if (uiLayer != nullptr) {
            auto it = uiLayer->popups.find(WorldUILayer::PopupTypePause);
            if (it != uiLayer->popups.end()) {
                uiLayer->ClosePopup(it->second);
            }
            uiLayer->pauseOpen = false;
        }
    }
    state = StateEnd;
    isClear = true;
    // Normal speed returns after the slow death. At a scale of 0.3, its one scaled second takes
    // about 3.3 real seconds.
    eng::Director::Instance().setTimeScale(1.0f);
}

// ---- taps and combo ----

void WorldScene::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    for (size_t i = 0; i < touches.size(); ++i) {
        const eng::Vec2 point = touches[i]->getLocation();
        if (static_cast<int>(i) < kHitFingers) {
            // The monster is tested again before each hit, since a hit may kill it and clear the
            // pointer. With extraHitCount 2 and four fingers, the first three give up to nine hits
            // and the fourth only collects coins.
            for (int hit = 0; hit < 1 + extraHitCount && monster != nullptr; ++hit) {
                monster->ClickDamage(point);
            }
        }
        // A tap also collects coins.
        CheckCoinTouch(point);
    }
}

void WorldScene::AddClickCombo() {
    totalTapCount += 1;
    comboCount += 1;
    comboTime = 0.0f;
    // The stats are worked out again per tap only when they hold something that depends on the
    // combo.
    if (stats.hasComboStat) {
        stats = Gd().CalStatComboWorld(comboCount, party);
    }
}

void WorldScene::UpdateComboTime(float dt) {
    comboTime += dt;
    // Ten seconds of fight without a tap end the combo. The time also runs at a count of 0, so the
    // stats are refreshed at this interval even when nobody taps.
    if (comboTime >= kComboSeconds) {
        comboCount = 0;
        comboTime = 0.0f;
        stats = Gd().CalStatComboWorld(0, party);
    }
}

// ---- coins ----

void WorldScene::RemoveCoin(BattleCoin* coin) {
    // A coin is paid only if it is found in the list and leaves it in the same step, so a second
    // call for the same coin adds nothing.
    for (auto it = coins.begin(); it != coins.end(); ++it) {
        if (*it == coin) {
            money += coin->value;
            coins.erase(it);
            return;
        }
    }
}

void WorldScene::RemoveAllCoin() {
    // Every pass has to take the front coin off the list, or the loop would not end; the check
    // after RemoveCoin makes sure of that.
    while (!coins.empty()) {
        BattleCoin* coin = coins.front();
        coin->RemoveCoin();
        if (!coins.empty() && coins.front() == coin) {
            // Collected before but still listed: count it once, here.
            RemoveCoin(coin);
        }
    }
}

// ---- skills ----

void WorldScene::CalStatData() {
    stats = Gd().CalStat(party, true);
}

void WorldScene::Skill(Resource::Character* hero) {
    // Slot 0 means the hero is not in the party. It is tested before skillReady[slot - 1], so the
    // index stays in range.
    const int slot = FindCharacterIndex(hero);
    if (hero == nullptr || hero->share == nullptr || hero->activeSkill == nullptr ||
        hero->activeSkill->share == nullptr || slot == 0 || !skillReady[slot - 1]) {
        return;
    }
    GameData& gd = Gd();
    // The hero's own figures as the press finds them: ending a boost below
    // recomputes the stats.
    const float percent = Document::PercentIntToFloat(hero->skillPercent);
    // Boosts waiting for the next hero skill are used up by it.
    auto takeBoost = [this, &gd](int type, float& value) {
        const int index = gd.FindRunningSkill(type);
        if (index < 0) {
            return false;
        }
        Resource::ActiveSkill* boost = gd.runningSkills[static_cast<size_t>(index)];
        // The value is copied out before the boost is ended and taken off the running list.
        value = boost->value;
        if (boost->entryKind == 1 && boost->owner != nullptr) {
            SkillEnd(boost->owner);
        }
        gd.RemoveActiveSkill(index);
        return true;
    };
    float boostPower = 1.0f;
    float boostTime = 1.0f;
    // Both boosts are taken whatever the pressed skill can use. A type 0 skill, for example, uses
    // up a waiting type 14 boost without any gain from it.
    const bool powerBoost = takeBoost(8, boostPower);
    const bool timeBoost = takeBoost(14, boostTime);

    const Share::ActiveSkill* design = hero->activeSkill->share;
    float power = hero->activeSkill->value;
    const int t = design->type;
    // For these types the boost is left on the hero as a multiplier and power stays as it was. It
    // has to be set before AddActiveSkill gets the hero further down.
    if (TypeIn(t, {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 17, 19})) {
        if (powerBoost) {
            hero->skillValueMulti = boostPower;
        }
    } else if (TypeIn(t, {0, 13, 15})) {
        if (powerBoost) {
            power *= boostPower;
        }
        // A value of 2.0 with a boost of 1.5 and a percent factor of 1.2 gives 3.6. The factor
        // applies without a boost too.
        power *= percent;
    } else if (t == 1) {
        // Here power is the number of seconds between automatic taps, so a boost divides it: 0.5
        // with a boost of 2 becomes 0.25, twice as many taps. A boost of 0 is left out to avoid
        // the division.
        if (powerBoost && boostPower != 0.0f) {
            power /= boostPower;
        }
    }
    if (timeBoost && TypeIn(t, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 15, 17, 19})) {
        hero->skillTimeMulti = boostTime;
    }

    // The power is fixed at the press and carried through the delay, while the hero's dps is read
    // only when SkillApply runs. The design and hero pointers have to stay valid until then.
    runAction(eng::Sequence::create({eng::Delay::create(hero->share->ActiveDelay),
                                     eng::CallFunction::create([this, design, power, hero] {
                                         SkillApply(design, power, hero);
                                     })}));

    // GoalNoSkill reads this flag later, so it also records that the hero used a skill.
    skillReady[slot - 1] = false;
    PlayBackgroundAction(kBackgroundSkillStart);
    gd.AddActiveSkill(hero, party, stats);
    auto unit = characters.find(slot);
    // A slot may have a hero but no unit, because CreateCharacter skips units that can't be built;
    // the skill works without the animation.
    if (unit != characters.end()) {
        unit->second->ActiveSkill();
    }
}

void WorldScene::SkillApply(const Share::ActiveSkill* skill, float power,
                            Resource::Character* hero) {
    if (skill != nullptr && hero != nullptr) {
        Skill(skill, power, hero->dps);
    }
}

void WorldScene::Skill(const Share::ActiveSkill* skill, float power, Number damage) {
    if (skill == nullptr) {
        return;
    }
    switch (skill->type) {
        case 0: {
            Number d = damage * power;
            // The best hit is noted before the monster is checked, so it counts even when the blow
            // lands on an empty field.
            if (d > bestSkillHit) {
                bestSkillHit = d;
            }
            if (monster != nullptr) {
                monster->Damage(d);
            }
            break;
        }
        case 1:
            // One schedule and one effect, however many auto-tap skills run;
            // they stop when the last one ends.
            if (!autoTapScheduled && power > 0.0f) {
                autoTapScheduled = true;
                schedule([this](float dt) { UpdateAutoClickSkill(dt); }, power, kAutoTapKey);
                AnimationObject* effect = AnimationObject::createWithIndex(kAutoTapEffect);
                effect->setPosition(Doc().getDataPointValue(DataTable::Position, "World_Monster"));
                addChild(effect, kEffectZOrder, kTagAutoTapEffect);
            }
            break;
        case 13:
            if (monster != nullptr) {
                monster->DamagePercent(power);
            }
            break;
        case 15:
            // The fraction is cut off, so 2.9 gives two extra hits. The new count replaces the old
            // one and is not added to it.
            extraHitCount = static_cast<int>(power);
            break;
        default:
            break;
    }
}

void WorldScene::SkillEndWithType(int type) {
    // The ended skill must already be off the running list when this is called; otherwise it is
    // still found here and the taps go on.
    if (type == 1 && Gd().FindRunningSkill(1) < 0 && autoTapScheduled) {
        autoTapScheduled = false;
        unschedule(kAutoTapKey);
        removeChildByTag(kTagAutoTapEffect);
    } else if (type == 15) {
        extraHitCount = 0;
    }
    CalStatData();
}

void WorldScene::UpdateAutoClickSkill(float) {
    // Automatic taps land only while the fight runs.
    if (!IsFighting() || monster == nullptr) {
        return;
    }
    const float x = static_cast<float>(Doc().Random(kAutoTapMinX, kAutoTapMaxX));
    const float y = static_cast<float>(Doc().Random(kAutoTapMinY, kAutoTapMaxY));
    // The tap goes straight to the monster and not through onTouchesBegan, so it gets no extra
    // hits and collects no coins.
    monster->ClickDamage(eng::Vec2(x, y));
}

// ---- party ----

Resource::Character* WorldScene::getWorldCharacter(int slot) const {
    auto it = party.find(slot);
    return it != party.end() ? it->second : nullptr;
}

int WorldScene::FindCharacterIndex(const Resource::Character* hero) const {
    // Without this test a null hero would match a party slot that holds null.
    if (hero == nullptr) {
        return 0;
    }
    for (const auto& entry : party) {
        if (entry.second == hero) {
            return entry.first;
        }
    }
    return 0;
}

// ---- goals ----

bool WorldScene::IsGoalMet(const Share::WorldStageClear* goal) const {
    // The whole-number form serves counts, classes, grades and seconds; hits and money are
    // compared as Number with the goal's own data.
    const int data = goal->data.getFullInt();
    // Slots without a hero or its design record are ignored. A party with no usable hero fails,
    // instead of passing because nothing spoke against it.
    auto everyPlaced = [this](auto test) {
        bool any = false;
        for (const auto& entry : party) {
            const Resource::Character* hero = entry.second;
            if (hero == nullptr || hero->share == nullptr) {
                continue;
            }
            any = true;
            if (!test(*hero->share)) {
                return false;
            }
        }
        return any;
    };
    switch (goal->type) {
        case GoalTime:
            // With a clear_time of 60 and data of 20, more than 40 seconds must be left, so the
            // stage has to take less than 20 seconds of clock time. Time during which the clock is
            // held doesn't count.
            return limitTime > static_cast<float>(stage->clear_time - data);
        case GoalNoClass:
            // Unlike the goals that go through everyPlaced, this one is met by an empty party.
            for (const auto& entry : party) {
                if (entry.second != nullptr && entry.second->share != nullptr &&
                    entry.second->share->class_ == data) {
                    return false;
                }
            }
            return true;
        case GoalAllAtkType:
            return everyPlaced([data](const Share::Character& c) { return c.atk_type == data; });
        case GoalTapsAtMost:
            return totalTapCount <= data;
        case GoalHeroHit:
            return bestHeroHit >= goal->data;
        case GoalSkillHit:
            return bestSkillHit >= goal->data;
        case GoalMoney:
            return money >= goal->data;
        case GoalGrade:
            // One hero of the grade or higher is enough.
            for (const auto& entry : party) {
                if (entry.second != nullptr && entry.second->grade >= data) {
                    return true;
                }
            }
            return false;
        case GoalNoSkill:
            for (const auto& entry : party) {
                const int slot = entry.first;
                if (entry.second != nullptr && slot >= 1 && slot <= kSlotCount &&
                    !skillReady[slot - 1]) {
                    return false;
                }
            }
            return true;
        case GoalCriticals:
            return criticalCount >= data;
        case GoalAllClass:
            return everyPlaced([data](const Share::Character& c) { return c.class_ == data; });
        case GoalNobody:
            // The party may hold slots with a null hero, so its size alone would not show that
            // nobody was placed.
            for (const auto& entry : party) {
                if (entry.second != nullptr) {
                    return false;
                }
            }
            return true;
        default:
            return false;
    }
}

void WorldScene::StageClear() {
    // This has to run before StageClearItem and getClearSwitchNum, which only count the results
    // stored here. The time goal is judged by the clock as it stands at this call.
    for (int i = 0; i < kGoalCount; ++i) {
        goalResults[i] = goals[i] != nullptr && IsGoalMet(goals[i]);
    }
}

void WorldScene::StageClearItem() {
    clearReward = Gd().IsWorldClearReward(getClearSwitchNum()) ? 1 : 0;
}

int WorldScene::getClearSwitchNum() const {
    int stars = 0;
    for (bool met : goalResults) {
        stars += met ? 1 : 0;
    }
    return stars;
}

// ---- server and leaving ----

void WorldScene::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    // The reply may come after the scene is gone. The callback holds only a weak reference, which
    // expires with the scene's alive_, so the check keeps it from using a dead this pointer.
    std::weak_ptr<char> alive = alive_;
    Network::getInstance()->AddQueue(
        action, std::move(payload),
        [this, alive](HttpResultData result) {
            if (!alive.expired()) {
                NetworkEndCallback(std::move(result));
            }
        },
        SceneType::World);
}

void WorldScene::NetworkEndCallback(HttpResultData result) {
    // Error text is looked at first and passes on 0; otherwise a nonzero result code is passed on
    // as it is. Only a reply free of both reaches the layer and ends its wait.
    if (result.errorText.has_value()) {
        ChangeReconnectScene(0);
        return;
    }
    if (result.resultCode != 0) {
        ChangeReconnectScene(result.resultCode);
        return;
    }
    if (uiLayer != nullptr) {
        uiLayer->ServerWait(false, result.action, nullptr, WorldUILayer::kWaitStyle);
    }
}

void WorldScene::ReplaceSceneBattle(int button) {
    ExitScene();
    GameData& gd = Gd();
    // The battle's figures are worked out again before the switch; this CalStat takes no party,
    // unlike the stage's own call in CalStatData.
    gd.CalStatCharacter(party);
    gd.CalStat();
    // The party is copied before this scene goes.
    const Party heroes = party;
    Doc().ReplaceSceneBattle(stage, heroes, button);
}

void WorldScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::kBack && uiLayer != nullptr) {
        uiLayer->ClosePopupAll();
    }
}
