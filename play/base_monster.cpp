/*
 * Keeps a monster's hit points and animation state, and draws the shared feedback of a fight.
 * Direct damage is written to hp at once, while hero damage stays pending as a rate and a time
 * until getHP or SaveMonsterHP works it out. Movement completions enter through ListenToMovements
 * and lead either back into ChangeState or to the scene, which removes a dead monster. Labels,
 * effects and coins are added to the scene instead of the monster, so they can outlast it.
 */
#include "play/base_monster.h"

#include <climits>
#include <cmath>

#include "app/document.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "core/share_records.h"
#include "engine/actions.h"
#include "engine/bitmap_font.h"
#include "play/animation_object.h"
#include "play/base_scene.h"
#include "play/battle_coin.h"

namespace {

constexpr const char* kWorldCoinPosition = "World_Coin";
// The tap effect's random turn, in whole degrees from -5 to 5.
constexpr int kTurnMin = -5;
// One past the greatest turn, as the upper bound of the integer roll is not reached.
constexpr int kTurnEnd = 6;
// Effect bones from this number on face the other way.
constexpr int kMirroredBone = 3;

// Weak point 1 is weak to attack type 0, weak point 2 to attack type 1.
bool HasAdvantage(int weakPoint, int atkType) {
    // Every other pairing gives no advantage: weak point 1 against attack type 1 is false, and so
    // is weak point 0 against anything.
    return (weakPoint == 2 && atkType == 1) || (weakPoint == 1 && atkType == 0);
}

}  // namespace

// ChangeState hands these strings to playMovement, so each must match a movement name in the
// armature data exactly.
const char* BaseMonster::StateName(State state) {
    switch (state) {
        case State::Start:
            return "Start";
        case State::Idle:
            return "Idle";
        case State::ClickDamaged:
            return "ClickDamaged";
        case State::Damaged:
            return "Damaged";
        case State::ShieldBreak:
            return "ShieldBreak";
        case State::ShieldStart:
            return "ShieldStart";
        case State::Die:
            return "Die";
    }
    return "";
}

int BaseMonster::EffectBoneNumber(int slot) {
    if (slot == 3) {
        return 5;
    }
    if (slot == 5) {
        return 3;
    }
    return slot;
}

// ---- virtual slots with a base behaviour ----

bool BaseMonster::init(const Share::Monster* /*monster*/, BaseScene* /*owner*/) {
    // Stores neither argument, so scene and data stay null unless a subclass sets them; the
    // methods below check for that.
    return true;
}

void BaseMonster::ListenToMovements() {
    setMovementEventCallback(
        [this](eng::Armature* armature, eng::MovementEventType type, const std::string& movement) {
            // Calls the virtual method, so an override in a subclass receives the events.
            AnimationEventCallback(armature, type, movement);
        });
}

void BaseMonster::AnimationEventCallback(eng::Armature* /*armature*/, eng::MovementEventType type,
                                         const std::string& /*movement*/) {
    if (type != eng::MovementEventType::kComplete) {
        return;
    }
    switch (state) {
        case State::Start:
        case State::ClickDamaged:
            ChangeState(State::Idle);
            break;
        case State::Die:
            if (scene != nullptr) {
                // The removal may free this monster, so nothing of it is used afterwards.
                scene->RemoveMonster(this);
            }
            break;
        default:
            break;
    }
}

void BaseMonster::ChangeState(State next) {
    switch (next) {
        case State::Start:
        case State::Idle:
        case State::Die:
            break;
        case State::ClickDamaged:
            // A tap must not replace the Die movement: its completion is what gets the monster
            // removed, and that event would then be lost.
            if (state == State::Die) {
                return;
            }
            break;
        default:
            return;  // the raid boss plays these itself
    }
    playMovement(StateName(next));
    state = next;
}

void BaseMonster::Damage(Number amount) {
    if (state == State::Die || (data != nullptr && data->type == kTypeGoblin)) {
        return;
    }
    // Pending hero damage is not folded in here; getHP subtracts it for the death check. With hp
    // 100, 30 pending and a blow of 80, hp becomes 20 but getHP gives -10, so the monster dies.
    hp -= amount;
    ShowDamageText(amount, DamageTextType::Skill);
    // Numbers order by their unit first, so a blow far past zero would read
    // as above it: the sign of the hit points decides.
    if (getHP().IsMinus()) {
        Die();
    }
}

void BaseMonster::ShowDamageTextDelay(Resource::Character* hero, float delay) {
    if (hero == nullptr) {
        return;
    }
    GameData* gd = GameData::getInstance();
    // The value is taken now and captured by copy, so the delayed text needs no hero pointer and
    // shows the rate at the time of the attack. Hit points are not changed here.
    Number value = hero->dps;
    DamageTextType style = DamageTextType::Hero;
    if (data != nullptr && HasAdvantage(data->weak_point, hero->atkType)) {
        value *= gd->statData.weakMulti;
        style = DamageTextType::HeroStrong;
    }
    // A design value of 4 gives sound 104; a hero without a design record falls back to 100.
    int sound = (hero->share != nullptr ? hero->share->SoundHit : 0) + kHeroHitSoundOffset;
    // Two sequences with equal delays run side by side, so text and sound come together.
    runAction(eng::Spawn::create({
        eng::Sequence::create(
            {eng::Delay::create(delay),
             eng::CallFunction::create([this, value, style] { ShowDamageText(value, style); })}),
        eng::Sequence::create({eng::Delay::create(delay), eng::CallFunction::create([sound] {
                                   Document::getInstance()->PlayEffect(sound);
                               })}),
    }));
}

void BaseMonster::ShowDamageLabel(Number value, DamageTextType style, const eng::Vec2& at) {
    if (scene == nullptr) {
        return;
    }
    eng::BitmapFontLabel* label = eng::BitmapFontLabel::create(kDamageFont, value.getString());
    if (label == nullptr) {
        return;
    }
    label->setPosition(at);
    const bool burst = style == DamageTextType::Critical || style == DamageTextType::Skill;
    if (burst) {
        label->setColor(eng::Color3B(255, 220, 43));
        // Starts ten times as wide and with no height, so nothing shows until the first scale step
        // opens it.
        label->setScaleX(10.0f);
        label->setScaleY(0.0f);
        // Stretches wide, then tall, settles at double size after 0.35 s, holds for 0.5 s and
        // rises while fading for another 0.5 s: 1.35 s in all. The label must remove itself at the
        // end, as nothing else keeps track of it.
        label->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.15f, 5.0f, 0.04f), eng::ScaleTo::create(0.1f, 1.0f, 4.0f),
             eng::ScaleTo::create(0.1f, 2.0f, 2.0f), eng::Delay::create(0.5f),
             eng::Spawn::create(
                 {eng::EaseQuarticIn::create(eng::FadeOut::create(0.5f)),
                  eng::EaseQuarticIn::create(eng::MoveBy::create(0.5f, eng::Vec2(0.0f, 100.0f)))}),
             eng::RemoveSelf::create()}));
        scene->addChild(label, kBurstDamageTextZOrder);
        return;
    }
    if (style == DamageTextType::HeroStrong) {
        label->setColor(eng::Color3B(255, 50, 40));
    } else {
        label->setColor(eng::Color3B(255, 142, 40));
    }
    // Touch and Hero share a colour and are told apart by size alone.
    label->setScale(style == DamageTextType::Touch ? 1.4f : 0.7f);
    label->runAction(eng::Sequence::create(
        {eng::Spawn::create(
             {eng::EaseQuarticIn::create(eng::FadeOut::create(0.35f)),
              eng::EaseQuarticIn::create(eng::MoveBy::create(0.35f, eng::Vec2(0.0f, 100.0f)))}),
         eng::RemoveSelf::create()}));
    scene->addChild(label, kDamageTextZOrder);
}

void BaseMonster::CreateEffect(int index, const eng::Vec2& point) {
    if (scene == nullptr) {
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(index);
    if (effect == nullptr) {
        return;
    }
    // The point comes in world coordinates, while the effect's position is relative to the scene
    // it is added to.
    effect->setPosition(scene->convertToNodeSpace(point));
    effect->setRotation(static_cast<float>(Document::getInstance()->Random(kTurnMin, kTurnEnd)));
    scene->addChild(effect, BaseScene::kEffectZOrder);
}

void BaseMonster::CreateEffect(int index, int slot) {
    if (scene == nullptr) {
        return;
    }
    int number = EffectBoneNumber(slot);
    std::string boneName = "Effect" + std::to_string(number);
    eng::Bone* bone = getBone(boneName);
    if (bone == nullptr) {
        Document::ShowMessage("%s -- Bone Not Added", boneName.c_str());
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(index);
    if (effect == nullptr) {
        return;
    }
    // A bone's position is relative to the monster: a bone at (20, 60) on a monster at (300, 400)
    // puts the effect at (320, 460).
    effect->setPosition(bone->getPosition() + getPosition());
    // Slots 3, 4 and 5 are all mirrored, since swapping 3 and 5 keeps both at or above the limit.
    // The flip is on the effect node; the record's scale sits on its child and is kept.
    if (number >= kMirroredBone) {
        effect->setScaleX(-effect->getScaleX());
    }
    scene->addChild(effect, BaseScene::kEffectZOrder);
}

bool BaseMonster::IsClickDamageAble() {
    // Relies on the order of the enumeration: Start, Idle and ClickDamaged pass, Damaged and
    // everything after it does not. A new state must be placed with this in mind.
    return state < State::Damaged;
}

bool BaseMonster::IsCritical() {
    // A chance of 25 wins on rolls below 25. The comparison is strict, so a chance of 0 cannot win
    // even on a roll of 0.
    return GameData::getInstance()->statData.criticalChance >
           Document::getInstance()->Random(0.0f, 100.0f);
}

// ---- hit points ----

Number BaseMonster::getHP() const {
    // The float product as the rule has it; above the int range it is taken
    // as a 64-bit count of the rate's unit, so a long fight never wraps.
    float product = static_cast<float>(dps.mantissa) * pendingSeconds;
    Number damage;
    // As a float this limit is 2147483648, so any product strictly below it fits an int. A rate of
    // 250 over 1.5 s takes this way and gives 375 in the rate's unit.
    if (std::fabs(product) < 2147483647.0f) {
        damage = Number(rules::TruncInt(product), dps.unit);
    } else {
        // Clamped before the cast, because converting a float outside the 64-bit range is
        // undefined. The limits lie just inside that range, which ends near 9.22e18.
        long long whole = product >= 9.2e18f    ? LLONG_MAX
                          : product <= -9.2e18f ? LLONG_MIN
                                                : static_cast<long long>(product);
        Number scaled;
        scaled = whole;
        // The assignment above gives the count a unit of its own, which comes on top of the rate's
        // unit. The sum is made in 64 bits so that two ints cannot overflow before the clamp.
        long long unit = static_cast<long long>(scaled.unit) + dps.unit;
        damage = Number(scaled.mantissa, rules::ClampInt(unit));
    }
    return hp - damage;
}

void BaseMonster::SaveMonsterHP() {
    // Must come before the reset, since getHP reads pendingSeconds. With hp 1000, a rate of 100
    // and 3 s pending, hp becomes 700 and getHP still answers 700 afterwards.
    hp = getHP();
    pendingSeconds = 0.0f;
}

// ---- drop ----

void BaseMonster::CreateCoin(int kind, Number total, int count) {
    if (scene == nullptr || count <= 0) {
        return;
    }
    Document* doc = Document::getInstance();
    // The count is above zero here, so the division is defined: a total of 100 over 4 coins gives
    // 25 each.
    Number each = total / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        BattleCoin* coin = BattleCoin::create(kind, each);
        if (coin == nullptr) {
            continue;
        }
        // Only the world scene places the coin here, at a point from the data table; in other
        // scenes it keeps the position it was created with.
        if (doc->getCurrentSceneType() == SceneType::World) {
            coin->setPosition(doc->getDataPointValue(DataTable::Position, kWorldCoinPosition));
        }
        scene->AddCoin(coin, i);
    }
}
