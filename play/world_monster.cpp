// The world stage's monster: a list monster or the boss. Taps and hero
// damage use the party's stats; critical taps, tap gold and the lucky roll
// the battle stats. The game's tap counters are not touched in this mode.
#include <string>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/armature.h"
#include "engine/bitmap_font.h"
#include "engine/director.h"
#include "play/animation_object.h"
#include "play/world_scene.h"

namespace {

// Runs one monster from spawn to death. init() binds it to the scene's current stage; taps,
// Damage() and the per-frame DpsDamage() then wear it down, and a negative getHP() sends it to
// Die(). Hero damage is kept as a rate with pending seconds instead of being subtracted each
// frame, so the life checks ask getHP() and do not read hp directly. The dead flag lets Die() act
// once, after which the scene is given either the next spawn or the boss ending.
GameData& Gd() {
    return *GameData::getInstance();
}

Document& Doc() {
    return *Document::getInstance();
}

}  // namespace

WorldMonster* WorldMonster::create(const Share::Monster* monster, WorldScene* scene) {
    auto* m = new WorldMonster();
    if (!m->init(monster, scene)) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool WorldMonster::init(const Share::Monster* monster, WorldScene* owner) {
    if (monster == nullptr || owner == nullptr || owner->stage == nullptr) {
        return false;
    }
    worldScene = owner;
    scene = owner;
    data = monster;
    stage = owner->stage;
    // With a monsterCount of 10, index 9 is still a list monster and index 10 is the boss. This
    // and stage must be set before MaxHP(), which reads both to choose the starting hit points.
    isBoss = owner->monsterIndex >= owner->monsterCount;
    hp = MaxHP();

    setPosition(Doc().getDataPointValue(DataTable::Position, "World_Monster"));
    InitArmature(monster);
    ChangeState(State::Start);
    if (isBoss) {
        addChild(AnimationObject::createWithIndex(kBossFrontEffect), kBossFrontZOrder);
        addChild(AnimationObject::createWithIndex(kBossBackEffect), kBossBackZOrder);
    }
    return true;
}

void WorldMonster::InitArmature(const Share::Monster* monster) {
    eng::Armature::init();
    setScale(monster->Scale);
    eng::ArmatureDataManager& armatures = eng::ArmatureDataManager::Instance();
    // The file has to be registered before the name lookup below can find its armature.
    armatures.addArmatureFileInfo(monster->FileName);
    const std::string name = Document::getFileNameFromPath(monster->FileName);
    // A monster without art still fights: it just shows nothing.
    if (armatures.hasArmatureData(name) && initWithName(name)) {
        Document::ChangeBone(this, monster->Bone);
    }
    ListenToMovements();
}

Number WorldMonster::MaxHP() const {
    if (stage == nullptr) {
        return Number(0);
    }
    return isBoss ? stage->boss_hp : stage->mon_hp;
}

Number WorldMonster::DropMoney() const {
    if (stage == nullptr) {
        return Number(0);
    }
    return isBoss ? stage->boss_drop_money : stage->getMonDropMoney();
}

void WorldMonster::ClickDamage(const eng::Vec2& point) {
    if (!IsClickDamageAble() || worldScene == nullptr) {
        return;
    }
    const StatData& battle = Gd().statData;
    // Only type 0 loses hit points or pays gold on a tap. Other types go straight to the life
    // check, and their taps still count for the combo.
    if (data->type == 0) {
        Number damage;
        if (IsCritical()) {
            worldScene->AddCriClick();
            Doc().PlayEffect(kSoundCritical);
            worldScene->criticalTapCount += 1;
            CreateEffect(kEffectCriticalTap, point);
            // A tapDamage of 50 with a criticalMulti of 3 deals 150.
            damage = worldScene->stats.tapDamage * battle.criticalMulti;
            ShowDamageText(damage, DamageTextType::Critical);
            worldScene->ShowCriticalEffect();
        } else {
            Doc().PlayEffect(kSoundTapFirst + Doc().Random(0, 3));
            worldScene->tapCount += 1;
            CreateEffect(kEffectTap, point);
            damage = worldScene->stats.tapDamage;
            ShowDamageText(damage, DamageTextType::Touch);
        }
        hp -= damage;
        if (battle.tapGoldMulti > 0.0f) {
            // tapGoldMulti is a percentage of the monster's drop: 5 on a drop of 200 pays 10 as
            // one coin. The killing tap pays it too, on top of the coins from Die().
            BaseMonster::CreateCoin(0, DropMoney() * battle.tapGoldMulti / 100.0f, 1);
        }
    }
    if (getHP().IsMinus()) {
        Die();
    } else {
        // Kept in the else branch so the hit reaction cannot replace the death state that Die()
        // has just set.
        ChangeState(State::ClickDamaged);
    }
    worldScene->AddClickCombo();
}

void WorldMonster::DpsDamage(float dt) {
    if (dead || worldScene == nullptr) {
        return;
    }
    // Only time is added here; hp itself is not reduced in this method.
    pendingSeconds += dt;
    if (getHP().IsMinus()) {
        Die();
        return;
    }
    Number rate(0);
    if (data->type == 0) {
        const StatData& s = worldScene->stats;
        // The field names run one behind the value: weak_point 1 reads dpsWeak0 and 2 reads
        // dpsWeak1. Other nonzero values leave the rate at zero, as does a monster type other than
        // 0.
        switch (data->weak_point) {
            case 0:
                rate = s.totalDps;
                break;
            case 1:
                rate = s.dpsWeak0;
                break;
            case 2:
                rate = s.dpsWeak1;
                break;
            default:
                break;
        }
    }
    if (rate != dps) {
        // The pending seconds belong to the old rate, so the hit points are settled before dps
        // changes. In the other order, time already passed would be charged at the new rate.
        SaveMonsterHP();
        dps = rate;
    }
}

void WorldMonster::Damage(Number amount) {
    BaseMonster::Damage(amount);
    // Numbers order by their unit first, so a blow far past zero reads as
    // above it: the sign of the hit points decides.
    if (!dead && state != State::Die && data != nullptr && data->type != kTypeGoblin &&
        getHP().IsMinus()) {
        // Reached only when the base call has not already killed the monster. Goblins are left
        // out, so a negative reading here does not end them.
        Die();
    }
}

void WorldMonster::DamagePercent(float percent) {
    // The share is taken from the full hit points, not the remaining ones: 25 percent of 400 is
    // 100 even when only 50 are left.
    Number d = MaxHP() * percent / 100.0f;
    if (worldScene != nullptr && d > worldScene->bestSkillHit) {
        worldScene->bestSkillHit = d;
    }
    Damage(d);
}

float WorldMonster::getHpPercent() {
    return static_cast<float>(getHP().getPercent(MaxHP()));
}

void WorldMonster::ShowDamageText(Number value, DamageTextType style) {
    if (worldScene == nullptr) {
        return;
    }
    // Showing a number also keeps the best-hit records, so a skill or hero hit that skips this
    // method leaves them unchanged here, apart from DamagePercent(), which records its own.
    if (style == DamageTextType::Skill && value > worldScene->bestSkillHit) {
        worldScene->bestSkillHit = value;
    } else if (style == DamageTextType::Hero && value > worldScene->bestHeroHit) {
        worldScene->bestHeroHit = value;
    }
    ShowDamageLabel(value, style,
                    Doc().getDataPointValue(DataTable::Position, "World_Damage_Font"));
}

void WorldMonster::ShowDamageLabel(Number value, DamageTextType style, const eng::Vec2& at) {
    if (scene == nullptr) {
        return;
    }
    eng::BitmapFontLabel* label = eng::BitmapFontLabel::create(kDamageFont, value.getString());
    label->setPosition(at);
    const bool burst = style == DamageTextType::Critical || style == DamageTextType::Skill;
    switch (style) {
        case DamageTextType::Touch:
            label->setColor(eng::Color3B(255, 142, 40));
            label->setScale(1.4f);
            break;
        case DamageTextType::Hero:
            label->setColor(eng::Color3B(255, 142, 40));
            label->setScale(0.7f);
            break;
        case DamageTextType::HeroStrong:
            label->setColor(eng::Color3B(255, 50, 40));
            label->setScale(0.7f);
            break;
        default:
            label->setColor(eng::Color3B(255, 220, 43));
            // Critical and skill numbers start stretched wide with no height, and the burst
            // sequence below opens them to normal proportions.
            label->setScaleX(10.0f);
            label->setScaleY(0.0f);
            break;
    }
    if (burst) {
        // Three scale steps take 0.35 s, the number holds for 0.5 s, then rises 100 units while
        // fading for 0.5 s: 1.35 s in all. RemoveSelf comes last because it ends the label.
        label->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, 5.0f, 0.04f), eng::ScaleTo::create(0.1f, 1.0f, 4.0f),
             eng::ScaleTo::create(0.1f, 2.0f, 2.0f), eng::Delay::create(0.5f),
             eng::Spawn::create(
                 {eng::EaseRateIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0.0f, 100.0f)), 2.0f),
                  eng::FadeOut::create(0.5f)}),
             eng::RemoveSelf::create()}));
        scene->addChild(label, kBurstTextZOrder);
    } else {
        label->runAction(eng::Sequence::create(
            {eng::Spawn::create({eng::EaseRateIn::create(
                                     eng::MoveBy::create(0.35f, eng::Vec2(0.0f, 100.0f)), 2.0f),
                                 eng::FadeOut::create(0.35f)}),
             eng::RemoveSelf::create()}));
        // The label is a child of the scene, not of the monster, so it does not take on the
        // monster's scale or vanish with it.
        scene->addChild(label, kTextZOrder);
    }
}

void WorldMonster::CreateCoin() {
    Number value = DropMoney() * data->drop_multi;
    int count = 1;
    if (data->type == 0) {
        count = Doc().Random(3, 6);
        const StatData& battle = Gd().statData;
        const int roll = static_cast<int>(Doc().Random(0.0f, 100.0f));
        // The draw is cut to a whole number before the test: a chance of 20 accepts rolls 0 to 19,
        // and a chance of 0 never wins.
        if (static_cast<float>(roll) < battle.luckyCoinChance) {
            value *= static_cast<float>(battle.luckyCoinMulti);
        }
    }
    if (value == Number(0)) {
        // A drop that works out at zero still pays 1.
        value = Number(1);
    }
    BaseMonster::CreateCoin(0, value, count);
}

void WorldMonster::Die() {
    if (dead || worldScene == nullptr) {
        return;
    }
    dead = true;
    // Clearing the pending seconds along with hp leaves no gathered hero damage to count against a
    // dead monster.
    hp = Number(0);
    pendingSeconds = 0.0f;
    if (data->type == 0) {
        CreateCoin();
    }
    Doc().PlayEffect(data->KillSound);
    ChangeState(State::Die);

    WorldScene* owner = worldScene;
    if (isBoss) {
        // A boss slain after the end changes nothing: the stage stays ended.
        if (owner->IsEnded()) {
            // Coins, sound and death state have already been handled by now; only the clock, the
            // slow motion and the end action are skipped.
            return;
        }
        owner->SetLimitTimeSwitch(false);
        eng::Director::Instance().setTimeScale(WorldScene::kBossDeathTimeScale);
        // The wait runs on the scene and captures owner instead of the monster, so it does not
        // depend on the monster staying alive through its death animation.
        owner->runAction(eng::Sequence::create(
            {eng::Delay::create(WorldScene::kBossDeathSeconds),
             eng::CallFunction::create([owner] { owner->UpdateBossEndAction(); })}));
        return;
    }
    const float interval =
        static_cast<float>(Doc().getDataDoubleValue(DataTable::Level, "Monster_Spawn_Interval"));
    // Each list monster's death queues one spawn, which is why Die() must not run twice for the
    // same monster.
    owner->runAction(
        eng::Sequence::create({eng::Delay::create(interval),
                               eng::CallFunction::create([owner] { owner->SpawnMonster(); })}));
    // A boss returns earlier, so only list monsters reach this check. The stats are recalculated
    // only when it reports true.
    if (Gd().CheckSkillMonsterKill()) {
        owner->CalStatData();
    }
}
