#pragma once
// BattleCharacter: a placed hero unit on a play field, used by all three
// play scenes. It shows the hero with its skins and weapon, plays its attack
// loop, fires the hero's special masteries (the only damage it deals
// itself: the steady damage reaches the monster through the monster's damage
// per second), shows the active skill with its aura and skins, a buff effect
// while a matching buff skill runs, and the level-up effects.
//
// Units in slots above kMirrorSlot face the other way, except in the raid.
//
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/armature.h"

namespace Share {
struct EffectPos;
}  // namespace Share
namespace Resource {
struct Character;
struct Mastery;
}  // namespace Resource

class AnimationObject;
class BaseMonster;
class BaseScene;

class BattleCharacter : public eng::Armature {
public:
    enum State : int {
        Idle = 0,
        Attack = 1,
        Skill = 2,
        LevelUp = 3,
        PassiveAttack = 4,
    };

    enum LevelUPType : int {
        kLevelUp = 0,  // animation kLevelUpAnimation
        kUnlock = 1,   // animation kUnlockAnimation
    };

    static constexpr int kLevelUpAnimation = 12;
    static constexpr int kUnlockAnimation = 13;
    // Slots above this one are mirrored outside the raid.
    static constexpr int kMirrorSlot = 2;
    // Mastery types that fire as passive attacks.
    static constexpr int kMasteryDpsAttack = 16;
    static constexpr int kMasteryTapAttack = 17;
    // Buff skill types and their effects.
    static constexpr int kBuffAllType = 9;
    static constexpr int kBuffAtkType0 = 10;
    static constexpr int kBuffAtkType1 = 11;
    static constexpr int kBuffEffectAtkType0 = 989;
    static constexpr int kBuffEffectAtkType1 = 988;
    static constexpr int kBuffEffectZOrder = 5;
    static constexpr int kAuraZOrder = -1;
    static constexpr int kEffectZOrder = 50;
    // Sound offsets over the design values.
    static constexpr int kSkillSoundOffset = 1000;
    static constexpr int kSpecialSoundOffset = 10000;
    // Effect list position types and the behind-the-hero direction.
    static constexpr int kPosOnHero = 0;
    static constexpr int kPosOnMonster = 1;
    static constexpr int kDirBehind = 1;

    // ---- fields ----
    BaseScene* scene = nullptr;                // the unit's play scene
    std::map<int, std::string> movementNames;  // state -> movement
    Resource::Character* character = nullptr;  // the hero shown
    State state = Idle;
    int facing = 1;  // -1 when mirrored
    float attackTime = 0.0f;
    float nextAttackTime = 0.0f;
    AnimationObject* skillEffect = nullptr;       // the skill aura (a child), or null
    Resource::Mastery* passiveMastery = nullptr;  // the special mastery that fired last
    int slot = 0;
    std::vector<int> buffSkillTypes;
    int buffEffectIndex = -1;         // -1: none
    eng::Node* buffEffect = nullptr;  // the buff effect (a child), or null

    // Autoreleased; null when the hero is null.
    static BattleCharacter* create(Resource::Character* hero, int slot);
    // Lets go of the aura and buff effect it still holds.
    ~BattleCharacter() override;

    // ---- virtual slots, in this order ----
    virtual bool init(Resource::Character* hero, int givenSlot);
    // A completed movement of states 1 to 4 returns the unit to Idle.
    virtual void AnimationEventCallback(eng::Armature* armature, eng::MovementEventType type,
                                        const std::string& movement);

    // Once a frame from the scene's update: the attack clock, then the buff.
    void Update(float dt);
    // The hero's skill starts: movement, effects, sound, aura, skill skins.
    void ActiveSkill();
    // The skill look ends: no aura, the set-up skins again.
    void ActiveSkillEnd();
    void LevelUP(int kind);
    void ChangeState(int next);
    void PlayEffect(const std::vector<Share::EffectPos>& list);
    void CheckSpecialMastery();
    void SetNextAttackRandomTime();
    bool IsAttackAbleState() const;
    void UpdateFindRunningSkill();

protected:
    BattleCharacter() = default;

private:
    // The monster the unit attacks (the boss in the raid), or null.
    BaseMonster* Target() const;
    // The `Bone` skins, then the equipped weapon's over them.
    void ApplyNormalSkins();
    bool InRaid() const;
    // Forgets an effect that has removed itself from the unit.
    void DropRemovedEffects();
    // Holds `effect` in `slotRef` (retained), releasing what it held.
    static void Hold(eng::Node*& slotRef, eng::Node* effect);
    void HoldAura(AnimationObject* aura);
};
