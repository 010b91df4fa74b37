#pragma once
// BaseMonster: the base of the monsters of the three play scenes, an
// armature. It holds the hit points, the hero damage rate that applies now
// and the seconds of hero damage not yet folded into the hit points, its
// animation state, and the shared damage, critical-roll, hit-effect,
// hero-attack text and coin-drop operations.
//
// Hero damage is applied lazily: the scene adds frame time to
// `pendingSeconds` and getHP() works the hit points out on demand. Every
// subclass calls SaveMonsterHP() before it changes `dps`, so damage dealt at
// the old rate survives the change.
//
// Main thread only.
#include <string>

#include "core/number.h"
#include "engine/armature.h"

namespace Share {
struct Monster;
}  // namespace Share
namespace Resource {
struct Character;
}  // namespace Resource

class BaseScene;

class BaseMonster : public eng::Armature {
public:
    // Animation states; the movement of each is named after it.
    enum class State : int {
        Start = 0,
        Idle = 1,
        ClickDamaged = 2,
        Damaged = 3,      // raid boss only
        ShieldBreak = 4,  // raid boss only
        ShieldStart = 5,  // raid boss only
        Die = 6,
    };

    // Style of a floating damage number, drawn by each subclass.
    enum class DamageTextType : int {
        Touch = 0,
        Critical = 1,
        Skill = 2,  // skill or other direct damage
        Hero = 3,
        HeroStrong = 4,  // hero attack with type advantage
    };

    // Design monster types.
    static constexpr int kTypeNormal = 0;
    static constexpr int kTypeGoblin = 1;
    static constexpr int kTypeTreasure = 2;
    // Animation indexes of the tap effects.
    static constexpr int kEffectTap = 1;
    static constexpr int kEffectCriticalTap = 2;
    // Hero hit sounds are the design value plus this.
    static constexpr int kHeroHitSoundOffset = 100;

    // The movement name of a state ("" for none).
    static const char* StateName(State state);
    // The effect bone of a party slot: 3 and 5 swap.
    static int EffectBoneNumber(int slot);

    // ---- fields ----
    BaseScene* scene = nullptr;            // the owning play scene
    const Share::Monster* data = nullptr;  // design record
    State state = State::Idle;             // current animation state
    Number hp;                             // hit points as last saved
    Number dps;                            // hero damage per second now
    float pendingSeconds = 0.0f;           // hero damage not yet in hp

    // ---- virtual slots, in this order ----
    virtual bool init(const Share::Monster* monster, BaseScene* owner);
    // Completions only: Start and ClickDamaged return to Idle; Die asks the
    // scene to remove the monster.
    virtual void AnimationEventCallback(eng::Armature* armature, eng::MovementEventType type,
                                        const std::string& movement);
    virtual void ChangeState(State next);
    virtual void ClickDamage(const eng::Vec2& point) = 0;
    // Direct damage; ignored on a dead monster and on a goblin.
    virtual void Damage(Number amount);
    virtual void DamagePercent(float percent) = 0;
    virtual void DpsDamage(float dt) = 0;
    // The visible side of a hero's attack: text and hit sound after the delay.
    virtual void ShowDamageTextDelay(Resource::Character* hero, float delay);
    virtual void ShowDamageText(Number amount, DamageTextType type) = 0;
    // A tap effect at a touch point, turned a few degrees at random.
    virtual void CreateEffect(int index, const eng::Vec2& point);
    // A hero attack effect at the effect bone of the hero's party slot.
    virtual void CreateEffect(int index, int slot);
    virtual void CreateCoin() = 0;
    virtual bool IsClickDamageAble();
    virtual bool IsCritical();
    virtual void Die() = 0;
    virtual float getHpPercent() = 0;

    // ---- hit points ----
    // Saved hit points minus the pending hero damage; may be 0 or less.
    Number getHP() const;
    void SaveMonsterHP();

    // ---- drop ----
    // `count` coins of total / count each, added to the scene.
    void CreateCoin(int kind, Number total, int count);

    // Damage numbers: taps and hero hits, and the bursting ones above them.
    static constexpr const char* kDamageFont = "UI/font_damage.fnt";
    static constexpr int kDamageTextZOrder = 6;
    static constexpr int kBurstDamageTextZOrder = 7;

protected:
    BaseMonster() = default;
    // The floating damage number of that style at a point of the scene, as
    // the battle and the world stage both draw it.
    void ShowDamageLabel(Number value, DamageTextType style, const eng::Vec2& at);
    // Routes the armature's movement events to AnimationEventCallback.
    void ListenToMovements();
};
