/*
 * Runs one raid as a state machine driven from update: ready effect, timed fight, sending the
 * damage, then the result popup. During the fight, taps, auto-taps, hero skills and steady party
 * damage go to the boss, while skill timers and the shield cycle advance on the same tick. The HUD
 * polls the scene's counters for its texts, and the scene calls it for the ready effect and the
 * shield events. Party and boss data must be set before the parameterless init, which depends on
 * both.
 */
#include "play/world_boss_scene.h"

#include <algorithm>
#include <climits>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "play/animation_object.h"
#include "play/battle_character.h"
#include "play/world_boss_ui_layer.h"
#include "play/worldboss_monster.h"

namespace {

constexpr const char* kAutoTapKey = "WorldBossScene.autoTap";
constexpr const char* kSecondKey = "WorldBossScene.second";
constexpr int kPowerBoostType = 8;
constexpr int kTimeBoostType = 14;
constexpr int kDamageType = 0;
constexpr int kAutoTapType = 1;
constexpr int kExtraHitType = 15;
constexpr int kWaitStyle = 2;

GameData& Game() {
    return *GameData::getInstance();
}

bool OneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

constexpr float WorldBossScene::kShieldRiseTimes[];
constexpr int WorldBossScene::kSkillBarredHeroes[];

WorldBossScene* WorldBossScene::create(const Party& party) {
    auto* scene = new WorldBossScene();
    if (!scene->init(party)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool WorldBossScene::init(const Party& chosen) {
    // The party, the boss data and the tap rules have to be in place before init() at the end,
    // which computes stats from the party and leaves at once if bossData is null.
    party = chosen;
    for (const auto& [slot, hero] : party) {
        // Slots run from 1 to 5 and skillReady from 0, so slot 5 is entry 4. Other slots are
        // skipped to keep the index inside the array.
        if (slot < 1 || slot > 5 || hero == nullptr) {
            continue;
        }
        for (int barred : kSkillBarredHeroes) {
            if (hero->share_character_index == barred) {
                // A barred hero's slot starts out as spent, so Skill refuses it and the skill bar
                // shows it as used.
                skillReady[slot - 1] = false;
            }
        }
    }
    GameData& gd = Game();
    bossData = gd.getWorldbossBossData(gd.boss);
    if (bossData != nullptr) {
        // -1 stands for no limit, as IsTapAllowed takes a negative value that way. Other values
        // are compared with comboCount.
        tapLimit = bossData->touchlimit == 1   ? kTapLimitLong
                   : bossData->touchlimit == 2 ? kTapLimitShort
                                               : -1;
        tapsDisabled = bossData->immune == kImmuneToTaps;
    }
    if (const Resource::Account* account = gd.resourceData.account.get()) {
        // Kept for StateResult, which compares the account after the server's replies with these
        // values to see whether the rank improved.
        startDamage = account->rankingDamage;
        startRanking = account->ranking;
    }
    return init();
}

bool WorldBossScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(kRaidSheet);
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(kBossSheet);
    Game().CalStatWorldboss();
    CalStatData();
    uiLayer = WorldBossUILayer::create();
    if (uiLayer != nullptr) {
        addChild(uiLayer, kLayerZ);
    }
    AddInputListener();
    // init still reports success here, because create would otherwise return null and leave no
    // scene to carry the switch back. No update is scheduled and no boss is spawned.
    if (bossData == nullptr) {
        LeaveWithoutBoss();
        return true;
    }
    initBackground();
    SpawnMonster();
    scheduleUpdate();
    schedule([this](float dt) { UpdateSec(dt); }, 1.0f, kSecondKey);
    initSheildTime();
    fightTime = kFightSeconds;
    return true;
}

void WorldBossScene::LeaveWithoutBoss() {
    Document::ShowMessage("WorldBoss Data NULL(index-%d)", Game().boss);
    leaving_ = true;
    runAction(eng::CallFunction::create([this] { ReplaceSceneBattle(0); }));
}

void WorldBossScene::onEnter() {
    BaseScene::onEnter();
    // Can run again when the scene is re-entered: CreateCharacter keeps a unit whose hero is
    // unchanged, so no doubles appear.
    CreateCharacter();
}

void WorldBossScene::UpdateSec(float) {
    secondTapCount = 0;
    tapCount = 0;
    criticalTapCount = 0;
}

void WorldBossScene::update(float dt) {
    if (leaving_) {
        return;
    }
    if (uiLayer != nullptr) {
        uiLayer->Update(dt);
    }
    switch (state) {
        case StateReady:
            if (readyEffectPending) {
                // Cleared at once, since the state stays StateReady while the effect plays and the
                // effect would otherwise start again on each tick.
                readyEffectPending = false;
                if (uiLayer != nullptr && uiLayer->worldbossUI != nullptr) {
                    uiLayer->worldbossUI->ReadyGoEffect(
                        [this] { ChangeWorldbossState(StateFight); });
                } else {
                    ChangeWorldbossState(StateFight);
                }
                Document* doc = Document::getInstance();
                doc->PlayEffect(kReadySound);
                doc->PlayBGM(kRaidMusic, true);
            }
            break;
        case StateFight:
            // The end takes two ticks. With 0.01 left and a dt of 0.02 fightTime drops to -0.01,
            // and the next tick sets it to 0 and switches to sending. The rest of this case still
            // runs on that last tick.
            if (fightTime >= 0.0f) {
                fightTime -= dt;
            } else {
                fightTime = 0.0f;
                state = StateSending;
            }
            if (boss != nullptr && !IsShieldUp()) {
                boss->DpsDamage(dt);
            }
            for (auto& [slot, unit] : characters) {
                unit->Update(dt);
            }
            UpdateSkillTime(dt);
            UpdateSheild(dt);
            break;
        case StateSending:
            if (resultPending) {
                resultPending = false;
                auto payload = std::make_unique<HttpPayload>();
                // The result is queued ahead of the ranking requests, so that the rankings asked
                // for can take in this raid. The wait is tied to Get_Ranking, the last one queued,
                // and its end moves the raid to the result state.
                payload->ints.push_back(ReportedDamage(totalDamage));
                DoNetwork(ServerAction::Worldboss_Result, std::move(payload));
                DoNetwork(ServerAction::Get_Ranker, nullptr);
                DoNetwork(ServerAction::Get_Ranking, nullptr);
                if (uiLayer != nullptr) {
                    uiLayer->ServerWait(
                        true, ServerAction::Get_Ranking, [this] { EndServerWaitAction(); },
                        kWaitStyle);
                }
            }
            break;
        case StateResult:
            if (resultPopupPending) {
                resultPopupPending = false;
                if (const Resource::Account* account = Game().resourceData.account.get()) {
                    // A better rank is a smaller number: going from 120 to 95 clears
                    // rankUnchanged, while an equal or larger number keeps it, as does an
                    // unchanged damage total. This must come before CreatePopUp, because the
                    // result popup reads the flag while it opens.
                    if (account->rankingDamage != startDamage && account->ranking < startRanking) {
                        rankUnchanged = false;
                    }
                }
                Game().RemoveAllActiveSkill();
                if (uiLayer != nullptr) {
                    uiLayer->CreatePopUp(WorldBossUILayer::PopupResult);
                }
            }
            break;
    }
}

int WorldBossScene::ReportedDamage(Number total) {
    // Packs unit and mantissa into one integer. If the step were 1000, unit 2 and mantissa 345
    // would give 2345. The cast widens unit before the multiplication, so the product is not
    // computed in int; the sum is then clamped to the range from 0 to INT_MAX.
    long long packed = static_cast<long long>(total.unit) * kReportUnitStep + total.mantissa;
    if (packed > INT_MAX) {
        eng::Log("WorldBossScene -- damage %lld above the int range, sent as %d", packed, INT_MAX);
        return INT_MAX;
    }
    if (packed < 0) {
        return 0;
    }
    return static_cast<int>(packed);
}

void WorldBossScene::EndServerWaitAction() {
    ChangeWorldbossState(StateResult);
}

// ---- taps and combo ----

bool WorldBossScene::IsTapAllowed() const {
    if (tapLimit < 0) {
        return true;
    }
    return comboCount < tapLimit;
}

void WorldBossScene::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (tapsDisabled) {
        return;
    }
    for (size_t i = 0; i < touches.size() && i < static_cast<size_t>(kMaxFingers); ++i) {
        if (boss == nullptr) {
            return;
        }
        // Counted before the limit test, so fingers over the limit count too. UpdateSec sets the
        // count back each second.
        secondTapCount += 1;
        if (secondTapCount > kMaxTapsPerSecond) {
            continue;
        }
        // With extraHitCount at 2, one tap deals up to 3 hits. IsTapAllowed is asked before each
        // hit, so the series stops once comboCount reaches tapLimit.
        for (int hit = 0; hit < 1 + extraHitCount && IsTapAllowed(); ++hit) {
            boss->ClickDamage(touches[i]->getLocation());
        }
    }
}

void WorldBossScene::AddClickCombo() {
    comboCount += 1;
    comboTime = 0.0f;
    if (stats.hasComboStat) {
        stats = Game().CalStatComboWorldboss(comboCount, party);
    }
}

void WorldBossScene::UpdateAutoClickSkill(float) {
    // Auto-taps obey tapLimit and the boss's immunity to taps. They bypass the per-second limit
    // and the extra hits, as they go straight to ClickDamage at a random point.
    if (tapsDisabled || !IsTapAllowed() || boss == nullptr) {
        return;
    }
    Document* doc = Document::getInstance();
    float x = static_cast<float>(doc->Random(520, 760));
    float y = static_cast<float>(doc->Random(260, 500));
    boss->ClickDamage(eng::Vec2(x, y));
}

// ---- units and the boss ----

Resource::Character* WorldBossScene::getWorldbossChar(int slot) const {
    auto it = party.find(slot);
    return it != party.end() ? it->second : nullptr;
}

int WorldBossScene::FindCharacterIndex(const Resource::Character* hero) const {
    for (const auto& [slot, member] : party) {
        // The null test keeps a null hero from matching an empty slot. Slots start at 1, so 0 can
        // mean not found.
        if (member == hero && hero != nullptr) {
            return slot;
        }
    }
    return 0;
}

void WorldBossScene::CreateCharacter() {
    for (int slot = 1; slot <= 5; ++slot) {
        Resource::Character* hero = getWorldbossChar(slot);
        auto it = characters.find(slot);
        if (it != characters.end()) {
            if (it->second->character == hero) {
                continue;
            }
            // The unit leaves the map and its skill effects are ended before removeFromParent,
            // which may free it.
            BattleCharacter* unit = it->second;
            characters.erase(it);
            if (unit->character != nullptr && unit->character->activeSkill != nullptr &&
                unit->character->activeSkill->share != nullptr) {
                SkillEndWithType(unit->character->activeSkill->share->type);
            }
            unit->removeFromParent();
        }
        if (hero == nullptr) {
            continue;
        }
        BattleCharacter* unit = BattleCharacter::create(hero, slot);
        if (unit == nullptr) {
            continue;
        }
        characters[slot] = unit;
        // Slot 1 gets z-order 5 and slot 5 gets 1, so lower slots are drawn in front.
        addChild(unit, 6 - slot);
    }
}

void WorldBossScene::initBackground() {
    if (bossData != nullptr && bossData->backgroundData != nullptr) {
        BaseScene::initBackground(bossData->backgroundData);
    }
}

void WorldBossScene::SpawnMonster() {
    boss = WorldbossMonster::create(bossData, this);
    monster = boss;
    if (boss != nullptr) {
        addChild(boss, kMonsterZ);
    }
}

void WorldBossScene::RemoveMonster(BaseMonster* gone) {
    if (gone == nullptr) {
        return;
    }
    if (gone == monster) {
        // Both pointers name the one boss node and are cleared before it leaves the tree, since
        // removal may free it. Taps, skills and the shield code test boss for null.
        monster = nullptr;
        boss = nullptr;
    }
    gone->removeFromParent();
}

void WorldBossScene::CalStatData() {
    stats = Game().CalStatWorldboss(party, true);
}

// ---- skills ----

void WorldBossScene::Skill(Resource::Character* hero) {
    int slot = FindCharacterIndex(hero);
    if (slot == 0 || !skillReady[slot - 1] || hero->activeSkill == nullptr ||
        hero->activeSkill->share == nullptr) {
        return;
    }
    GameData& gd = Game();
    // A running boost of either kind is used up by this skill.
    auto takeBoost = [this, &gd](int type, float& value) {
        int index = gd.FindRunningSkill(type);
        if (index < 0) {
            return false;
        }
        Resource::ActiveSkill* boost = gd.runningSkills[static_cast<size_t>(index)];
        // Value and owner are copied out before the entry is removed. The owner counts just for
        // entries of kind 1; others end without a SkillEnd call.
        value = boost->value;
        Resource::Character* owner = boost->entryKind == 1 ? boost->owner : nullptr;
        gd.RemoveWorldbossActiveSkill(index);
        if (owner != nullptr) {
            SkillEnd(owner);
        }
        return true;
    };
    float boostPower = 1.0f;
    float boostTime = 1.0f;
    // Both boosts are taken before the new skill is registered below, so a skill that is itself a
    // boost does not spend itself.
    bool powerBoost = takeBoost(kPowerBoostType, boostPower);
    bool timeBoost = takeBoost(kTimeBoostType, boostTime);

    const Share::ActiveSkill* skill = hero->activeSkill->share;
    float power = hero->activeSkill->value;
    int type = skill->type;
    // The type decides where the power boost goes. The first list keeps it in the hero's
    // skillValueMulti, while types 0, 13 and 15 multiply it into power together with the skill
    // percent. That percent applies without a boost too, as boostPower is then 1.
    if (OneOf(type, {2, 3, 4, 7, 9, 10, 11, 17})) {
        if (powerBoost) {
            hero->skillValueMulti = boostPower;
        }
    } else if (OneOf(type, {0, 13, 15})) {
        float skillPercent = hero->raidStats != nullptr ? hero->raidStats->skillPercent : 0.0f;
        power = power * boostPower * Document::PercentIntToFloat(skillPercent);
    } else if (type == kAutoTapType && powerBoost) {
        // For auto-tap, power is the time between taps, so a boost divides it: 0.5 seconds with a
        // boost of 2 becomes 0.25, twice as many taps.
        power /= boostPower;
    }
    if (timeBoost && OneOf(type, {1, 2, 3, 4, 7, 9, 10, 11, 15, 17})) {
        hero->skillTimeMulti = boostTime;
    }

    float delay = hero->share != nullptr ? hero->share->ActiveDelay : 0.0f;
    // The effect lands after ActiveDelay, but the slot is spent right away below, so a second tap
    // in between does nothing. power is captured by value with the boost already worked in.
    runAction(eng::Sequence::create(
        {eng::Delay::create(delay), eng::CallFunction::create([this, skill, power, hero] {
             SkillApply(skill, power, hero);
         })}));
    skillReady[slot - 1] = false;
    PlayBackgroundAction(kBackgroundSkillStart);
    gd.AddWorldbossActiveSkill(hero, party, stats);
    auto unit = characters.find(slot);
    if (unit != characters.end()) {
        unit->second->ActiveSkill();
    }
}

void WorldBossScene::SkillApply(const Share::ActiveSkill* skill, float power,
                                Resource::Character* hero) {
    // Read when the skill lands and not when it was tapped, so raidDps is the value current at
    // that moment. Without a hero or raid stats the damage is 0.
    Number damage =
        hero != nullptr && hero->raidStats != nullptr ? hero->raidStats->raidDps : Number(0);
    Skill(skill, power, damage);
}

void WorldBossScene::Skill(const Share::ActiveSkill* skill, float power, Number damage) {
    if (skill == nullptr) {
        return;
    }
    switch (skill->type) {
        case kAutoTapType:
            // One schedule and one effect for all running auto-tap skills,
            // started by whichever lands while none runs.
            if (!autoTapScheduled_) {
                autoTapScheduled_ = true;
                schedule([this](float dt) { UpdateAutoClickSkill(dt); }, power, kAutoTapKey);
                AnimationObject* effect = AnimationObject::createWithIndex(kAutoTapEffect);
                if (effect != nullptr) {
                    effect->setPosition(
                        Document::getInstance()->getDataPointValue(4, "World_Monster"));
                    addChild(effect, kEffectZ, kAutoTapEffectTag);
                }
            }
            break;
        case kExtraHitType:
            extraHitCount = rules::TruncInt(power);
            break;
        case kDamageType: {
            Number d = IsShieldUp() ? Number(0) : damage * power;
            if (boss != nullptr) {
                boss->Damage(d);
            }
            break;
        }
        default:
            break;
    }
}

void WorldBossScene::SkillEndWithType(int type) {
    // The shared schedule stops when no auto-tap skill is left in the running list, so an ended
    // entry must be out of that list before this call.
    if (type == kAutoTapType && Game().FindRunningSkill(kAutoTapType) < 0 && autoTapScheduled_) {
        autoTapScheduled_ = false;
        unschedule(kAutoTapKey);
        removeChildByTag(kAutoTapEffectTag);
    } else if (type == kExtraHitType) {
        extraHitCount = 0;
    }
    CalStatData();
}

void WorldBossScene::UpdateSkillTime(float dt) {
    GameData& gd = Game();
    // Walks a copy, because ending a skill takes its entry out of the original list. The loop
    // stops after one expiry.
    std::vector<Resource::ActiveSkill*> running = gd.runningSkills;
    for (Resource::ActiveSkill* skill : running) {
        skill->duration -= dt;
        if (skill->duration > 0.0f) {
            continue;
        }
        int type = skill->share != nullptr ? skill->share->type : -1;
        Resource::Character* owner = skill->entryKind == 1 ? skill->owner : nullptr;
        auto at = std::find(gd.runningSkills.begin(), gd.runningSkills.end(), skill);
        if (owner != nullptr) {
            SkillEnd(owner);
        }
        if (at != gd.runningSkills.end()) {
            gd.RemoveWorldbossActiveSkill(static_cast<int>(at - gd.runningSkills.begin()));
        }
        SkillEndWithType(type);
        break;
    }
}

// ---- shields ----

void WorldBossScene::initSheildTime() {
    // Prepares the next shield: full touches, no time up, and shieldCount moved on to its number,
    // 1 for the first. shieldClock is left alone, since the rise times count from the start of the
    // fight.
    shieldState = SheildWaiting;
    shieldTouches = Game().levelData.worldboss_sheild;
    shieldUpTime = 0.0f;
    shieldCount += 1;
}

void WorldBossScene::CreateSheild() {
    if (uiLayer != nullptr && uiLayer->worldbossUI != nullptr) {
        uiLayer->worldbossUI->CreateSheild();
    }
}

void WorldBossScene::CloseSheild() {
    if (uiLayer != nullptr && uiLayer->worldbossUI != nullptr) {
        uiLayer->worldbossUI->CloseSheild();
    }
    initSheildTime();
}

void WorldBossScene::PlayShieldAni() {
    // Tells rising from breaking by shieldState, so initSheildAni must call this before it moves
    // the state on.
    bool rising = shieldState == SheildWarningDue;
    if (boss != nullptr) {
        boss->ChangeState(rising ? BaseMonster::State::ShieldStart
                                 : BaseMonster::State::ShieldBreak);
    }
    if (uiLayer != nullptr && uiLayer->worldbossUI != nullptr) {
        uiLayer->worldbossUI->PlayShieldEffect(rising ? 1006 : 1009, nullptr);
    }
}

void WorldBossScene::initSheildAni() {
    Document* doc = Document::getInstance();
    // Carries out what UpdateSheild decided on the tick before. The due, broken and timed-out
    // states are left at once, so their effects run a single time. A broken shield adds its
    // animation and sound, then shares the steps of one that timed out.
    switch (shieldState) {
        case SheildWarningDue:
            PlayShieldAni();
            doc->PlayEffect(kShieldStartSound);
            shieldState = SheildWarningRunning;
            break;
        case SheildRiseDue:
            CreateSheild();
            damageTextsOn = false;
            shieldState = SheildUp;
            break;
        case SheildBroken:
            PlayShieldAni();
            doc->PlayEffect(kShieldBreakSound);
            [[fallthrough]];
        case SheildTimedOut:
            damageTextsOn = true;
            // shieldCount already names the next shield here. If kShieldCount were 3, it would be
            // 4 after the third shield, and the cycle would end.
            shieldState = shieldCount > kShieldCount ? SheildNoMore : SheildWaiting;
            break;
        default:
            break;
    }
}

void WorldBossScene::UpdateSheild(float dt) {
    if (shieldState == SheildNoMore) {
        return;
    }
    initSheildAni();
    if (shieldState == SheildUp) {
        shieldUpTime += dt;
    }
    shieldClock += dt;
    // After the last shield there is no rise time left to read.
    if (shieldCount >= 1 && shieldCount <= kShieldCount) {
        float rise = shieldTimes[shieldCount - 1];
        // For a rise time of 20 and a lead of 3, the warning would come due at 17 and the shield
        // at 20, each acted on at the next tick.
        if (shieldState == SheildWarningRunning && shieldClock >= rise) {
            shieldState = SheildRiseDue;
        } else if (shieldState == SheildWaiting && shieldClock >= rise - kShieldWarningLead) {
            shieldState = SheildWarningDue;
        }
    }
    if (shieldState == SheildUp) {
        if (shieldUpTime < kShieldSeconds) {
            if (shieldTouches <= 0) {
                CloseSheild();
                // CloseSheild sets the state to waiting through initSheildTime, so this has to
                // come after it, or the broken step would be skipped.
                shieldState = SheildBroken;
            }
        } else {
            CloseSheild();
            shieldState = SheildTimedOut;
        }
    }
}

// ---- server ----

void WorldBossScene::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    Network::getInstance()->AddQueue(
        action, std::move(payload),
        [](HttpResultData result) {
            // The scene is looked up when the reply arrives instead of being captured, so a reply
            // that comes after the raid has been left is dropped.
            if (WorldBossScene* scene = Document::getInstance()->getWorldbossScene()) {
                scene->NetworkEndCallback(std::move(result));
            }
        },
        SceneType::Worldboss);
}

void WorldBossScene::NetworkEndCallback(HttpResultData result) {
    // A failed request reconnects with code 0, a refused one with the server's own code. A good
    // reply ends the wait for its action.
    if (result.errorText.has_value()) {
        ChangeReconnectScene(0);
        return;
    }
    if (result.resultCode != 0) {
        ChangeReconnectScene(result.resultCode);
        return;
    }
    if (uiLayer != nullptr) {
        uiLayer->ServerWait(false, result.action, nullptr, kWaitStyle);
    }
}

void WorldBossScene::ReplaceSceneBattle(int) {
    ExitScene();
    GameData& gd = Game();
    gd.CalStatCharacter(party);
    gd.CalStat();
    Document::getInstance()->ReplaceSceneBattle();
}
