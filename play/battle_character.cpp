/*
 * Puts a hero on a play field and drives its figure. init settles slot, place, skins and the buff
 * types that concern the unit, then Update runs once a frame. Movements go through ChangeState,
 * and the movement callback brings the unit back to Idle, the one state in which the attack clock
 * advances. An attack shows its effect and damage text on the target, then rolls the special
 * masteries, which may deal damage and replace the movement. The aura and the buff effect are
 * children the unit also retains, so their pointers stay valid after an effect has removed itself.
 */
#include "play/battle_character.h"

#include "app/document.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "play/animation_object.h"
#include "play/base_monster.h"
#include "play/base_scene.h"
#include "play/world_boss_scene.h"
#include "play/worldboss_monster.h"

namespace {

// Keys into the Position table, one per scene kind; init combines the key with the slot to find
// the unit's place.
constexpr const char* kBattlePosition = "Battle_Character";
constexpr const char* kWorldPosition = "World_Character";
constexpr const char* kRaidPosition = "Worldboss_Character";
constexpr const char* kBuffBone = "BuffEffect";
// Where skill effects on the raid boss land.
constexpr const char* kRaidSkillBone = "SkillEffect";
// The pause between attacks, in tenths of a second from 0.1 to 0.9.
constexpr float kAttackTimeMin = 0.1f;
constexpr float kAttackTimeEnd = 1.0f;
// Special-mastery chances are per mille.
constexpr int kChanceEnd = 1000;

}  // namespace

// A failed init releases the new object at once. On success the reference goes to the autorelease
// pool, so a caller that wants to keep the unit must add it to a parent or retain it.
BattleCharacter* BattleCharacter::create(Resource::Character* hero, int slot) {
    if (hero == nullptr) {
        return nullptr;
    }
    auto* unit = new BattleCharacter();
    if (!unit->init(hero, slot)) {
        unit->release();
        return nullptr;
    }
    unit->autorelease();
    return unit;
}

BattleCharacter::~BattleCharacter() {
    // Hold takes a reference to an eng::Node pointer, which an AnimationObject pointer cannot bind
    // to. The aura therefore goes through a local copy and its field is cleared by hand.
    eng::Node* aura = skillEffect;
    Hold(aura, nullptr);
    skillEffect = nullptr;
    Hold(buffEffect, nullptr);
}

bool BattleCharacter::InRaid() const {
    return Document::getInstance()->getCurrentSceneType() == SceneType::Worldboss;
}

// Create the unit while its play scene is the current one: both the scene pointer and the slot
// rule are read from Document here. If the current scene is not a BaseScene, scene is null and
// Target finds no monster.
bool BattleCharacter::init(Resource::Character* hero, int givenSlot) {
    if (!eng::Armature::init() || hero == nullptr) {
        return false;
    }
    Document* doc = Document::getInstance();
    character = hero;
    scene = dynamic_cast<BaseScene*>(doc->getCurrentScene());
    const Share::Character* design = hero->share;

    // 1. Slot and place by scene kind.
    const char* positionKey = kBattlePosition;
    // The world stage and the raid place the unit in the slot passed in. The main battle ignores
    // givenSlot and uses the hero's own pos.
    switch (doc->getCurrentSceneType()) {
        case SceneType::World:
            slot = givenSlot;
            positionKey = kWorldPosition;
            break;
        case SceneType::Worldboss:
            slot = givenSlot;
            positionKey = kRaidPosition;
            break;
        default:
            slot = hero->pos;
            break;
    }

    // 2. Movements by state.
    movementNames = {{Idle, "Idle"},
                     {Attack, "Attack"},
                     {Skill, "Skill"},
                     {LevelUp, "LevelUp"},
                     {PassiveAttack, "PassiveAttack"}};

    // 3. The figure with its skins.
    if (design != nullptr) {
        eng::ArmatureDataManager& armatures = eng::ArmatureDataManager::Instance();
        std::string name = Document::getFileNameFromPath(design->FileName);
        // A figure that cannot be loaded is reported, but init still succeeds. ChangeState tests
        // hasData for this reason before it plays a movement.
        if (!armatures.addArmatureFileInfo(design->FileName) || !armatures.hasArmatureData(name)) {
            Document::ShowMessage("%s -- Armature Not Loaded", design->FileName.c_str());
        } else {
            initWithName(name);
        }
    }
    ApplyNormalSkins();

    // 4. Events, place and the first movement.
    setMovementEventCallback(
        [this](eng::Armature* armature, eng::MovementEventType type, const std::string& movement) {
            AnimationEventCallback(armature, type, movement);
        });
    setPosition(doc->getDataPointIndexValue(DataTable::Position, positionKey, slot));
    if (design != nullptr) {
        setAnchorPoint(eng::Vec2(design->AnchorPoint.x, design->AnchorPoint.y));
    }
    ChangeState(Idle);

    // 5. The right-hand units face the other way, except in the raid.
    if (!InRaid() && slot > kMirrorSlot) {
        // Slots 3 and up are flipped. Negating the scale keeps the figure's size, so 0.8 becomes
        // -0.8, and facing remembers the flip for LevelUP.
        facing = -1;
        setScaleX(-getScaleX());
    }

    // 6. and 7.
    SetNextAttackRandomTime();
    buffSkillTypes = {kBuffAllType};
    // An atk_type of 0 gives buff types 9 and 10 with effect 989; 1 gives types 9 and 11 with
    // effect 988. With another value, or without a design record, type 9 stands alone and
    // buffEffectIndex stays -1, so no buff effect is shown.
    int atkType = design != nullptr ? design->atk_type : -1;
    if (atkType == 0) {
        buffSkillTypes.push_back(kBuffAtkType0);
        buffEffectIndex = kBuffEffectAtkType0;
    } else if (atkType == 1) {
        buffSkillTypes.push_back(kBuffAtkType1);
        buffEffectIndex = kBuffEffectAtkType1;
    }
    return true;
}

void BattleCharacter::ApplyNormalSkins() {
    if (character == nullptr || character->share == nullptr) {
        return;
    }
    Document::ChangeBone(this, character->share->Bone);
    if (character->weapon != nullptr && character->weapon->share != nullptr) {
        Document::ChangeBone(this, character->weapon->share->Bone);
    }
}

// ---- movements ----

void BattleCharacter::AnimationEventCallback(eng::Armature* /*armature*/,
                                             eng::MovementEventType type,
                                             const std::string& /*movement*/) {
    // The test goes by the unit's state, not by the name of the finished movement. Idle is left
    // out, so a completed Idle movement does not start itself again here.
    if (type == eng::MovementEventType::kComplete && state >= Attack && state <= PassiveAttack) {
        ChangeState(Idle);
    }
}

// An attack may restart a running attack, but it may not cut short Skill, LevelUp or
// PassiveAttack.
bool BattleCharacter::IsAttackAbleState() const {
    return state == Idle || state == Attack;
}

// The result can be null between monsters and can change from frame to frame, so callers fetch it
// anew and test it instead of storing it.
BaseMonster* BattleCharacter::Target() const {
    if (scene == nullptr) {
        return nullptr;
    }
    if (InRaid()) {
        auto* raid = dynamic_cast<WorldBossScene*>(scene);
        return raid != nullptr ? raid->boss : nullptr;
    }
    return scene->monster;
}

// Attack is the one known state that can be refused, and the check comes before the target is
// touched, so a refused attack shows no effect or text. Unknown values return before the cast,
// which keeps state within the keys of movementNames.
void BattleCharacter::ChangeState(int next) {
    switch (next) {
        case Attack: {
            if (!IsAttackAbleState()) {
                return;
            }
            BaseMonster* target = Target();
            const Share::Character* design = character->share;
            if (target != nullptr && design != nullptr) {
                target->CreateEffect(design->AttackEffect, slot);
                // The damage text waits for the delay of the attack effect; without an effect
                // record the delay is 0.
                const Share::AnimationObject* effect =
                    GameData::getInstance()->getAnimationObjData(design->AttackEffect);
                target->ShowDamageTextDelay(character, effect != nullptr ? effect->delay : 0.0f);
            }
            break;
        }
        case Idle:
        case Skill:
        case LevelUp:
        case PassiveAttack:
            break;
        default:
            return;
    }
    state = static_cast<State>(next);
    if (hasData()) {
        playMovement(movementNames[next]);
    }
}

// ---- attack loop ----

void BattleCharacter::Update(float dt) {
    // Time spent in other movements does not count towards the next attack. The clock restarts at
    // 0 and drops the excess: with nextAttackTime 0.3 and a clock that reaches 0.34, the 0.04 is
    // lost.
    if (state == Idle) {
        attackTime += dt;
        if (attackTime >= nextAttackTime) {
            attackTime = 0.0f;
            ChangeState(Attack);
            SetNextAttackRandomTime();
            // Must follow ChangeState(Attack). A fired mastery sets PassiveAttack, from which
            // Attack would be refused; in this order the passive movement replaces the attack just
            // begun.
            CheckSpecialMastery();
        }
    }
    UpdateFindRunningSkill();
}

void BattleCharacter::SetNextAttackRandomTime() {
    nextAttackTime = Document::getInstance()->Random(kAttackTimeMin, kAttackTimeEnd);
}

void BattleCharacter::CheckSpecialMastery() {
    if (character == nullptr) {
        return;
    }
    // In the raid the hero's raid figures give the chances.
    auto* raid = InRaid() ? dynamic_cast<WorldBossScene*>(scene) : nullptr;
    const Resource::RaidStats* raidStats = character->raidStats.get();
    // Without the raid scene or the hero's raid figures nothing is rolled, instead of falling back
    // to the battle figures. From here on a non-null raid means the unit is in the raid.
    if (InRaid() && (raid == nullptr || raidStats == nullptr)) {
        return;
    }
    Document* doc = Document::getInstance();
    Resource::Mastery* fired = nullptr;
    // List order matters: the first mastery whose roll passes ends the loop, so an attack fires at
    // most one. With chances of 100 and 200 per mille in that order, the second is rolled only
    // after the first fails and fires in 0.9 * 0.2 = 18 percent of attacks.
    for (Resource::Mastery* mastery : character->masteries) {
        if (mastery == nullptr || mastery->share == nullptr || mastery->lv <= 0) {
            continue;
        }
        int type = mastery->share->type;
        if (type != kMasteryDpsAttack && type != kMasteryTapAttack) {
            continue;
        }
        int chance = mastery->value.getFullInt();
        if (raid != nullptr) {
            chance =
                type == kMasteryDpsAttack ? raidStats->mastery16Value : raidStats->mastery17Value;
        }
        // The comparison is strict: a chance of 50 passes on rolls 0 to 49, and a chance of 0
        // cannot pass.
        if (doc->Random(0, kChanceEnd) < chance) {
            fired = mastery;
            break;
        }
    }
    if (fired == nullptr) {
        return;
    }
    passiveMastery = fired;
    GameData* gd = GameData::getInstance();
    BaseMonster* target = Target();
    if (raid != nullptr) {
        // Nothing reaches the boss through its shield.
        if (raid->boss != nullptr && !raid->IsShieldUp()) {
            // Type 16 scales the hero's raidDps and type 17 the raid's tap damage, each by its own
            // multiplier. A raidDps of 40 with a multiplier of 5 hits the boss for 200.
            Number damage = fired->share->type == kMasteryDpsAttack
                                ? raidStats->raidDps * Number(gd->levelData.special_dps_multi)
                                : raid->stats.tapDamage * Number(gd->levelData.special_clk_multi);
            raid->boss->Damage(damage);
        }
    } else if (target != nullptr &&
               (target->data == nullptr || target->data->type != BaseMonster::kTypeGoblin)) {
        // Goblins are spared this damage. A target without a data record cannot be recognised as
        // one and is hit like other monsters.
        Number damage = fired->share->type == kMasteryDpsAttack
                            ? character->dps * Number(gd->levelData.special_dps_multi)
                            : gd->statData.tapDamage * Number(gd->levelData.special_clk_multi);
        target->Damage(damage);
    }
    // Sound, effects and movement follow as soon as a mastery has fired, even when the shield, a
    // goblin or an empty field kept the damage away.
    const Share::Character* design = character->share;
    if (design != nullptr) {
        doc->PlayEffect(design->SoundSPhit + kSpecialSoundOffset);
        PlayEffect(design->spEffect);
    }
    ChangeState(PassiveAttack);
}

// ---- effects ----

void BattleCharacter::PlayEffect(const std::vector<Share::EffectPos>& list) {
    // An entry that cannot be placed is skipped and the rest still play. Effects on the hero are
    // its children and move with it; those on a monster belong to the scene, so they are not taken
    // away with the monster.
    for (const Share::EffectPos& entry : list) {
        if (entry.Pos_Type == kPosOnHero) {
            AnimationObject* effect = AnimationObject::createWithIndex(entry.Index);
            if (effect != nullptr) {
                addChild(effect, entry.Dir == kDirBehind ? -1 : 0);
            }
        } else if (entry.Pos_Type == kPosOnMonster) {
            BaseMonster* target = Target();
            if (target == nullptr || scene == nullptr) {
                continue;
            }
            // On the raid boss the effect sits at its skill bone.
            eng::Vec2 at = target->getPosition();
            if (InRaid()) {
                eng::Bone* bone = target->getBone(kRaidSkillBone);
                if (bone == nullptr) {
                    continue;
                }
                // The bone's position is relative to the boss, so the two are added: a bone at
                // (10, 80) on a boss at (320, 500) gives (330, 580).
                at = bone->getPosition() + target->getPosition();
            }
            AnimationObject* effect = AnimationObject::createWithIndex(entry.Index);
            if (effect != nullptr) {
                effect->setPosition(at);
                scene->addChild(effect, kEffectZOrder);
            }
        }
    }
}

void BattleCharacter::Hold(eng::Node*& slotRef, eng::Node* effect) {
    if (effect != nullptr) {
        // Retain comes first because slotRef may already hold this same effect; releasing it first
        // could destroy it.
        effect->retain();
    }
    if (slotRef != nullptr) {
        slotRef->release();
    }
    slotRef = effect;
}

void BattleCharacter::HoldAura(AnimationObject* aura) {
    // Hold updates this local copy, not the field, so skillEffect has to be assigned afterwards.
    eng::Node* held = skillEffect;
    Hold(held, aura);
    skillEffect = aura;
}

// Run this before testing the pointers for null. A buff effect that has left the unit would
// otherwise count as still showing and keep a new one from being made.
void BattleCharacter::DropRemovedEffects() {
    // An effect whose record was missing removes itself; the unit keeps it
    // alive (retained) until it sees that here.
    if (skillEffect != nullptr && skillEffect->getParent() != this) {
        HoldAura(nullptr);
    }
    if (buffEffect != nullptr && buffEffect->getParent() != this) {
        Hold(buffEffect, nullptr);
    }
}

// ---- skill ----

void BattleCharacter::ActiveSkill() {
    if (character == nullptr || character->share == nullptr) {
        return;
    }
    const Share::Character* design = character->share;
    ChangeState(Skill);
    if (design->activeSkillData != nullptr) {
        PlayEffect(design->activeSkillData->Effect);
    }
    Document::getInstance()->PlayEffect(design->SoundSkill + kSkillSoundOffset);
    // A skill used again while its aura still shows replaces the aura, so auras do not pile up.
    // The unit's own reference keeps the pointer valid until HoldAura lets go.
    if (skillEffect != nullptr) {
        skillEffect->removeFromParent();
        HoldAura(nullptr);
    }
    if (design->ActiveEffect > 0) {
        // Without its record (already reported) the aura would only remove
        // itself again: it is not kept.
        AnimationObject* aura = AnimationObject::createWithIndex(design->ActiveEffect);
        if (aura != nullptr && aura->getData() != nullptr) {
            addChild(aura, kAuraZOrder);
            HoldAura(aura);
        }
    }
    // These skins outlast the Skill movement, which returns to Idle by itself; they stay until
    // ActiveSkillEnd.
    Document::ChangeBone(this, design->ActiveSkillBone);
}

void BattleCharacter::ActiveSkillEnd() {
    // There may be no aura, as with a design whose ActiveEffect is 0; the skins are reset all the
    // same. The state is left alone.
    if (skillEffect != nullptr) {
        skillEffect->removeFromParent();
        HoldAura(nullptr);
    }
    // The look of the set-up, weapon included.
    ApplyNormalSkins();
}

// ---- buff ----

void BattleCharacter::UpdateFindRunningSkill() {
    DropRemovedEffects();
    GameData* gd = GameData::getInstance();
    bool running = false;
    for (int type : buffSkillTypes) {
        if (gd->FindRunningSkill(type) != -1) {
            running = true;
            break;
        }
    }
    // While the effect shows, this pass decides only whether to remove it. Overlapping buff skills
    // thus share one effect, which goes when no matching skill runs any more.
    if (buffEffect != nullptr) {
        if (!running) {
            buffEffect->removeFromParent();
            Hold(buffEffect, nullptr);
        }
        return;
    }
    if (!running || buffEffectIndex == -1) {
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(buffEffectIndex);
    if (effect == nullptr || effect->getData() == nullptr) {
        // Reported once: the unit has no buff effect from now on, rather than
        // a new report every frame.
        buffEffectIndex = -1;
        return;
    }
    // The bone's position is read once, when the effect is made, so the effect does not follow
    // later bone movement. Without the bone it keeps its default position.
    if (eng::Bone* bone = getBone(kBuffBone)) {
        effect->setPosition(bone->getPosition());
    }
    addChild(effect, kBuffEffectZOrder);
    Hold(buffEffect, effect);
}

// ---- level up ----

void BattleCharacter::LevelUP(int kind) {
    int index = 0;
    if (kind == kLevelUp) {
        index = kLevelUpAnimation;
    } else if (kind == kUnlock) {
        index = kUnlockAnimation;
    } else {
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(index);
    if (effect != nullptr) {
        // The effect is a child of a flipped unit. Flipping it as well cancels the mirroring, -1
        // times -1, so its picture reads the right way round.
        if (facing == -1) {
            effect->setScaleX(-effect->getScaleX());
        }
        addChild(effect);
    }
    ChangeState(LevelUp);
}
