/*
 * Runs one main-battle monster from spawn to death. init fixes its design, stage and hit points;
 * taps lower hp directly, while DpsDamage gathers frame time and sets the rate at which hp drains.
 * Both paths test getHP() and end in Die, which a latch lets through once. Die pays the drop or
 * opens the goblin popup, books the next spawn on the scene and reports the kill, and that report
 * may change the stage. Rewards come from CreateCoin, which for a goblin runs once per tap and
 * gathers its totals in goblinReward.
 */
#include "play/battle_monster.h"

#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/armature.h"
#include "engine/bitmap_font.h"
#include "play/animation_object.h"
#include "play/battle_scene.h"

namespace {

GameData* gd() {
    return GameData::getInstance();
}

Document* doc() {
    return Document::getInstance();
}

// Sounds of the battle monster.
constexpr int kSoundGoblin = 30;
constexpr int kSoundBoss = 23;
constexpr int kSoundCritical = 20;
constexpr int kSoundTapFirst = 17;  // 17, 18 or 19
constexpr int kSoundTapCount = 3;
constexpr int kSoundDrop = 31;
// Z orders: the boss auras inside the monster, damage texts in the scene.
constexpr int kZBossFront = 100;
constexpr int kZBossBack = -1;
constexpr int kZDamageText = 6;
constexpr int kZDamageTextStrong = 7;
constexpr int kZLuckyEffect = 50;
// Coin counts of a drop.
constexpr int kNormalCoinsMin = 3;
constexpr int kNormalCoinsMax = 6;  // excluded
constexpr int kTreasureCoinsMin = 15;
constexpr int kTreasureCoinsMax = 20;  // excluded
// Goblin draws are per mille.
constexpr int kPerMille = 1000;
// Draws before a goblin's stone gives up on the random pick and takes the
// first stone that qualifies (a design with a single qualifying entry among
// many would otherwise stall a frame).
constexpr int kMaxStoneDraws = 1000;

// Seconds between a death and the next spawn. BattleScene::ProgressBackground reads the same table
// key, so a changed value shifts the gold earned while away too.
float SpawnInterval() {
    return static_cast<float>(
        doc()->getDataDoubleValue(DataTable::Level, "Monster_Spawn_Interval"));
}

}  // namespace

// Two-step creation: when init fails, release() drops the reference that new gave; on success
// autorelease() hands it on, so the caller must add the node to a parent or retain it.
BattleMonster* BattleMonster::create(const Share::Monster* monster, BattleScene* scene) {
    auto* node = new BattleMonster();
    if (!node->init(monster, scene)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool BattleMonster::isGoblin() const {
    return data != nullptr && data->type == kTypeGoblin;
}

bool BattleMonster::init(const Share::Monster* monster, BattleScene* owner) {
    if (monster == nullptr || owner == nullptr) {
        return false;
    }
    data = monster;
    scene = owner;
    battleScene = owner;
    // Taken once at spawn. Drops, percentage damage and the kill report use this stage, even if
    // the current stage has changed since.
    stage = gd()->getCurrentStage();

    if (monster->type == kTypeNormal || monster->type == kTypeTreasure) {
        // Without a stage the monster starts at zero, so the first DpsDamage finds it dead.
        // CreateCoin then returns early and drops nothing.
        hp = stage != nullptr ? stage->hp : Number(0);
    } else if (monster->type == kTypeGoblin) {
        hp = Number(kGoblinHp);
        doc()->PlayEffect(kSoundGoblin);
    }

    setPosition(doc()->getDataPointValue(DataTable::Position, "Battle_Monster"));
    setScale(monster->Scale);
    // The armature file has to be registered before initWithName looks the armature up by the
    // file's bare name.
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(monster->FileName);
    // A missing armature is reported, but init goes on: the monster still takes part in the
    // battle, and create does not return null for it.
    if (!initWithName(Document::getFileNameFromPath(monster->FileName))) {
        Document::ShowMessage("%s -- Armature Not Found", monster->FileName.c_str());
    }
    Document::ChangeBone(this, monster->Bone);
    ListenToMovements();
    ChangeState(State::Start);

    if (stage != nullptr && stage->is_boss) {
        // Scales the hit points set above, so it must come after them. The factor is 2 minus the
        // converted percentage: a converted value of 1.0 leaves hp as it is, 1.1 gives 0.9 times
        // the hit points, and 0.9 gives 1.1 times.
        hp *= 2.0f - Document::PercentIntToFloat(gd()->statData.monsterHpPercent);
        if (AnimationObject* front = AnimationObject::createWithIndex(kBossFrontEffect)) {
            addChild(front, kZBossFront);
        }
        if (AnimationObject* back = AnimationObject::createWithIndex(kBossBackEffect)) {
            addChild(back, kZBossBack);
        }
        doc()->PlayEffect(kSoundBoss);
    }
    return true;
}

// ---- damage ----

void BattleMonster::ClickDamage(const eng::Vec2& point) {
    // One hit of a tap; the scene may call this several times per finger. A refused hit returns
    // before the tap counters and the combo, so it counts for neither.
    if (!IsClickDamageAble()) {
        return;
    }
    // A goblin's tap leaves hp alone and draws a reward through CreateCoin. It also skips the
    // critical roll and the tap counters, but still reaches the combo at the end.
    if (data->type == kTypeGoblin) {
        CreateEffect(kEffectTap, point);
        CreateCoin();
    } else if (data->type == kTypeNormal || data->type == kTypeTreasure) {
        const StatData& stats = gd()->statData;
        Number damage = stats.tapDamage;
        if (IsCritical()) {
            doc()->PlayEffect(kSoundCritical);
            // The scene's two counters are separate: a critical hit raises this one and not
            // tapCount. UpdateSec reads and clears both once a second.
            ++battleScene->criticalTapCount;
            gd()->AddClick(true);
            CreateEffect(kEffectCriticalTap, point);
            damage = stats.tapDamage * stats.criticalMulti;
            ShowDamageText(damage, DamageTextType::Critical);
            battleScene->ShowCriticalEffect();
        } else {
            // Random leaves out its upper bound, so this picks sound 17, 18 or 19.
            doc()->PlayEffect(kSoundTapFirst + doc()->Random(0, kSoundTapCount));
            ++battleScene->tapCount;
            gd()->AddClick(false);
            CreateEffect(kEffectTap, point);
            ShowDamageText(damage, DamageTextType::Touch);
        }
        hp -= damage;
        // Tap gold is a percentage of the stage's drop: a tapGoldMulti of 50 gives half of
        // drop_money in a single coin, whether or not this hit kills.
        if (stats.tapGoldMulti > 0.0f && stage != nullptr) {
            // The base class must be named here, because this class's own CreateCoin() hides the
            // three-argument overload. The argument-less one would pay the full death drop.
            BaseMonster::CreateCoin(kCoinGold, stage->drop_money * (stats.tapGoldMulti / 100.0f),
                                    1);
        }
    }
    if (getHP() <= Number(0)) {
        // Die sets its own state, so the damaged state is entered just when the monster survives;
        // setting it after Die would overwrite the dying state.
        Die();
    } else {
        ChangeState(State::ClickDamaged);
    }
    // Runs after a killing hit too, so the last tap also extends the combo.
    battleScene->AddClickCombo();
}

void BattleMonster::DpsDamage(float dt) {
    if (dead_) {
        return;
    }
    // Time is gathered rather than subtracted from hp each frame. The death test follows at once,
    // so a monster that drains to zero dies here without a tap.
    pendingSeconds += dt;
    if (getHP() <= Number(0)) {
        Die();
        return;
    }
    const StatData& stats = gd()->statData;
    Number rate(0);
    if (data->type == kTypeNormal || data->type == kTypeTreasure) {
        // The weak point picks which party total applies: 0 the whole dps, 1 dpsWeak0, 2 dpsWeak1.
        // Another value leaves the rate at zero, so the party does it no damage.
        switch (data->weak_point) {
            case 0:
                rate = stats.totalDps;
                break;
            case 1:
                rate = stats.dpsWeak0;
                break;
            case 2:
                rate = stats.dpsWeak1;
                break;
            default:
                break;
        }
    } else if (data->type == kTypeGoblin) {
        rate = Number(1);  // it leaves after ten seconds
    }
    if (rate != dps) {
        // Must run while dps still holds the old rate. The seconds gathered so far belong to that
        // rate; changing dps first would count them at the new one.
        SaveMonsterHP();
        dps = rate;
    }
}

void BattleMonster::DamagePercent(float percent) {
    if (stage != nullptr) {
        // The percentage is of the stage's full hit points, not of what is left: with a stage hp
        // of 200, 25 percent takes 50 however damaged the monster is.
        Damage(stage->hp * (percent / 100.0f));
    }
}

float BattleMonster::getHpPercent() {
    // A goblin is measured against its own ten hit points, as the stage's hp has no part in its
    // life.
    if (isGoblin()) {
        return static_cast<float>(getHP().getPercent(Number(kGoblinHp)));
    }
    return stage != nullptr ? static_cast<float>(getHP().getPercent(stage->hp)) : 0.0f;
}

// ---- damage numbers ----

void BattleMonster::ShowDamageText(Number value, DamageTextType style) {
    eng::BitmapFontLabel* label = eng::BitmapFontLabel::create(kDamageFont, value.getString());
    if (label == nullptr || battleScene == nullptr) {
        return;
    }
    label->setPosition(doc()->getDataPointValue(DataTable::Position, "Battle_Damage_Font"));
    // Critical and skill hits share the large pop-in: the label starts wide and flat, snaps tall,
    // settles at scale 2, holds for half a second, then rises 100 units while fading. That adds up
    // to 1.35 seconds, against 0.35 for the other styles.
    const bool strong = style == DamageTextType::Critical || style == DamageTextType::Skill;
    if (strong) {
        label->setColor(eng::Color3B(255, 220, 43));
        label->setScaleX(10.0f);
        label->setScaleY(0.0f);
        label->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, 5.0f, 0.04f), eng::ScaleTo::create(0.1f, 1.0f, 4.0f),
             eng::ScaleTo::create(0.1f, 2.0f, 2.0f), eng::Delay::create(0.5f),
             eng::Spawn::create(
                 {eng::EaseQuarticIn::create(eng::FadeOut::create(0.5f)),
                  eng::EaseQuarticIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0.0f, 100.0f)))}),
             eng::RemoveSelf::create()}));
        // The label is a child of the scene, not of the monster, so it plays to its end after the
        // monster is gone; RemoveSelf then takes it out.
        battleScene->addChild(label, kZDamageTextStrong);
        return;
    }
    if (style == DamageTextType::HeroStrong) {
        label->setColor(eng::Color3B(255, 50, 40));
    } else {
        label->setColor(eng::Color3B(255, 142, 40));
    }
    label->setScale(style == DamageTextType::Touch ? 1.4f : 0.7f);
    label->runAction(eng::Sequence::create(
        {eng::Spawn::create(
             {eng::EaseQuarticIn::create(eng::FadeOut::create(0.35f)),
              eng::EaseQuarticIn::create(eng::MoveBy::create(0.35f, eng::Vec2(0.0f, 100.0f)))}),
         eng::RemoveSelf::create()}));
    battleScene->addChild(label, kZDamageText);
}

// ---- drops ----

int BattleMonster::DrawGoblinHeroStone() {
    const std::vector<Resource::Character*>& heroes = gd()->getRCharacters(0);
    auto qualifies = [](const Resource::Character* hero) {
        return hero != nullptr && hero->share != nullptr &&
               hero->share->grade <= kGoblinHeroMaxGrade;
    };
    // Finding one qualifying hero first settles two things: a list with none returns 0 instead of
    // drawing in vain, and the draw below has a non-empty range.
    const Resource::Character* first = nullptr;
    for (const Resource::Character* hero : heroes) {
        if (qualifies(hero)) {
            first = hero;
            break;
        }
    }
    if (first == nullptr) {
        return 0;
    }
    // Draws from the whole list and rejects what does not qualify, which gives each qualifying
    // entry the same chance.
    for (int i = 0; i < kMaxStoneDraws; ++i) {
        const Resource::Character* hero =
            heroes[static_cast<size_t>(doc()->Random(0, static_cast<int>(heroes.size())))];
        if (qualifies(hero)) {
            return hero->share->index;
        }
    }
    return first->share->index;
}

int BattleMonster::DrawGoblinWeaponStone() {
    // The map cannot be indexed by a random number, so its records are first copied as plain
    // pointers into a vector. The records stay owned by shareData.
    std::vector<const Share::Weapon*> weapons;
    for (const auto& entry : gd()->shareData.weapons) {
        weapons.push_back(entry.second.get());
    }
    auto qualifies = [](const Share::Weapon* weapon) {
        return weapon != nullptr && weapon->grade <= kGoblinWeaponMaxGrade;
    };
    const Share::Weapon* first = nullptr;
    for (const Share::Weapon* weapon : weapons) {
        if (qualifies(weapon)) {
            first = weapon;
            break;
        }
    }
    if (first == nullptr) {
        return 0;
    }
    for (int i = 0; i < kMaxStoneDraws; ++i) {
        const Share::Weapon* weapon =
            weapons[static_cast<size_t>(doc()->Random(0, static_cast<int>(weapons.size())))];
        if (qualifies(weapon)) {
            return weapon->index;
        }
    }
    return first->index;
}

void BattleMonster::DrawGoblinReward(int& kind, Number& value) {
    const StatData& stats = gd()->statData;
    const int draw = doc()->Random(0, kPerMille);
    // The three chances are stacked into limits for one draw from 0 to 999. With chances of 50,
    // 200 and 250 the limits are 50, 250 and 500: 0 to 49 gives a gem, 50 to 249 a hero stone, 250
    // to 499 a weapon stone, and the rest gold.
    const int cash = stats.goblinCashChance;
    const int hero = cash + stats.goblinHeroStoneChance;
    const int weapon = hero + stats.goblinWeaponStoneChance;
    if (draw < cash) {
        // On entry value is the gold amount; the other kinds overwrite it with a count or a design
        // index, since the coin reads it by kind.
        value = Number(1);
        ++goblinReward.cashCount;
        auto payload = std::make_unique<HttpPayload>();
        payload->ints = {1};
        battleScene->DoNetwork(ServerAction::Add_Cash, std::move(payload));
        kind = kCoinGem;
        return;
    }
    if (draw < hero) {
        // If no hero qualifies, control drops past the weapon branch to the gold below, so a
        // failed hero draw does not become a weapon stone.
        if (const int index = DrawGoblinHeroStone(); index > 0) {
            value = Number(index);
            ++goblinReward.characterStones[index];
            // Stones are credited locally at once and also sent to the server; the gem branch
            // sends its request without a local credit here.
            gd()->AddCharacterStone(index, 1);
            auto payload = std::make_unique<HttpPayload>();
            payload->ints = {index, 1};
            battleScene->DoNetwork(ServerAction::Add_Character_Stone, std::move(payload));
            kind = kCoinHeroStone;
            return;
        }
    } else if (draw < weapon) {
        if (const int index = DrawGoblinWeaponStone(); index > 0) {
            value = Number(index);
            ++goblinReward.weaponStones[index];
            gd()->AddWeaponStone(index, 1);
            auto payload = std::make_unique<HttpPayload>();
            payload->ints = {index, 1};
            battleScene->DoNetwork(ServerAction::Add_Weapon_Stone, std::move(payload));
            kind = kCoinWeaponStone;
            return;
        }
    }
    // Gold, also when the design holds no stone a goblin may give.
    goblinReward.money += value * Document::PercentIntToFloat(stats.goldPercent);
    kind = kCoinGold;
}

void BattleMonster::CreateCoin() {
    if (stage == nullptr || data == nullptr) {
        return;
    }
    const StatData& stats = gd()->statData;
    Number value = stage->drop_money * data->drop_multi;
    int kind = kCoinGold;
    int count = 1;
    switch (data->type) {
        case kTypeNormal: {
            count = doc()->Random(kNormalCoinsMin, kNormalCoinsMax);
            const int roll = static_cast<int>(doc()->Random(0.0f, 100.0f));
            // The roll is cut to a whole number, so a chance of 5 wins on rolls 0 to 4.
            if (static_cast<float>(roll) < stats.luckyCoinChance) {
                value *= static_cast<float>(stats.luckyCoinMulti);
                if (AnimationObject* lucky = AnimationObject::createWithIndex(kLuckyCoinEffect)) {
                    lucky->setPosition(
                        doc()->getDataPointValue(DataTable::Position, "Battle_Coin"));
                    battleScene->addChild(lucky, kZLuckyEffect);
                }
            }
            break;
        }
        case kTypeTreasure:
            count = doc()->Random(kTreasureCoinsMin, kTreasureCoinsMax);
            value *= Document::PercentIntToFloat(stats.bossGoldPercent);
            break;
        case kTypeGoblin:
            DrawGoblinReward(kind, value);
            break;
        default:
            break;
    }
    // A drop is worth at least 1, so a zero stage drop or multiplier still pays something.
    if (value == Number(0)) {
        value = Number(1);
    }
    doc()->PlayEffect(kSoundDrop);
    BaseMonster::CreateCoin(kind, value, count);
}

// ---- death ----

void BattleMonster::Die() {
    if (dead_) {
        return;
    }
    // Set before anything else, so a further call, from a tap or from DpsDamage, cannot pay a
    // second drop or book a second spawn.
    dead_ = true;
    hp = Number(0);
    pendingSeconds = 0.0f;
    if (data->type == kTypeNormal || data->type == kTypeTreasure) {
        CreateCoin();
    } else if (data->type == kTypeGoblin && battleScene->uiLayer != nullptr) {
        // The popup receives a pointer to this monster's own goblinReward, not a copy made here.
        battleScene->uiLayer->CreatePopupGoblinReward(&goblinReward);
    }
    doc()->PlayEffect(data->KillSound);
    // Must come before owner->MonsterKill(). That call can change the stage, and ChangeMonster
    // leaves a monster alone just when its state is Die; otherwise it would remove this one and
    // spawn another beside the one booked below.
    ChangeState(State::Die);

    BattleScene* owner = battleScene;
    // The wait runs on the scene because this monster may be gone before the interval has passed;
    // the callback likewise captures the scene and not the monster.
    owner->runAction(
        eng::Sequence::create({eng::Delay::create(SpawnInterval()),
                               eng::CallFunction::create([owner] { owner->SpawnMonster(); })}));
    // Books the kill for the stage of the spawn, before the scene's MonsterKill can move the
    // battle to another one.
    gd()->MonsterKill(stage, data);
    owner->MonsterKill();
}
