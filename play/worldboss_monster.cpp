/*
 * Builds the raid boss's figure and turns taps, skill hits and hero damage per second into totals
 * on the raid scene. ClickDamage settles a tap as a shield hit, a critical or a plain hit, while
 * DpsDamage gathers time until there is a step worth passing to SaveDamage. The hero numbers from
 * ShowDamageTextDelay are display only and add nothing to the totals. Movements start in
 * ChangeState, and AnimationEventCallback leads back to Idle when one ends. The scene and the boss
 * record are used unchecked after init, so init must have succeeded first.
 */
#include "play/worldboss_monster.h"

#include "app/document.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/actions.h"
#include "engine/bitmap_font.h"
#include "play/animation_object.h"
#include "play/world_boss_scene.h"

namespace {

constexpr const char* kBossPosition = "Worldboss_Monster";
constexpr const char* kDamageFontPosition = "Worldboss_Damage_Font";
constexpr const char* kDamageFont = "UI/font_damage.fnt";

// The looks of the damage numbers: colour, z order and start scale.
struct TextLook {
    eng::Color3B color;
    int z;
    float scale;
};

TextLook LookOf(BaseMonster::DamageTextType style) {
    switch (style) {
        case BaseMonster::DamageTextType::Critical:
        case BaseMonster::DamageTextType::Skill:
            // These two styles are drawn as a burst with scales of its own in ShowDamageText, so
            // only the colour and z order given here take effect.
            return {eng::Color3B(255, 220, 43), 7, 1.0f};
        case BaseMonster::DamageTextType::Hero:
            return {eng::Color3B(255, 142, 40), 6, 0.7f};
        case BaseMonster::DamageTextType::HeroStrong:
            return {eng::Color3B(255, 50, 40), 6, 0.7f};
        case BaseMonster::DamageTextType::Touch:
        // A style without a case of its own gets the look of a plain tap.
        default:
            return {eng::Color3B(255, 142, 40), 6, 1.4f};
    }
}

}  // namespace

WorldbossMonster* WorldbossMonster::create(const Share::WorldBossBoss* boss,
                                           WorldBossScene* owner) {
    auto* monster = new WorldbossMonster();
    if (!monster->init(boss, owner)) {
        // A failed init drops the only reference, which frees the object. On success the
        // autorelease pool holds it, so the caller has to add it to a parent or retain it to keep
        // it.
        monster->release();
        return nullptr;
    }
    monster->autorelease();
    return monster;
}

bool WorldbossMonster::init(const Share::WorldBossBoss* boss, WorldBossScene* owner) {
    if (boss == nullptr || owner == nullptr) {
        return false;
    }
    bossData = boss;
    worldBossScene = owner;
    // The base class has its own scene pointer; both are set to the same owner so that base code
    // and raid code see one scene.
    scene = owner;
    Document* doc = Document::getInstance();
    setPosition(doc->getDataPointValue(DataTable::Position, kBossPosition));
    setScale(boss->Scale);
    // The armature data has to be registered before initWithName can find it by name. If that
    // still fails, the plain init leaves a figure without that data, and create succeeds all the
    // same.
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(boss->FileName);
    if (!initWithName(Document::getFileNameFromPath(boss->FileName))) {
        eng::Armature::init();
    }
    Document::ChangeBone(this, boss->Bone);
    setAnchorPoint(eng::Vec2(boss->AnchorPoint.x, boss->AnchorPoint.y));
    // Listening starts before the Start movement is played, so its end is heard and brings the
    // boss to Idle.
    ListenToMovements();
    ChangeState(State::Start);
    doc->PlayEffect(boss->monsterIndex == kMechanicBoss ? kMechanicRoar : kOtherRoar);
    return true;
}

// ---- states ----

void WorldbossMonster::ChangeState(State next) {
    switch (next) {
        case State::Start:
        case State::Idle:
        case State::Damaged:
        case State::ShieldBreak:
        case State::ShieldStart:
            playMovement(StateName(next));
            state = next;
            break;
        case State::ClickDamaged:
        case State::Die:
            // The running movement is left to play on. A tap during Start therefore only changes
            // the state, and the end of that movement still leads to Idle.
            state = next;  // no movement of their own
            break;
    }
}

void WorldbossMonster::AnimationEventCallback(eng::Armature*, eng::MovementEventType type,
                                              const std::string&) {
    if (type == eng::MovementEventType::kComplete && state != State::Idle) {
        ChangeState(State::Idle);
    }
}

bool WorldbossMonster::IsCritical() {
    // The chance is in percent, compared with a roll from 0 to 100: a chance of 25 is critical for
    // rolls below 25, and a chance of 0 is never critical.
    return worldBossScene->stats.criticalChance > Document::getInstance()->Random(0.0f, 100.0f);
}

// ---- damage ----

void WorldbossMonster::ClickDamage(const eng::Vec2& point) {
    WorldBossScene* raid = worldBossScene;
    Document* doc = Document::getInstance();
    Number tapDamage = raid->stats.tapDamage;
    // The weak tap damage is chosen before the shield is looked at, so weakPointSeen is set even
    // by a tap that the shield absorbs.
    if (bossData->weakpoint == WeakTaps) {
        tapDamage = raid->stats.tapDamageWeak;
        weakPointSeen = true;
    }
    if (raid->IsShieldUp()) {
        // A shielded tap takes one touch off the shield, counts as a tap and shows a 0, but adds
        // nothing to the damage totals. No critical is rolled for it.
        raid->shieldTouches -= 1;
        doc->PlayEffect(doc->Random(kShieldHitSoundFirst, kShieldHitSoundFirst + 2));
        raid->tapCount += 1;
        CreateEffect(kEffectTap, point);
        ShowDamageText(Number(0), DamageTextType::Touch);
        ChangeState(State::ClickDamaged);
    } else if (IsCritical()) {
        doc->PlayEffect(kCriticalSound);
        // Critical taps are counted here and not in tapCount, so the two counters do not overlap.
        raid->criticalTapCount += 1;
        CreateEffect(kEffectCriticalTap, point);
        Number damage = tapDamage * raid->stats.criticalMulti;
        ShowDamageText(damage, DamageTextType::Critical);
        raid->ShowCriticalEffect();
        ChangeState(State::Damaged);
        raid->AddTotalDamage(damage);
        raid->AddTouchDamage(damage);
    } else {
        // The upper bound is not drawn: 17 up to 20 gives 17, 18 or 19.
        doc->PlayEffect(doc->Random(kTapSoundFirst, kTapSoundFirst + 3));
        raid->tapCount += 1;
        CreateEffect(kEffectTap, point);
        ShowDamageText(tapDamage, DamageTextType::Touch);
        ChangeState(State::ClickDamaged);
        raid->AddTotalDamage(tapDamage);
        raid->AddTouchDamage(tapDamage);
    }
    // Reached from all three outcomes, so shielded taps keep the combo going as well.
    raid->AddClickCombo();
}

Number WorldbossMonster::getDpsRate() const {
    const WorldbossStatData& stats = worldBossScene->stats;
    switch (bossData->weakpoint) {
        case WeakNone:
        // A weakness to taps changes nothing for the heroes, so it shares the plain total with a
        // boss that has no weak point.
        case WeakTaps:
            return stats.totalDps;
        case WeakAtkType0:
            return stats.dpsWeak0;
        case WeakAtkType1:
            return stats.dpsWeak1;
        case WeakClass0:
            return stats.dpsClass0;
        case WeakClass3:
            return stats.dpsClass3;
        case WeakClass1:
            return stats.dpsClass1;
        case WeakClass2:
            return stats.dpsClass2;
        case WeakType1:
            return stats.dpsClass4;
        default:
            // An unknown weak point gives a rate of 0, with which DpsDamage has nothing to save.
            return Number(0);
    }
}

void WorldbossMonster::DpsDamage(float dt) {
    pendingSeconds += dt;
    Number rate = getDpsRate();
    // The damage is worked out afresh from all the time gathered so far and cut to a whole number.
    // With a mantissa of 5 in the unit of Number(1), 0.25 seconds gives 1.25, cut to 1, which
    // waits; 0.5 seconds gives 2.5, cut to 2, which is saved.
    Number d(rules::TruncInt(static_cast<double>(rate.mantissa) * pendingSeconds), rate.unit);
    if (d > Number(1)) {
        SaveDamage(d);
    }
}

void WorldbossMonster::SaveDamage(Number d) {
    worldBossScene->AddTotalDamage(d);
    worldBossScene->AddDpsDamage(d);
    // The gathered time is now paid out. Without this reset the next DpsDamage call would count
    // the same seconds again.
    pendingSeconds = 0.0f;
}

void WorldbossMonster::Damage(Number n) {
    if (state == State::Die) {
        return;
    }
    worldBossScene->AddTotalDamage(n);
    // Skill hits go into the hero damage total, not into the touch damage.
    worldBossScene->AddDpsDamage(n);
    ShowDamageText(n, DamageTextType::Skill);
}

// ---- looks ----

bool WorldbossMonster::HasAdvantage(const Resource::Character* hero) const {
    if (hero == nullptr) {
        return false;
    }
    // The -1 matches none of the class or type cases, so a hero without a shared record can only
    // have the advantage through its atkType.
    int heroClass = hero->share != nullptr ? hero->share->class_ : -1;
    int heroType = hero->share != nullptr ? hero->share->type : -1;
    switch (bossData->weakpoint) {
        case WeakAtkType0:
            return hero->atkType == 0;
        case WeakAtkType1:
            return hero->atkType == 1;
        case WeakClass0:
            return heroClass == 0;
        case WeakClass3:
            return heroClass == 3;
        case WeakClass1:
            return heroClass == 1;
        case WeakClass2:
            return heroClass == 2;
        case WeakType1:
            return heroType == 1;
        default:
            return false;
    }
}

void WorldbossMonster::ShowDamageTextDelay(Resource::Character* hero, float delay) {
    if (hero == nullptr) {
        return;
    }
    Number value = hero->raidStats != nullptr ? hero->raidStats->raidDps : Number(0);
    DamageTextType style = DamageTextType::Hero;
    if (HasAdvantage(hero)) {
        // The value is fixed now, not when the delay ends. With a raidDps of 100 and a weakMulti
        // of 1.5 the number shown is 150, in the stronger style.
        value *= worldBossScene->stats.weakMulti;
        style = DamageTextType::HeroStrong;
    }
    // A SoundHit of 4 plays sound 104; a hero without a shared record plays 100.
    int sound = (hero->share != nullptr ? hero->share->SoundHit : 0) + kHeroHitSoundBase;
    runAction(eng::Sequence::create(
        {eng::Delay::create(delay), eng::CallFunction::create([this, value, style, sound] {
             ShowDamageText(value, style);
             Document::getInstance()->PlayEffect(sound);
         })}));
}

void WorldbossMonster::ShowDamageText(Number value, DamageTextType style) {
    // The battle monster's looks, at the raid's own place, and only while
    // the raid shows numbers.
    if (!worldBossScene->damageTextsOn) {
        return;
    }
    TextLook look = LookOf(style);
    eng::BitmapFontLabel* label = eng::BitmapFontLabel::create(kDamageFont, value.getString());
    if (label == nullptr) {
        return;
    }
    label->setColor(look.color);
    label->setPosition(
        Document::getInstance()->getDataPointValue(DataTable::Position, kDamageFontPosition));
    const bool burst = style == DamageTextType::Critical || style == DamageTextType::Skill;
    if (burst) {
        // Starts very wide with no height, snaps through a flat and a tall shape, and settles at
        // double size after 0.35 seconds. It then holds for 0.5 and fades while rising for 0.5, so
        // it is gone after 1.35 seconds.
        label->setScaleX(10.0f);
        label->setScaleY(0.0f);
        label->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, 5.0f, 0.04f), eng::ScaleTo::create(0.1f, 1.0f, 4.0f),
             eng::ScaleTo::create(0.1f, 2.0f, 2.0f), eng::Delay::create(0.5f),
             eng::Spawn::create(
                 {eng::EaseQuarticIn::create(eng::FadeOut::create(0.5f)),
                  eng::EaseQuarticIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0.0f, 100.0f)))}),
             eng::RemoveSelf::create()}));
    } else {
        label->setScale(look.scale);
        label->runAction(eng::Sequence::create(
            {eng::Spawn::create(
                 {eng::EaseQuarticIn::create(eng::FadeOut::create(0.35f)),
                  eng::EaseQuarticIn::create(eng::MoveBy::create(0.35f, eng::Vec2(0.0f, 100.0f)))}),
             eng::RemoveSelf::create()}));
    }
    // The label belongs to the scene and not to the boss, so the boss's scale does not touch it,
    // and the action's last step removes it.
    worldBossScene->addChild(label, look.z);
}

void WorldbossMonster::CreateEffect(int index, int slot) {
    // As the base's bone effect, facing one way only.
    eng::Bone* bone = getBone("Effect" + std::to_string(EffectBoneNumber(slot)));
    if (bone == nullptr) {
        Document::ShowMessage("%s -- Bone Not Added",
                              ("Effect" + std::to_string(EffectBoneNumber(slot))).c_str());
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(index);
    if (effect == nullptr) {
        return;
    }
    // The bone's position is relative to the boss, while the effect becomes a child of the scene,
    // so the boss's own position is added.
    effect->setPosition(bone->getPosition() + getPosition());
    worldBossScene->addChild(effect, BaseScene::kEffectZOrder);
}
